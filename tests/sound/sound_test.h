#pragma once
// A headless world with the whole game registered and small JSON scenes, for
// the music and voice behaviours; what they started is read from the audio dump.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "game/register_all.h"
#include "platform/audio/audio_system.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/reflect/registry.h"
#include "platform/testing/test_world.h"

class SoundTest : public ::testing::Test {
 protected:
  using Json = nlohmann::json;
  void SetUp() override {
    RegisterAllClasses(Registry::Default());
    tw = std::make_unique<TestWorld>(GAME_ASSETS_DIR);
  }
  World& world() { return tw->world(); }
  static Json Obj(int id, const std::string& name, std::vector<float> pos, Json components = Json::array()) {
    return {{"id", id}, {"name", name}, {"position", pos}, {"components", components}};
  }
  static Json Ref(int id) { return {{"ref", id}}; }
  bool Load(const std::vector<Json>& objects) { return tw->LoadSceneJson(Json({{"objects", objects}}).dump()); }
  GameObject* Find(const std::string& path) { return world().Find(path); }

  // The clips started so far from the object at `source`, in order.
  std::vector<std::string> Started(const std::string& source) {
    std::vector<std::string> clips;
    const Json dump = (*tw)->Get<AudioSystem>()->Dump();
    for (const Json& s : dump["sounds"])
      if (s["source"] == source) clips.push_back(s["clip"]);
    return clips;
  }

  std::unique_ptr<TestWorld> tw;
};
