#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input/input.h"

// An Input stepped by hand with a fixed frame time, collecting its warnings.
class InputTest : public testing::Test {
 protected:
  Input input;
  std::vector<std::string> warnings;
  double now = 0;

  InputTest() {
    input.onWarning = [this](std::string message) { warnings.push_back(std::move(message)); };
  }

  void Step(float dt = 0.1f) {
    now += dt;
    input.BeginFrame(dt, now);
  }
};
