// End to end: the playground scene run by the game command, headless, with
// scripted input. Looking up at the high handle and holding the left fire key
// flies the hand there in 0.36 s, lifts the player and lets go once at the top.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

class SampleScene : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(fs::path(GAME_BIN_DIR) / "game")) GTEST_SKIP() << "the game binary is not built";
    dir = fs::temp_directory_path() / ("launcher_e2e_" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override {
    if (!dir.empty()) fs::remove_all(dir);
  }

  int Run(const std::string& args, std::string& output) {
    std::string cmd = std::string(GAME_BIN_DIR) + "/game --headless --assets " GAME_ASSETS_DIR " " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return -1;
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, p)) output.append(buf, n);
    int status = pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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
  // The left fire button (bottom left) held for two seconds, then the purple-hand button.
  const fs::path input = dir / "touch.json";
  std::ofstream(input) << R"([{"frame": 5, "mouseDelta": [0, 150]},
    {"frame": 10, "touch": {"id": 0, "phase": "began", "position": [150, 200]}},
    {"frame": 130, "touch": {"id": 0, "phase": "ended", "position": [150, 200]}},
    {"frame": 140, "touch": {"id": 1, "phase": "began", "position": [1040, 80]}},
    {"frame": 142, "touch": {"id": 1, "phase": "ended", "position": [1040, 80]}}])";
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
  EXPECT_EQ((*kit)["rightHand"], "Player/Main Camera/LauncherRig/PurpleHandParent/PurpleHand");
}

}  // namespace
