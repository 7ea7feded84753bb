// End to end: the levels run by the game command show the player's hands and
// tools as rigged models, and what the player does plays their clips.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/testing/command_run.h"

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

class HeldModelsInLevels : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(fs::path(GAME_BIN_DIR) / "game")) GTEST_SKIP() << "the game binary is not built";
    dir = fs::temp_directory_path() / ("held_models_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
  }
  void TearDown() override {
    if (!dir.empty()) fs::remove_all(dir);
  }

  // Plays a level with the scripted input and returns the dumps taken at each frame of `at`.
  std::vector<Json> Play(const std::string& scene, const std::string& script, const std::vector<int>& at) {
    const fs::path in = dir / "input.json";
    std::ofstream(in) << script;
    std::string cmd = std::string(GAME_BIN_DIR) + "/game --headless --assets " GAME_ASSETS_DIR " --scene " + scene +
                      " --frames " + std::to_string(at.back() + 1) + " --input " + in.string();
    for (int f : at) cmd += " --dump " + (dir / ("d" + std::to_string(f) + ".json")).string() + "@" + std::to_string(f);
    const CommandRun run = RunCommand(cmd);
    EXPECT_EQ(run.status, 0) << run.output;
    std::vector<Json> dumps;
    for (int f : at) {
      std::ifstream file(dir / ("d" + std::to_string(f) + ".json"));
      dumps.push_back(Json::parse(file, nullptr, false));
      EXPECT_FALSE(dumps.back().is_discarded()) << scene << ": no dump at frame " << f << "\n" << run.output;
    }
    return dumps;
  }
  static const Json* Find(const Json& dump, const std::string& pathEnd) {
    for (const auto& o : dump["objects"]) {
      const std::string path = o["path"];
      if (path.size() >= pathEnd.size() && path.compare(path.size() - pathEnd.size(), pathEnd.size(), pathEnd) == 0)
        return &o;
    }
    return nullptr;
  }
  static const Json* Component(const Json& object, const std::string& type) {
    for (const auto& c : object["components"])
      if (c["type"] == type) return &c;
    return nullptr;
  }
  // The state the model's animator plays now.
  static std::string State(const Json& dump, const std::string& model) {
    const Json* o = Find(dump, model);
    if (!o) return "(no " + model + ")";
    const Json* a = Component(*o, "Animator");
    return a && !(*a)["currentStates"].empty() ? (*a)["currentStates"][0].get<std::string>() : "(no animator)";
  }

  fs::path dir;
};

// Every mesh the player carries is a model: no cube, capsule or sphere stands
// in for a hand or a tool, and each level's player has at least one model.
TEST_F(HeldModelsInLevels, ThePlayersHandsAndToolsAreModelsInEveryLevel) {
  for (const char* scene :
       {"SampleScene", "duct", "chasis", "PlayerTestbed", "Level", "Warehouse", "Daycare", "DoorsTestbed"}) {
    SCOPED_TRACE(scene);
    const std::vector<Json> d = Play(scene, "[]", {2});
    if (d[0].is_discarded()) continue;
    int models = 0;
    for (const auto& o : d[0]["objects"]) {
      const std::string path = o["path"];
      if (path.rfind("Player/", 0) != 0) continue;
      const Json* filter = Component(o, "MeshFilter");
      if (!filter || !(*filter)["mesh"].is_string()) continue;
      const std::string mesh = (*filter)["mesh"];
      EXPECT_NE(mesh.rfind("builtin/", 0), 0u) << path << " is drawn with " << mesh;
      if (mesh.rfind("player/models/", 0) == 0) {
        ++models;
        // A still glow part may be drawn as built; a body whose clips play must be posed.
        if (Component(o, "Animator"))
          EXPECT_NE(Component(o, "SkinnedMesh"), nullptr) << path << " plays clips that nothing poses";
      }
    }
    EXPECT_GT(models, 0) << "the player carries no model";
  }
}

// A hand shot at the high handle fires, closes on the bar while it pulls the
// player up, and opens again once it is back after letting go.
TEST_F(HeldModelsInLevels, TheLaunchersHandPlaysFireGrabAndRetract) {
  const std::vector<Json> d =
      Play("SampleScene", R"([{"frame": 5, "mouseDelta": [0, 150]}, {"frame": 10, "mouseButton": 0, "down": true}])",
           {9, 18, 60, 125, 200});
  ASSERT_EQ(d.size(), 5u);
  EXPECT_EQ(State(d[0], "/LeftHandModel"), "Idle");
  EXPECT_EQ(State(d[1], "/LeftHandModel"), "Fire");
  EXPECT_EQ(State(d[2], "/LeftHandModel"), "Grab");
  EXPECT_EQ(State(d[3], "/LeftHandModel"), "Retract");
  EXPECT_EQ(State(d[4], "/LeftHandModel"), "Idle");
  // The other hands stay as they were.
  for (const Json& dump : d) EXPECT_EQ(State(dump, "/GreenHandModel"), "Idle");
}

// The pistol's slide goes back only for a round really fired: once the
// magazine is empty the trigger pulls play nothing.
TEST_F(HeldModelsInLevels, ThePistolFiresOnlyWhileItHasRounds) {
  std::string script = "[";
  for (int i = 0; i < 7; ++i)
    script += (i ? "," : "") + std::string(R"({"frame": )") + std::to_string(10 + 30 * i) +
              R"(, "mouseButton": 0, "down": true}, {"frame": )" + std::to_string(11 + 30 * i) +
              R"(, "mouseButton": 0, "down": false})";
  script += "]";
  // Each dump comes 8 frames after a pull: the first two fire, the sixth finds the magazine empty.
  const std::vector<Json> d = Play("chasis", script, {8, 18, 48, 168});
  ASSERT_EQ(d.size(), 4u);
  EXPECT_EQ(State(d[0], "/PistolModel"), "Idle");
  EXPECT_EQ(State(d[1], "/PistolModel"), "Fire");
  EXPECT_EQ(State(d[2], "/PistolModel"), "Fire");
  EXPECT_EQ(State(d[3], "/PistolModel"), "Idle");
}

// The flashlight's switch clicks when F turns it on.
TEST_F(HeldModelsInLevels, TheFlashlightClicksWhenSwitched) {
  const std::vector<Json> d =
      Play("Level", R"([{"frame": 10, "key": "f", "down": true}, {"frame": 11, "key": "f", "down": false}])", {9, 14});
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(State(d[0], "/FlashlightModel"), "Idle");
  EXPECT_EQ(State(d[1], "/FlashlightModel"), "Fire");
}

}  // namespace
