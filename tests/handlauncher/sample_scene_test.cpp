// End to end: the playground scene run by the game command, headless, with
// scripted input. Looking up at the high handle and holding the left fire key
// flies the hand there in 0.36 s, lifts the player and lets go once at the top.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/testing/command_run.h"

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

struct Vector3Like {
  float x, y, z;
};

class SampleScene : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(fs::path(GAME_BIN_DIR) / "game")) GTEST_SKIP() << "the game binary is not built";
    dir = fs::temp_directory_path() / ("launcher_e2e_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
  }
  void TearDown() override {
    if (!dir.empty()) fs::remove_all(dir);
  }

  int Run(const std::string& args, std::string& output) {
    CommandRun run = RunCommand(std::string(GAME_BIN_DIR) + "/game --headless --assets " GAME_ASSETS_DIR " " + args);
    output += run.output;
    return run.status;
  }
  Json Read(const std::string& name) {
    std::ifstream f(dir / name);
    return Json::parse(f, nullptr, false);
  }
  static const Json* Object(const Json& dump, const std::string& name) {
    for (const auto& o : dump["objects"])
      if (o["name"] == name) return &o;
    return nullptr;
  }
  static const Json* Component(const Json& object, const std::string& type) {
    for (const auto& c : object["components"])
      if (c["type"] == type) return &c;
    return nullptr;
  }
  static float Y(const Json& o) { return o["position"][1].get<float>(); }
  static float Z(const Json& o) { return o["position"][2].get<float>(); }

  fs::path dir;
};

TEST_F(SampleScene, TheLeftHandFliesToTheHandleAndClimbsItLettingGoOnce) {
  const fs::path input = dir / "input.json";
  // Look up 30 degrees at frame 5, press the left fire key at frame 10 and hold it.
  std::ofstream(input) << R"([{"frame": 5, "mouseDelta": [0, 150]}, {"frame": 10, "mouseButton": 0, "down": true}])";
  std::string out;
  const std::string d = dir.string();
  ASSERT_EQ(Run("--scene SampleScene --frames 240 --input " + input.string() + " --dump " + d + "/early.json@20" +
                    " --dump " + d + "/landed.json@32 --dump " + d + "/after.json@33 --dump " + d + "/end.json",
                out),
            0)
      << out;
  Json early = Read("early.json"), landed = Read("landed.json"), after = Read("after.json"), end = Read("end.json");
  ASSERT_FALSE(landed.is_discarded());
  ASSERT_FALSE(end.is_discarded());
  for (const auto& l : end["log"]) EXPECT_NE(l["level"], "warning") << l["text"];

  // The shot at frame 10 lands 22 frames (the first frame at or after 0.36 s) later.
  const Json* bar = Object(landed, "HandleBar");
  const Json* hand = Object(landed, "LeftHand");
  ASSERT_TRUE(bar && hand);
  EXPECT_EQ((*hand)["path"], "HandleBar/LeftHand");
  EXPECT_NEAR(Z(*hand), Z(*bar) - 0.1f, 1e-3) << "on the bar's front face";
  EXPECT_NEAR(Y(*hand), Y(*bar), 0.15f);
  const Json* handAfter = Object(after, "LeftHand");
  EXPECT_NEAR(Z(*handAfter), Z(*hand), 1e-5);
  EXPECT_NEAR(Y(*handAfter), Y(*hand), 1e-5);
  const Json* handEarly = Object(early, "LeftHand");
  EXPECT_GT(std::abs(Z(*handEarly) - Z(*hand)) + std::abs(Y(*handEarly) - Y(*hand)), 0.05f) << "still flying";

  // Holding on: the player rises to the bar, the hand lets go once, and the
  // player drops onto the ledge below the bar.
  int topReleases = 0, releases = 0;
  for (const auto& s : end["sounds"]) {
    if (s["clip"] != "audio/cable_reel.wav") continue;
    ++releases;
    if (std::abs(s["volumeScale"].get<float>() - 1.0f) < 1e-4f) ++topReleases;
  }
  EXPECT_EQ(topReleases, 1);
  EXPECT_EQ(releases, 2);
  const Json* player = Object(end, "Player");
  ASSERT_TRUE(player);
  const Json* kit = Component(*player, "Vexhookkit");
  ASSERT_TRUE(kit);
  EXPECT_EQ((*kit)["releasedOnce"], true);
  EXPECT_EQ((*kit)["leftHandGrabbed"], false);
  EXPECT_EQ((*kit)["leftGrabbedObject"], "HandleBar") << "the slot keeps the handle until the next press";
  const Json* ledge = Object(end, "Ledge");
  EXPECT_GT(Y(*player), 1.8f + 0.8f) << "standing on the ledge";
  EXPECT_GT(Z(*player), Z(*ledge) - 1.8f);
}

