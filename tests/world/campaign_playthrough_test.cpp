// End to end: the campaign played by the game command, headless, with fresh
// preferences: every level's scripted playthrough finishes it and opens the
// next for several seeds, a player who stands still where monsters roam dies
// and retries, and the last level leads through the credits to the title with
// every level open.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "campaign_run.h"
#include "platform/testing/command_run.h"

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

using campaign_run::Campaign;
using campaign_run::kAssets;
using campaign_run::kPlaythroughs;

struct GameRun {
  int status = -1;
  std::string output;
  Json dump;
  int Count(const std::string& line) const { return campaign_run::LogCount(dump, line); }
  std::vector<std::string> Errors() const { return campaign_run::LogErrors(dump); }
  int Pref(const std::string& key) const {
    const auto it = dump["prefs"].find(key);
    return it == dump["prefs"].end() || !it->is_number() ? 0 : it->get<int>();
  }
};

class CampaignRun : public ::testing::Test {
 protected:
  void SetUp() override {
    game = fs::path(GAME_BIN_DIR) / "game";
    if (!fs::exists(game)) GTEST_SKIP() << "no game binary at " << game;
    dir = fs::temp_directory_path() / ("campaign_run_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    if (!dir.empty()) fs::remove_all(dir);
  }

  // Fresh preferences every time; the dump is taken at the last frame.
  GameRun Play(const std::string& scene, int frames, const fs::path& input = {}, int seed = 1) {
    const fs::path prefs = dir / ("prefs_" + scene + "_" + std::to_string(seed));
    fs::remove_all(prefs);
    const fs::path out = dir / "dump.json";
    std::string cmd = game.string() + " --headless --assets " + kAssets.string() + " --scene " + scene +
                      " --size 1280x720 --frames " + std::to_string(frames) + " --seed " + std::to_string(seed) +
                      " --prefs-dir " + prefs.string() + " --dump " + out.string();
    if (!input.empty()) cmd += " --input " + input.string();
    const CommandRun command = RunCommand(cmd);
    GameRun run{command.status, command.output, {}};
    std::ifstream in(out);
    run.dump = Json::parse(in, nullptr, false);
    return run;
  }

  fs::path game, dir;
};

// Every level ships one script for each way a player holds the game.
const char* const kInputs[] = {"keyboard", "touch", "gamepad"};

fs::path ScriptFor(const std::string& level, const std::string& input) {
  return kPlaythroughs / (level + "." + input + ".input.json");
}

int LastFrame(const fs::path& script) {
  std::ifstream in(script);
  const Json events = Json::parse(in, nullptr, false);
  int last = 0;
  for (const auto& e : events) last = std::max(last, e.value("frame", 0));
  return last;
}

TEST_F(CampaignRun, EveryLevelsPlaythroughsFinishItAndOpenTheNextForAnySeed) {
  const auto levels = Campaign();
  ASSERT_GE(levels.size(), 5u);
  for (size_t i = 0; i < levels.size(); ++i) {
    const std::string& level = levels[i];
    for (const char* input : kInputs) {
      const fs::path script = ScriptFor(level, input);
      if (!fs::exists(script)) {
        ADD_FAILURE() << "no " << input << " playthrough for " << level;
        continue;
      }
      for (int seed : {1, 7, 4242}) {
        const std::string what = level + " by " + input + ", seed " + std::to_string(seed);
        // The completion beat and the next level's first frames follow the script.
        const GameRun run = Play(level, LastFrame(script) + 300, script, seed);
        ASSERT_EQ(run.status, 0) << what << "\n" << run.output;
        ASSERT_TRUE(run.dump.is_object()) << what << "\n" << run.output;
        EXPECT_EQ(run.Count("game: level complete " + level), 1) << what;
        EXPECT_EQ(run.Count("game: player died"), 0) << what;
        EXPECT_EQ(run.Errors(), std::vector<std::string>{}) << what;
        if (i + 1 < levels.size()) {
          EXPECT_EQ(run.Pref("UnlockLevel" + std::to_string(i + 2)), 1) << what;
          EXPECT_EQ(run.dump["scene"], levels[i + 1]) << what;
        } else {
          EXPECT_EQ(run.Count("game: game complete"), 1) << what;
          EXPECT_EQ(run.dump["scene"], "Ending") << what;
        }
      }
    }
  }
}

// Standing still where monsters roam ends in death well within two minutes,
// then the level starts again.
TEST_F(CampaignRun, IdlingWhereMonstersRoamEndsInDeathAndARetry) {
  for (const char* level : {"Level", "chasis", "Daycare"}) {
    const GameRun run = Play(level, 60 * 120);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_GE(run.Count("game: player died"), 1) << level;
    EXPECT_GE(run.Count("game: level started " + std::string(level)), 2) << level;
    EXPECT_EQ(run.Count("game: level complete " + std::string(level)), 0) << level;
    EXPECT_EQ(run.dump["scene"], level);
  }
}

// Past the grinder the hall saves a checkpoint; caught there, the player comes
// back at it with the crawler still gone and the lift still lit.
TEST_F(CampaignRun, ARetryStartsAtTheLastCheckpointWithTheLevelAsItWasThen) {
  const fs::path script = dir / "hall.json";
  std::ofstream(script) << R"([{"frame": 10, "key": "w", "down": true}, {"frame": 245, "key": "w", "down": false},
                              {"frame": 500, "key": "w", "down": true}, {"frame": 530, "key": "w", "down": false}])";
  const GameRun run = Play("Level", 1400, script);
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.Count("game: checkpoint hall-grinder"), 1);
  ASSERT_GE(run.Count("game: player died"), 1);
  EXPECT_GE(run.Count("game: level started Level"), 2);
  EXPECT_EQ(run.dump["prefs"].value("Checkpoint.Level", ""), "hall-grinder");
  for (const auto& o : run.dump["objects"]) {
    if (o["path"] == "Player") EXPECT_NEAR(o["position"][2].get<float>(), 4, 1.5f);
    if (o["path"] == "Crawler") EXPECT_FALSE(o["activeInHierarchy"].get<bool>());
    if (o["path"] == "Exit") EXPECT_TRUE(o["activeInHierarchy"].get<bool>());
  }
}

TEST_F(CampaignRun, TheCreditsReturnToTheTitleWithEveryLevelOpen) {
  const GameRun run = Play("Ending", 60 * 30);
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.Count("game: game complete"), 1);
  EXPECT_EQ(run.dump["scene"], "Title");
  const auto levels = Campaign();
  for (size_t n = 2; n <= levels.size(); ++n) EXPECT_EQ(run.Pref("UnlockLevel" + std::to_string(n)), 1) << n;
}

}  // namespace
