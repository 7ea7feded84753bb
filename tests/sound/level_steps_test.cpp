// End-to-end: the campaign's levels played headless from their keyboard
// playthroughs, as shipped. The monsters that come for the player are heard
// stepping, the player's own steps sound on the level's floor, and a level left
// by lift hears it set off.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "platform/testing/command_run.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

TEST(LevelSteps, MonstersStepThePlayerTreadsTheFloorAndTheLiftSetsOff) {
  const fs::path game = fs::path(GAME_BIN_DIR) / "game";
  if (!fs::exists(game)) GTEST_SKIP() << "no game binary at " << game;
  const fs::path dir = fs::temp_directory_path() / ("level_steps_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const struct {
    const char* scene;
    int frames;
    std::vector<std::string> stepping;  // sources that must put down steps
    const char* floor;                  // the player's steps
    bool lift;
  } levels[] = {
      {"SampleScene", 300, {}, "footstep_concrete", false},
      {"duct", 600, {}, "footstep_metal", false},
      {"Level", 900, {"SpindraSteps", "CrawlerSteps"}, "footstep_concrete", true},
      {"chasis", 900, {"ChassisPatrolSteps", "BayProwlerSteps", "HunterSteps"}, "footstep_metal", true},
      {"Daycare", 900, {"RunnerSteps", "StalkerSteps", "HunterSteps"}, "footstep_wood", false},
  };
  // The levels run one after another, each in a process of its own with its own prefs directory
  // and dump, so nothing one playthrough saves there can reach the next.
  for (const auto& level : levels) {
    const std::string scene = level.scene;
    const fs::path dump = dir / (scene + ".json");
    const CommandRun run = RunCommand(game.string() + " --headless --assets " GAME_ASSETS_DIR " --prefs-dir " +
                                      (dir / scene).string() + " --scene " + scene + " --frames " +
                                      std::to_string(level.frames) + " --input " GAME_SOURCE_DIR "/playthroughs/" +
                                      scene + ".keyboard.input.json --dump " + dump.string());
    // This stops the whole test, because the checks further down would have no sound list to read
    // after a failed run.
    ASSERT_EQ(run.status, 0) << scene << "\n" << run.output;
    std::ifstream file(dump);
    const json d = json::parse(file, nullptr, false);
    ASSERT_FALSE(d.is_discarded()) << scene << "\n" << run.output;
    // A set, since a monster puts down many steps and only which sources stepped matters here.
    std::set<std::string> stepped;
    int treads = 0;
    bool liftStarted = false;
    for (const json& s : d["sounds"]) {
      const std::string clip = s["clip"], source = s["source"];
      if (clip.starts_with("audio/monster_step_")) stepped.insert(source);
      // Both matches are by prefix, so any source whose name begins with "Player" counts, and so
      // does any numbered take of the floor's clip. On another floor's clip the treads stay at
      // zero.
      if (source.starts_with("Player") && clip.starts_with(std::string("audio/") + level.floor)) ++treads;
      if (clip == "audio/lift_start.wav" && source == "LiftSound") liftStarted = true;
    }
    // An empty list, as for SampleScene and duct, checks nothing here. A monster that steps
    // without being listed is no failure either.
    for (const std::string& source : level.stepping) EXPECT_TRUE(stepped.count(source)) << scene << ": " << source;
    EXPECT_GE(treads, 5) << scene << ": the player's steps on " << level.floor;
    // Compared both ways: a lift heard in Daycare, where none is expected, fails just as a missing
    // one in Level does.
    EXPECT_EQ(liftStarted, level.lift) << scene;
  }
  fs::remove_all(dir);
}

}  // namespace