TEST_F(SampleScene, TheOnScreenButtonsDriveTheLauncher) {
  // The left-hand button (right edge, third row) held for two seconds, then the purple-hand button.
  const fs::path input = dir / "touch.json";
  std::ofstream(input) << R"([{"frame": 5, "mouseDelta": [0, 150]},
    {"frame": 10, "touch": {"id": 0, "phase": "began", "position": [1079, 328]}},
    {"frame": 130, "touch": {"id": 0, "phase": "ended", "position": [1079, 328]}},
    {"frame": 140, "touch": {"id": 1, "phase": "began", "position": [1079, 200]}},
    {"frame": 142, "touch": {"id": 1, "phase": "ended", "position": [1079, 200]}}])";
  std::string out;
  ASSERT_EQ(
      Run("--scene SampleScene --frames 160 --input " + input.string() + " --dump " + (dir / "end.json").string(), out),
      0)
      << out;
  Json end = Read("end.json");
  ASSERT_FALSE(end.is_discarded());
  const Json* kit = Component(*Object(end, "Player"), "Vexhookkit");
  ASSERT_TRUE(kit);
  EXPECT_EQ((*kit)["releasedOnce"], true) << "the held button climbed the handle";
  EXPECT_EQ((*kit)["purplehandout"], true);
  EXPECT_EQ((*kit)["rightHand"], "Player/Head/Main Camera/LauncherRig/PurpleHandParent/PurpleHand");
}

}  // namespace

namespace {

class SampleScenePlay : public SampleScene {
 protected:
  // Plays the scene with the script and returns the dumps after each frame of `at` (ascending).
  std::vector<Json> Play(const std::string& script, const std::vector<int>& at) {
    const fs::path input = dir / "script.json";
    std::ofstream(input) << script;
    std::string args = "--scene SampleScene --frames " + std::to_string(at.back() + 1) + " --input " + input.string();
    for (int f : at)
      args += " --dump " + (dir / ("d" + std::to_string(f) + ".json")).string() + "@" + std::to_string(f);
    std::string out;
    EXPECT_EQ(Run(args, out), 0) << out;
    std::vector<Json> dumps;
    for (int f : at) {
      dumps.push_back(Read("d" + std::to_string(f) + ".json"));
      EXPECT_FALSE(dumps.back().is_discarded()) << out;
    }
    return dumps;
  }
  // Whether every renderer (and text) under the object draws.
  static bool Drawn(const Json& dump, const std::string& name) {
    bool any = false;
    for (const auto& o : dump["objects"]) {
      const std::string path = o["path"];
      if (path.find("/" + name) == std::string::npos) continue;
      for (const auto& c : o["components"])
        if (c["type"] == "MeshRenderer" || c["type"] == "TextMesh") {
          if (c["enabled"] != true) return false;
          any = true;
        }
    }
    return any;
  }
  static Vector3Like Pos(const Json& o) {
    return {o["position"][0].get<float>(), o["position"][1].get<float>(), o["position"][2].get<float>()};
  }
};

// After any sequence of tool keys exactly the selected right-slot tool is drawn.
TEST_F(SampleScenePlay, OnlyTheSelectedRightToolIsDrawn) {
  const std::vector<Json> d = Play(R"([{"frame": 5, "key": "2", "down": true}, {"frame": 6, "key": "2", "down": false},
    {"frame": 10, "key": "1", "down": true}, {"frame": 11, "key": "1", "down": false},
    {"frame": 20, "key": "3", "down": true}, {"frame": 21, "key": "3", "down": false}])",
                                   {3, 8, 15, 25});
  struct Expect {
    bool green, purple, flare;
  };
  const Expect want[] = {{true, false, false}, {false, true, false}, {true, false, false}, {false, false, true}};
  for (size_t i = 0; i < d.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Drawn(d[i], "GreenHandModel"), want[i].green);
    EXPECT_EQ(Drawn(d[i], "PurpleHandModel"), want[i].purple);
    EXPECT_EQ(Drawn(d[i], "FlareLauncherModel"), want[i].flare);
    EXPECT_EQ(Drawn(d[i], "AmmoText"), want[i].flare);
  }
}

