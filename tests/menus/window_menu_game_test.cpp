// End-to-end: the level list and the pause menu played headless by the game
// command with scripted clicks and taps (positions from the bottom left of
// the default 1280 x 720 screen).

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/testing/command_run.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

class MenuGame : public ::testing::Test {
 protected:
  void SetUp() override {
    game = fs::path(GAME_BIN_DIR) / "game";
    if (!fs::exists(game)) GTEST_SKIP() << "no game binary at " << game;
    dir = fs::temp_directory_path() / ("window_menu_game_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
  }
  void TearDown() override {
    if (!dir.empty()) fs::remove_all(dir);
  }

  // Plays the scene with the script and returns the dumps taken at the frames.
  std::vector<json> Play(const std::string& scene, const json& script, int frames, std::vector<int> at) {
    const fs::path in = dir / "input.json";
    std::ofstream(in) << script.dump();
    std::string cmd = game.string() + " --headless --assets " GAME_ASSETS_DIR " --scene " + scene + " --frames " +
                      std::to_string(frames) + " --input " + in.string();
    for (int f : at)
      cmd += " --dump " + (dir / ("dump" + std::to_string(f) + ".json")).string() + "@" + std::to_string(f);
    const CommandRun run = RunCommand(cmd);
    const std::string& output = run.output;
    EXPECT_EQ(run.status, 0) << output;
    std::vector<json> dumps;
    for (int f : at) {
      std::ifstream file(dir / ("dump" + std::to_string(f) + ".json"));
      dumps.push_back(json::parse(file, nullptr, false));
      EXPECT_FALSE(dumps.back().is_discarded()) << output;
    }
    return dumps;
  }
  static json Click(int frame, int x, int y) {
    return json::array({{{"frame", frame}, {"mousePosition", {x, y}}},
                        {{"frame", frame + 2}, {"mouseButton", 0}, {"down", true}},
                        {{"frame", frame + 4}, {"mouseButton", 0}, {"down", false}}});
  }
  static json Join(std::initializer_list<json> parts) {
    json all = json::array();
    for (const json& p : parts)
      for (const json& e : p) all.push_back(e);
    return all;
  }
  static bool Enabled(const json& dump, const std::string& path, const std::string& type) {
    for (const json& o : dump["objects"])
      if (o["path"] == path)
        for (const json& c : o["components"])
          if (c["type"] == type) return c["enabled"].get<bool>();
    ADD_FAILURE() << "no " << type << " on " << path;
    return false;
  }

  fs::path game, dir;
};

// The locked second level does not answer; the yard, open from the start,
// loads its build index after its click.
TEST_F(MenuGame, TheLevelListLoadsTheUnlockedLevelItIsClickedOn) {
  const auto d = Play("LevelSelect", Join({Click(60, 356, 436), Click(100, 356, 554)}), 200, {95, 199});
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d[0]["scene"], "LevelSelect");
  EXPECT_EQ(d[1]["scene"], "SampleScene");
  EXPECT_EQ(d[1]["buildIndex"], 2);
  int clicks = 0;
  for (const json& s : d[1]["sounds"]) clicks += s["source"] == "LevelList";
  EXPECT_EQ(clicks, 1);
}

// Escape pauses (game time stands) and resumes; a finger on the on-screen
// button does the same.
TEST_F(MenuGame, TheLevelsPauseMenuPausesAndResumes) {
  const json script = json::array({
      {{"frame", 20}, {"key", "Escape"}, {"down", true}},
      {{"frame", 22}, {"key", "Escape"}, {"down", false}},
      {{"frame", 70}, {"key", "Escape"}, {"down", true}},
      {{"frame", 72}, {"key", "Escape"}, {"down", false}},
      {{"frame", 100}, {"touch", {{"id", 0}, {"phase", "began"}, {"position", {1229, 672}}}}},
      {{"frame", 102}, {"touch", {{"id", 0}, {"phase", "ended"}, {"position", {1229, 672}}}}},
  });
  const auto d = Play("SampleScene", script, 160, {40, 60, 90, 120, 150});
  ASSERT_EQ(d.size(), 5u);
  EXPECT_TRUE(Enabled(d[0], "PauseMenu/Pause", "MenuWindow"));
  EXPECT_EQ(d[0]["time"], d[1]["time"]);  // paused
  EXPECT_FALSE(Enabled(d[2], "PauseMenu/Pause", "MenuWindow"));
  EXPECT_GT(d[2]["time"].get<double>(), d[1]["time"].get<double>());
  EXPECT_TRUE(Enabled(d[3], "PauseMenu/Pause", "MenuWindow"));
  EXPECT_EQ(d[3]["time"], d[4]["time"]);
}

}  // namespace
