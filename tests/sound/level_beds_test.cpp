// End-to-end: every level, played headless by the game command, starts its own
// sound bed, a looping stereo bed under everything else, and puts the listener
// in its rooms' reverb.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/testing/command_run.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

TEST(LevelBeds, EveryLevelStartsItsOwnBed) {
  const fs::path game = fs::path(GAME_BIN_DIR) / "game";
  // Without a built game there is nothing to run, so the test is skipped instead of failed.
  if (!fs::exists(game)) GTEST_SKIP() << "no game binary at " << game;
  // The process id in the name keeps two runs of this test on one machine from writing to the same
  // dumps.
  const fs::path dir = fs::temp_directory_path() / ("level_beds_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const struct {
    const char* scene;
    const char* bed;
    const char* reverb;
  } levels[] = {
      {"SampleScene", "audio/bed_sample_loop.wav", "Dry"},   {"PlayerTestbed", "audio/bed_sample_loop.wav", "Dry"},
      {"Warehouse", "audio/bed_warehouse_loop.wav", "Hall"}, {"duct", "audio/bed_duct_loop.wav", "Vent"},
      {"chasis", "audio/bed_chasis_loop.wav", "Hall"},       {"DoorsTestbed", "audio/bed_level_loop.wav", "Corridor"},
      {"Level", "audio/bed_level_loop.wav", "Corridor"},     {"Daycare", "audio/bed_daycare_loop.wav", "Hall"},
  };
  for (const auto& level : levels) {
    const fs::path dump = dir / (std::string(level.scene) + ".json");
    const CommandRun run = RunCommand(game.string() + " --headless --assets " GAME_ASSETS_DIR " --scene " +
                                      level.scene + " --frames 12 --dump " + dump.string() + "@10");
    EXPECT_EQ(run.status, 0) << level.scene << "\n" << run.output;
    std::ifstream file(dump);
    // With exceptions turned off, a missing or broken dump parses to a discarded value. The
    // assertion below must come before the lookups, which throw on a value that is no object.
    const json d = json::parse(file, nullptr, false);
    ASSERT_FALSE(d.is_discarded()) << level.scene << "\n" << run.output;
    int beds = 0;
    // One-shots of the same clip do not count, since a bed has to loop. The count must be exactly
    // one: zero means the level is silent or plays another level's bed, two that the bed was
    // started twice.
    for (const json& s : d["sounds"])
      if (s["clip"] == level.bed && !s["oneShot"].get<bool>()) ++beds;
    EXPECT_EQ(beds, 1) << level.scene << " does not start " << level.bed;
    EXPECT_EQ(d["reverb"]["preset"], level.reverb) << level.scene;
  }
  fs::remove_all(dir);
}

}  // namespace