// The flare count on the selected launcher stands at least 3 % of the screen
// high (22 px at 1280×720; the view's vertical angle is fixed, so a phone
// shows it at the same share of its screen).
TEST_F(SampleScenePlay, TheFlareCountIsReadable) {
  const std::vector<Json> d =
      Play(R"([{"frame": 5, "key": "3", "down": true}, {"frame": 6, "key": "3", "down": false}])", {20});
  const Json* text = Object(d[0], "AmmoText");
  const Json* cam = Object(d[0], "Main Camera");
  ASSERT_TRUE(text && cam);
  const Json* mesh = Component(*text, "TextMesh");
  const Json* camera = Component(*cam, "Camera");
  EXPECT_EQ((*mesh)["text"], "5");
  const float line = (*mesh)["characterSize"].get<float>() * (*mesh)["fontSize"].get<float>() * 0.1f;
  const Vector3Like a = Pos(*text), b = Pos(*cam);
  const float dist = std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
  const float halfFov = (*camera)["fieldOfView"].get<float>() * 0.5f * 3.14159265f / 180;
  const float share = line / dist / (2 * std::tan(halfFov));
  EXPECT_GT(share, 0.03f) << share * 720 << " px at 720";
  EXPECT_LT(share, 0.2f) << "and not a wall of digits";
}

// A battery thrown into the socket seats there and raises the gate: the left
// hand takes one battery off the rack, the right hand shoots the other, which
// flies on into the socket behind the rack.
TEST_F(SampleScenePlay, ABatteryThrownIntoTheSocketOpensTheGate) {
  const std::vector<Json> d = Play(R"([{"frame": 5, "mouseDelta": [-450, 0]},
    {"frame": 10, "mouseButton": 0, "down": true}, {"frame": 12, "mouseButton": 0, "down": false},
    {"frame": 40, "mouseButton": 1, "down": true}, {"frame": 42, "mouseButton": 1, "down": false}])",
                                   {38, 200});
  const Json* carried = Object(d[0], "Battery A");
  ASSERT_TRUE(carried);
  EXPECT_NE((*carried)["path"].get<std::string>().find("LeftHand/Battery A"), std::string::npos);
  EXPECT_EQ((*Component(*Object(d[0], "BatterySocket"), "BatterySocket"))["powered"], false);
  const Json* socket = Component(*Object(d[1], "BatterySocket"), "BatterySocket");
  EXPECT_EQ((*socket)["powered"], true);
  EXPECT_EQ((*socket)["battery"], "SocketMount/Battery B");
  EXPECT_NEAR(Y(*Object(d[1], "SocketGate")), 1.25f + 2.4f, 1e-3f) << "fully open";
  EXPECT_NEAR(Y(*Object(d[0], "SocketGate")), 1.25f, 1e-3f);
}

// A crate pulled by the right hand stops within reach: the player is not
// shoved back and the crate hangs a little more than a metre away.
TEST_F(SampleScenePlay, APulledCrateStopsWithinReach) {
  const std::vector<Json> d = Play(R"([{"frame": 5, "mouseDelta": [200, -70]},
    {"frame": 10, "mouseButton": 1, "down": true}])",
                                   {9, 180});
  const Json* kit = Component(*Object(d[1], "Player"), "Vexhookkit");
  EXPECT_EQ((*kit)["rightGrabbedObject"], "Crate");
  const Vector3Like start = Pos(*Object(d[0], "Player")), end = Pos(*Object(d[1], "Player"));
  EXPECT_NEAR(end.x, start.x, 0.1f);
  EXPECT_NEAR(end.z, start.z, 0.1f);
  const Vector3Like crate = Pos(*Object(d[1], "Crate"));
  const float dist = std::sqrt((crate.x - end.x) * (crate.x - end.x) + (crate.y - end.y) * (crate.y - end.y) +
                               (crate.z - end.z) * (crate.z - end.z));
  EXPECT_NEAR(dist, 1.1f, 0.15f);
}

}  // namespace
