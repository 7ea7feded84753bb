// End-to-end: the player's saved master level reaches every sound of every scene of the
// build, as the game command's dump reports what the listener gets.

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

// A project.json without a "scenes" key gives an empty array here, which the test's size check
// then reports.
json BuildList() {
  std::ifstream f(fs::path(GAME_ASSETS_DIR) / "project.json");
  return json::parse(f, nullptr, false).value("scenes", json::array());
}

// Plays a scene for a few seconds on a preferences folder; its dump's sounds.
json SoundsOf(const std::string& scene, const fs::path& prefs, const fs::path& dump) {
  // Every run writes to the same dump path, so the last scene's dump goes first and cannot be read
  // as this one's.
  fs::remove(dump);
  const CommandRun run =
      RunCommand(std::string(GAME_BIN_DIR) + "/game --headless --assets " GAME_ASSETS_DIR + " --scene " + scene +
                 " --frames 240 --prefs-dir " + prefs.string() + " --dump " + dump.string());
  // An ASSERT would not compile in a function that returns a value, so a failed run is noted and
  // the code goes on.
  EXPECT_EQ(run.status, 0) << scene << "\n" << run.output;
  std::ifstream f(dump);
  return json::parse(f, nullptr, false).value("sounds", json::array());
}

TEST(SavedVolume, MinusEightyDecibelsSilencesEverySoundOfEveryScene) {
  const fs::path dir = fs::temp_directory_path() / ("saved_volume_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "muted");
  fs::create_directories(dir / "fresh");
  std::ofstream(dir / "muted" / "prefs.json")
      << R"({"version": 1, "entries": {"VolumePreference": {"type": "float", "value": -80}}})";

  const json scenes = BuildList();
  ASSERT_GE(scenes.size(), 2u);
  int heardFresh = 0, played = 0;
  for (const json& path : scenes) {
    std::string scene = fs::path(path.get<std::string>()).filename().string();
    // Cutting at the first dot takes both endings off: "Title.scene.json" becomes "Title", where
    // stem() would leave "Title.scene".
    scene = scene.substr(0, scene.find('.'));
    SCOPED_TRACE(scene);
    for (const json& s : SoundsOf(scene, dir / "muted", dir / "dump.json")) {
      ++played;
      ASSERT_TRUE(s.contains("gain")) << s.dump();
      EXPECT_EQ(s["gain"].get<double>(), 0.0) << s.dump();
    }
    // Each sound with a gain above 0 adds one; a sound without a gain counts as silent.
    for (const json& s : SoundsOf(scene, dir / "fresh", dir / "dump.json")) heardFresh += s.value("gain", 0.0) > 0;
    // Removed after each scene so that nothing one run stored there reaches the next.
    fs::remove_all(dir / "fresh");
  }
  // With no sounds at all the muted loop would pass without checking anything.
  EXPECT_GT(played, 0) << "the scenes play sounds at all";
  EXPECT_GT(heardFresh, 0) << "and without the saved level they are heard";
  fs::remove_all(dir);
}

}  // namespace
