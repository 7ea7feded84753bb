#pragma once
// A headless world with the interface registered, a 1280x720 screen and
// helpers that play the mouse and fingers frame by frame.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/core/game_object.h"
#include "platform/input/input.h"
#include "platform/reflect/registry.h"
#include "platform/testing/test_world.h"
#include "platform/ui/ui_classes.h"

class UiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterUiClasses(Registry::Default());
    Registry::Default().Finish();
    tw = std::make_unique<TestWorld>(GAME_ASSETS_DIR);
  }
  World& world() { return tw->world(); }
  GameObject* Find(const std::string& path) { return world().Find(path); }

  // One frame with the mouse at (x, y) (bottom-left origin), the left button
  // going down, up, or neither.
  void Mouse(float x, float y, int button = -1, bool down = false) {
    tw->input().QueueMousePosition(Vector2(x, y));
    if (button >= 0) tw->input().QueueMouseButton(button, down);
    tw->Step();
  }
  void Click(float x, float y) {
    Mouse(x, y, 0, true);
    Mouse(x, y, 0, false);
  }

  std::unique_ptr<TestWorld> tw;
};
