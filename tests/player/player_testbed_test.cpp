// End-to-end: PlayerTestbed played headless by the game command with scripted input.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

class PlayerTestbed : public ::testing::Test {
 protected:
  void SetUp() override {
    game = fs::path(GAME_BIN_DIR) / "game";
    if (!fs::exists(game)) GTEST_SKIP() << "no game binary at " << game;
    dir = fs::temp_directory_path() / ("player_testbed_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
  }
  void TearDown() override {
    if (!dir.empty()) fs::remove_all(dir);
  }

  // Runs the level for `frames` frames with the scripted input; returns the final dump.
  json Play(const json& script, int frames) {
    const fs::path in = dir / "input.json", out = dir / "dump.json";
    std::ofstream(in) << script.dump();
    const std::string cmd = game.string() + " --headless --assets " GAME_ASSETS_DIR " --scene PlayerTestbed --frames " +
                            std::to_string(frames) + " --input " + in.string() + " --dump " + out.string() + " 2>&1";
    std::string output;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return nullptr;
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, p)) output.append(buf, n);
    const int status = pclose(p);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
    std::ifstream f(out);
    json d = json::parse(f, nullptr, false);
    EXPECT_FALSE(d.is_discarded()) << output;
    lastOutput = output;
    return d;
  }
  static const json& Object(const json& dump, const std::string& path) {
    for (const json& o : dump["objects"])
      if (o["path"] == path) return o;
    static const json none;
    ADD_FAILURE() << "no object " << path;
    return none;
  }
  static json FieldOf(const json& object, const std::string& type, const std::string& field) {
    for (const json& c : object["components"])
      if (c["type"] == type) return c[field];
    return nullptr;
  }
  static float Z(const json& o) { return o["position"][2].get<float>(); }

  fs::path game, dir;
  std::string lastOutput;  // what the last run printed
};

TEST_F(PlayerTestbed, HoldingWForOneSecondWalksAboutFiveUnits) {
  const json idle = Play(json::array(), 130);
  const json walked =
      Play(json::array({{{"frame", 10}, {"key", "w"}, {"down", true}}, {{"frame", 70}, {"key", "w"}, {"down", false}}}),
           130);
  const float moved = Z(Object(walked, "Player")) - Z(Object(idle, "Player"));
  EXPECT_NEAR(moved, 5, 0.6f);
  EXPECT_NEAR(Object(walked, "Player")["position"][0].get<float>(), 0, 0.05f);
  // Walking bobbed the camera, which has eased back to rest since.
  EXPECT_EQ(FieldOf(Object(walked, "Player"), "FirstPersonController", "isResetting"), false);
  int steps = 0;
  for (const json& s : walked["sounds"]) steps += s["source"] == "Player";
  EXPECT_GE(steps, 2);
}

TEST_F(PlayerTestbed, TheMouseTurnsAndPitchesWithinTheClamps) {
  const json d = Play(json::array({{{"frame", 5}, {"mouseDelta", {100, 0}}},
                                   {{"frame", 8}, {"mouseDelta", {0, 100000}}},
                                   {{"frame", 12}, {"mouseDelta", {0, -150}}}}),
                      20);
  const json& player = Object(d, "Player");
  EXPECT_NEAR(player["rotation"][1].get<float>(), 20, 1e-2f);  // 100 px × 0.1 × 2 degrees
  EXPECT_NEAR(FieldOf(player, "FirstPersonController", "verticalRotation").get<float>(), -60, 1e-3f);
  EXPECT_NEAR(Object(d, "Player/Head/Main Camera")["localRotation"][0].get<float>(), 300, 1e-2f);

  const json up = Play(json::array({{{"frame", 5}, {"mouseDelta", {0, 100000}}}}), 10);
  EXPECT_EQ(FieldOf(Object(up, "Player"), "FirstPersonController", "verticalRotation").get<float>(), -90);
}

TEST_F(PlayerTestbed, ATouchOnTheOnScreenStickWalks) {
  const json idle = Play(json::array(), 90);
  // The stick's centre is at (180, 180); pushing the finger up walks forward.
  const json d =
      Play(json::array({{{"frame", 5}, {"touch", {{"id", 0}, {"phase", "began"}, {"position", {180, 180}}}}},
                        {{"frame", 6}, {"touch", {{"id", 0}, {"phase", "moved"}, {"position", {180, 300}}}}},
                        {{"frame", 66}, {"touch", {{"id", 0}, {"phase", "ended"}, {"position", {180, 300}}}}}}),
           90);
  EXPECT_GT(Z(Object(d, "Player")) - Z(Object(idle, "Player")), 3);
}

TEST_F(PlayerTestbed, TheLevelLoadsWithoutComplaints) {
  const json d = Play(json::array(), 60);
  for (const json& line : d["log"]) EXPECT_EQ(line.value("level", "info"), "info") << line.dump();
  EXPECT_EQ(lastOutput.find("[warning]"), std::string::npos) << lastOutput;
  EXPECT_EQ(lastOutput.find("[error]"), std::string::npos) << lastOutput;
}

}  // namespace
