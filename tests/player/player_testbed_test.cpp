// End-to-end: PlayerTestbed played headless by the game command with scripted input.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/testing/command_run.h"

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
                            std::to_string(frames) + " --input " + in.string() + " --dump " + out.string();
    const CommandRun run = RunCommand(cmd);
    const std::string& output = run.output;
    EXPECT_EQ(run.status, 0) << output;
    std::ifstream f(out);
    json d = json::parse(f, nullptr, false);
    EXPECT_FALSE(d.is_discarded()) << output;
    lastOutput = output;
    return d;
  }
  // Runs the level and returns the dumps taken after each of `at` (ascending frames).
  std::vector<json> PlayDumps(const json& script, const std::vector<int>& at) {
    const fs::path in = dir / "input.json";
    std::ofstream(in) << script.dump();
    std::string cmd = game.string() + " --headless --assets " GAME_ASSETS_DIR " --scene PlayerTestbed --frames " +
                      std::to_string(at.back() + 1) + " --input " + in.string();
    for (int f : at) cmd += " --dump " + (dir / ("d" + std::to_string(f) + ".json")).string() + "@" + std::to_string(f);
    const CommandRun run = RunCommand(cmd);
    const std::string& output = run.output;
    EXPECT_EQ(run.status, 0) << output;
    std::vector<json> dumps;
    for (int f : at) {
      std::ifstream file(dir / ("d" + std::to_string(f) + ".json"));
      dumps.push_back(json::parse(file, nullptr, false));
      EXPECT_FALSE(dumps.back().is_discarded()) << "no dump at frame " << f << "\n" << output;
    }
    return dumps;
  }
  // The highest an object got over a run's dumps.
  static float Highest(const std::vector<json>& dumps, const std::string& path) {
    float top = -1e9f;
    for (const json& d : dumps) top = std::max(top, Object(d, path)["position"][1].get<float>());
    return top;
  }
  static json Touch(int frame, int id, const char* phase, float x, float y) {
    return {{"frame", frame}, {"touch", {{"id", id}, {"phase", phase}, {"position", {x, y}}}}};
  }
  static float Yaw(const json& dump) {
    const float y = Object(dump, "Player")["rotation"][1].get<float>();
    return y > 180 ? y - 360 : y;
  }
  static json LightOf(const json& dump, const std::string& path) {
    for (const json& c : Object(dump, path)["components"])
      if (c["type"] == "Light") return c;
    return nullptr;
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

// The look pad sits beside the platform stick: whichever finger went down
// first, the pad turns the player only by its own finger's movement, and the
// stick finger walks.
TEST_F(PlayerTestbed, TwoFingersWalkAndLookWhicheverWentDownFirst) {
  struct Case {
    const char* name;
    int stickId, lookId, stickDown, lookDown;
  };
  for (const Case& c : {Case{"stick first", 0, 1, 5, 10}, Case{"look first", 1, 0, 10, 5}}) {
    SCOPED_TRACE(c.name);
    json script = json::array();
    script.push_back(Touch(c.stickDown, c.stickId, "began", 180, 180));
    script.push_back(Touch(c.stickDown + 1, c.stickId, "moved", 180, 300));
    script.push_back(Touch(c.lookDown, c.lookId, "began", 900, 400));
    // The look finger sweeps 100 px right while the stick finger wanders
    // sideways and back inside the stick.
    for (int i = 1; i <= 10; ++i) script.push_back(Touch(20 + i, c.lookId, "moved", 900 + 10.0f * i, 400));
    for (int i = 1; i <= 10; ++i)
      script.push_back(Touch(35 + i, c.stickId, "moved", 180 - (i % 2 ? 60.0f : 0.0f), 300 - 4.0f * i));
    script.push_back(Touch(60, c.lookId, "ended", 1000, 400));
    script.push_back(Touch(70, c.stickId, "ended", 180, 260));
    const std::vector<json> d = PlayDumps(script, {18, 90});
    EXPECT_NEAR(Yaw(d[0]), 0, 1e-3f) << "putting fingers down turns nothing";
    EXPECT_NEAR(Yaw(d[1]), 10, 0.05f) << "100 px × 0.1 degrees, from the look finger alone";
    EXPECT_GT(Z(Object(d[1], "Player")) - Z(Object(d[0], "Player")), 2) << "the stick finger walked";
  }
}

// The pad lifts a character-collider walker tagged Player: the walker in its
// lane walks onto it with the keys and rises far above its walking height.
TEST_F(PlayerTestbed, TheJumpPadLiftsTheWalkerThatStepsOnIt) {
  const json script = json::array({{{"frame", 10}, {"key", "w"}, {"down", true}}});
  std::vector<int> at;
  for (int f = 60; f <= 150; f += 5) at.push_back(f);
  const std::vector<json> d = PlayDumps(script, at);
  EXPECT_NEAR(Object(d[0], "PadWalker")["position"][1].get<float>(), 0.98f, 0.05f) << "walking on the floor";
  EXPECT_GT(Highest(d, "PadWalker"), 3.5f);
}

// The bounce block throws the scene's own player, strafing into it, metres up.
TEST_F(PlayerTestbed, TheBounceBlockThrowsThePlayerUp) {
  const json script =
      json::array({{{"frame", 10}, {"key", "d"}, {"down", true}}, {{"frame", 120}, {"key", "d"}, {"down", false}}});
  std::vector<int> at;
  for (int f = 40; f <= 130; f += 10) at.push_back(f);
  const std::vector<json> d = PlayDumps(script, at);
  EXPECT_GT(Highest(d, "Player"), 3);
  const json idle = Play(json::array(), 130);
  EXPECT_NEAR(Object(idle, "Player")["position"][1].get<float>(), 0.9f, 0.05f);
}

// F switches the hand lamp (and the plain flashlight) on and off.
TEST_F(PlayerTestbed, FSwitchesTheHandLamp) {
  const json script = json::array({{{"frame", 10}, {"key", "f"}, {"down", true}},
                                   {{"frame", 11}, {"key", "f"}, {"down", false}},
                                   {{"frame", 30}, {"key", "f"}, {"down", true}},
                                   {{"frame", 31}, {"key", "f"}, {"down", false}}});
  const std::vector<json> d = PlayDumps(script, {5, 20, 40});
  const std::string lamp = "Player/Head/Main Camera/Linterna", torch = "Player/Head/Main Camera/Flashlight";
  EXPECT_EQ(LightOf(d[0], lamp)["enabled"], false);
  EXPECT_EQ(LightOf(d[1], lamp)["enabled"], true);
  EXPECT_EQ(FieldOf(Object(d[1], lamp), "Linterna", "activLight"), true);
  EXPECT_EQ(LightOf(d[1], torch)["enabled"], true);
  EXPECT_EQ(LightOf(d[2], lamp)["enabled"], false);
  EXPECT_EQ(LightOf(d[2], torch)["enabled"], false);
}

// The stick walks the stick walker with Ruki's walk clip; the run button runs
// it (and the pad walker) twice as fast, without the walk clip.
TEST_F(PlayerTestbed, TheRunButtonRunsTheWalkersAndTheWalkClipPlaysOnlyWalking) {
  const json walkScript = json::array({Touch(5, 0, "began", 180, 180), Touch(6, 0, "moved", 180, 300)});
  json runScript = walkScript;
  runScript.push_back(Touch(5, 1, "began", 950, 110));  // the run button's centre
  const std::vector<json> walk = PlayDumps(walkScript, {10, 70});
  const std::vector<json> run = PlayDumps(runScript, {10, 70});
  auto moved = [&](const std::vector<json>& d, const std::string& path) {
    return Z(Object(d[1], path)) - Z(Object(d[0], path));
  };
  EXPECT_NEAR(moved(walk, "StickWalker"), 2, 0.2f);  // speed 2 for one second
  EXPECT_NEAR(moved(run, "StickWalker"), 4, 0.3f);   // runSpeed 4
  EXPECT_GT(moved(run, "PadWalker"), moved(walk, "PadWalker") * 1.5f);
  EXPECT_EQ(FieldOf(Object(walk[1], "StickWalker/Ruki"), "Animation", "playingClip"), "walker_walk");
  EXPECT_EQ(FieldOf(Object(run[1], "StickWalker/Ruki"), "Animation", "isPlaying"), false);
}

}  // namespace
