// End-to-end: the key-bindings page of the title menu moves a key, the move
// outlives a restart of the game and plays in a level, and the reset brings the
// defaults back.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/testing/command_run.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Every test here drives the real game as a separate process: it writes an input script, runs the
// binary and judges the JSON dump the game leaves behind. Nothing passes between two runs except
// the files under dir, so a value seen by a later run must have come through the prefs folder.
class KeyBindingsPage : public ::testing::Test {
 protected:
  void SetUp() override {
    game = fs::path(GAME_BIN_DIR) / "game";
    // GTEST_SKIP returns from SetUp here, so dir stays empty; TearDown tests for that.
    if (!fs::exists(game)) GTEST_SKIP() << "no game binary at " << game;
    // The process id keeps test processes running at the same time out of each other's folder.
    dir = fs::temp_directory_path() / ("key_bindings_" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override {
    if (!dir.empty()) fs::remove_all(dir);
  }
  // One run of the game with the same prefs folder each time; returns the dump at exit.
  json Run(const std::string& scene, const json& script, int frames, const std::string& extraDump = "") {
    // The unnamed stream closes at the end of this statement, so the script is complete on disk
    // before the game starts.
    std::ofstream(dir / "input.json") << script.dump();
    const CommandRun run =
        RunCommand(game.string() + " --headless --assets " GAME_ASSETS_DIR " --prefs-dir " + (dir / "prefs").string() +
                   " --scene " + scene + " --frames " + std::to_string(frames) + " --input " +
                   (dir / "input.json").string() + " --dump " + (dir / "end.json").string() + extraDump);
    // An EXPECT, since a fatal ASSERT cannot be used in a function that returns a value.
    EXPECT_EQ(run.status, 0) << run.output;
    std::ifstream file(dir / "end.json");
    // With exceptions turned off, a missing or broken dump comes back as a discarded value instead
    // of a throw.
    return json::parse(file, nullptr, false);
  }
  static json Call(int frame, const char* object, const char* component, const char* method) {
    return {{"frame", frame}, {"call", {{"object", object}, {"component", component}, {"method", method}}}};
  }
  // The menu is switched on in frame 3 and the page opened in frame 4, so callers put their own
  // entries at frame 6 or later.
  static json OpenPage() {
    return json::array(
        {{{"frame", 3},
          {"call", {{"object", "OptionsMenu"}, {"component", "GameObject"}, {"method", "SetActive"}, {"arg", true}}}},
         Call(4, "MenuRoot", "MainMenuNew", "KeyBindingsPanel")});
  }
  // The result points into the dump, which must outlive it; without a player it is a shared empty
  // object.
  static const json& Player(const json& dump) {
    for (const json& o : dump["objects"])
      if (o["path"] == "Player") return o;
    static const json none = json::object();
    return none;
  }
  fs::path game, dir;
};

TEST_F(KeyBindingsPage, ARebindSurvivesARestartAndTheResetUndoesIt) {
  json rebind = OpenPage();
  // Listening begins two frames before the key goes down, so the press is taken as the new
  // binding.
  rebind.push_back(Call(6, "ForwardKey", "KeyBindingRow", "Listen"));
  rebind.push_back({{"frame", 8}, {"key", "q"}, {"down", true}});
  rebind.push_back({{"frame", 9}, {"key", "q"}, {"down", false}});
  const json title = Run("Title", rebind, 14);
  EXPECT_EQ(title["prefs"].value("Binding.MoveForward", ""), "Q");

  // A fresh start of the game reads the binding: Q walks, W no longer does.
  const json walk = json::array({{{"frame", 5}, {"key", "q"}, {"down", true}},
                                 {{"frame", 65}, {"key", "q"}, {"down", false}},
                                 {{"frame", 70}, {"key", "w"}, {"down", true}},
                                 {{"frame", 130}, {"key", "w"}, {"down", false}}});
  // end.json is written at exit, so the starting position needs a dump of its own, taken at frame
  // 2, before Q goes down in frame 5.
  const json end = Run("Level", walk, 140, " --dump " + (dir / "walked.json").string() + "@2");
  std::ifstream startFile(dir / "walked.json");
  const json start = json::parse(startFile, nullptr, false);
  // Only x and z count, so a change of height does not add to the distance.
  const float moved = std::hypot(Player(end)["position"][0].get<float>() - Player(start)["position"][0].get<float>(),
                                 Player(end)["position"][2].get<float>() - Player(start)["position"][2].get<float>());
  // Q is held from frame 5 to 65, 60 frames. If W still walked for its own 60 frames, the distance
  // would be near 10 instead of 5.
  EXPECT_NEAR(moved, 5, 0.8f) << "one second of Q, none of W";

  json reset = OpenPage();
  reset.push_back(Call(6, "MenuRoot", "MainMenuNew", "GeneralPanel"));
  reset.push_back(Call(8, "ResetBindings", "KeyBindingRow", "ResetAll"));
  reset.push_back(Call(9, "Vibration", "HapticsRow", "Toggle"));
  const json after = Run("Title", reset, 12);
  // A reset removes the entry; it does not store the default key in its place.
  EXPECT_FALSE(after["prefs"].contains("Binding.MoveForward"));
  // The fallback is 1, so a missing entry fails as surely as vibration left on.
  EXPECT_EQ(after["prefs"].value("Haptics", 1), 0) << "the same page turns the vibration off";
}

// Both rows are tried in one run: the first Listen must have ended with Escape for the second row
// to take the pad button.
TEST_F(KeyBindingsPage, EscapeWhileListeningKeepsTheKeyAndAPadRowTakesAPadButton) {
  json script = OpenPage();
  script.push_back(Call(6, "ForwardKey", "KeyBindingRow", "Listen"));
  script.push_back({{"frame", 8}, {"key", "escape"}, {"down", true}});
  script.push_back(Call(10, "JumpPad", "KeyBindingRow", "Listen"));
  script.push_back({{"frame", 12}, {"joystickButton", "y"}, {"down", true}});
  const json end = Run("Title", script, 16);
  EXPECT_FALSE(end["prefs"].contains("Binding.MoveForward"));
  EXPECT_EQ(end["prefs"].value("PadBinding.Jump", ""), "y");
  // A button serves one action at a time, so giving y to jump stores "none" for reload. The empty
  // fallback tells that apart from no entry at all.
  EXPECT_EQ(end["prefs"].value("PadBinding.Reload", ""), "none") << "y was reload's; it moved";
}

TEST_F(KeyBindingsPage, EachWayOfLookingKeepsItsOwnSpeedAndInvert) {
  json script = json::array(
      {{{"frame", 3},
        {"call", {{"object", "OptionsMenu"}, {"component", "GameObject"}, {"method", "SetActive"}, {"arg", true}}}},
       Call(4, "MenuRoot", "MainMenuNew", "ControlsPanel"),
       Call(6, "TouchLookRow", "LookSettingRow", "Faster"),
       Call(7, "TouchLookRow", "LookSettingRow", "Faster"),
       Call(8, "GamepadLookRow", "LookSettingRow", "Invert")});
  const json end = Run("Title", script, 12);
  // The fallbacks of 0 here and below are values neither check accepts, so a setting that was not
  // written fails.
  EXPECT_NEAR(end["prefs"].value("TouchLookSens", 0.0f), 1.2f, 1e-4f);
  EXPECT_EQ(end["prefs"].value("PadLookInverted", 0), -1);
  EXPECT_FALSE(end["prefs"].contains("MouseSens")) << "the mouse's own setting is untouched";
  EXPECT_FALSE(end["prefs"].contains("MouseInverted"));
}

}  // namespace
