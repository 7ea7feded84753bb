// End-to-end: every level of the build played by each way of playing — keyboard
// and mouse, touch, gamepad — through the game command: walk, turn, fire a hand,
// pause and resume.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/testing/command_run.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

enum class Device { Keyboard, Touch, Gamepad };
// The names end up in folder names and in test names, so keep them to letters, digits and
// underscores.
const char* DeviceName(Device d) {
  return d == Device::Keyboard ? "keyboard" : d == Device::Touch ? "touch" : "gamepad";
}

// Returns a reference into the dump, which must outlive it. A path that is not there gives one
// shared empty object, so callers can test it with contains() instead of handling an error.
const json& Object(const json& dump, const std::string& path) {
  for (const json& o : dump["objects"])
    if (o["path"] == path) return o;
  static const json none = json::object();
  return none;
}
// Gives null when the object, the component or the field is missing, so a comparison with an
// expected value fails as a plain test failure and does not throw.
json FieldOf(const json& dump, const std::string& path, const std::string& type, const std::string& field) {
  const json& o = Object(dump, path);
  if (!o.contains("components")) return nullptr;
  for (const json& c : o["components"])
    if (c["type"] == type) return c.value(field, json());
  return nullptr;
}

// One finger event in the script's format. The id ties the began, moved and ended entries of a
// finger together, and y counts up from the bottom of the screen: the pause button in the top
// corner is touched at y 688 of 720.
json Touch(int frame, int id, const char* phase, float x, float y) {
  return {{"frame", frame}, {"touch", {{"id", id}, {"phase", phase}, {"position", {x, y}}}}};
}
json TouchEnd(int frame, int id) { return {{"frame", frame}, {"touch", {{"id", id}, {"phase", "ended"}}}}; }

// The frames of one play: walk, turn, fire, pause, resume, with a dump after each.
constexpr int kStart = 2, kWalked = 68, kTurned = 88, kFiring = 98, kFired = 106, kPaused = 115, kResumed = 130;

// One row of the table below: where to touch in this level and how to tell from the dumps that
// firing worked.
struct Level {
  const char* name;
  float stickX, stickY;  // where the left thumb goes down (a level's own fixed stick, else anywhere left)
  float fireX, fireY;    // the on-screen button of the left hand or the gun, 1280x720
  // Whether the hand or gun fired, from the dumps before, while and after firing; null: nothing to fire.
  std::function<bool(const json& start, const json& firing, const json& fired)> fired;
};

// Fired means that quantityPatron went down between the two dumps, say from 8 to 7. A missing gun
// gives null on both sides and counts as not fired.
bool GunFired(const json& start, const json& fired, const std::string& gun) {
  const json before = FieldOf(start, gun, "Gun", "quantityPatron"),
             after = FieldOf(fired, gun, "Gun", "quantityPatron");
  return before.is_number() && after.is_number() && after.get<int>() < before.get<int>();
}

// Rig buttons at 1280x720: 115 px squares from the bottom-right corner.
constexpr float kCol1 = 1079, kRow0 = 74, kRow2 = 328;

// The tests refer to a level by its index here, and the suite takes its range from the size of the
// array, so a new row is picked up by itself and adds one test per device. Eight rows make 24
// tests now. A row whose check is null still walks, turns and pauses.
const Level kLevels[] = {
    {"Level", 300, 200, 0, 0, nullptr},
    {"Daycare", 300, 200, kCol1, kRow0,
     [](const json& s, const json&, const json& f) { return GunFired(s, f, "Player/Head/Main Camera"); }},
    {"DoorsTestbed", 300, 200, 0, 0, nullptr},
    {"chasis", 300, 200, kCol1, kRow0,
     [](const json& s, const json&, const json& f) { return GunFired(s, f, "Player/Head/Main Camera/Pistol"); }},
    {"Warehouse", 300, 200, 0, 0, nullptr},
    {"SampleScene", 300, 200, kCol1, kRow2,
     [](const json& s, const json&, const json& f) {
       // Letting go of a fire key raises the climbing force for good.
       return FieldOf(s, "Player", "Vexhookkit", "upforce") != 1.2f &&
              FieldOf(f, "Player", "Vexhookkit", "upforce") == 1.2f;
     }},
    {"duct", 190, 190, 1206, 201,
     [](const json&, const json& firing, const json&) {
       // The hand is in use while the button is held, so this looks at the dump of frame 98,
       // between the press at 90 and the release at 100.
       return FieldOf(firing, "Player/Head/Main Camera/BlueHand", "GrabHands", "UsingHand") == true;
     }},
    {"PlayerTestbed", 180, 180, 0, 0, nullptr},
};

// All three devices keep one timetable so that the same dump frames fit them: walk from 5 to 65,
// turn from 70, fire from 90 to 100, pause at 110, resume at 120. The dumps fall in the gaps, at
// 68 after the walk and at 88 after the turn, or while something is held, at 98. Move an entry and
// the dump frames above have to move with it.
json Script(const Level& level, Device device) {
  json s = json::array();
  auto add = [&](json entry) { s.push_back(std::move(entry)); };
  switch (device) {
    case Device::Keyboard:
      add({{"frame", 5}, {"key", "w"}, {"down", true}});
      add({{"frame", 65}, {"key", "w"}, {"down", false}});
      // Ten moves of 30 make a turn of 300 mouse units, finished at frame 79.
      for (int f = 70; f < 80; ++f) add({{"frame", f}, {"mouseDelta", {30, 0}}});
      add({{"frame", 90}, {"mouseButton", 0}, {"down", true}});
      add({{"frame", 100}, {"mouseButton", 0}, {"down", false}});
      add({{"frame", 110}, {"key", "escape"}, {"down", true}});
      add({{"frame", 111}, {"key", "escape"}, {"down", false}});
      add({{"frame", 120}, {"key", "escape"}, {"down", true}});
      add({{"frame", 121}, {"key", "escape"}, {"down", false}});
      break;
    case Device::Touch:
      add(Touch(5, 0, "began", level.stickX, level.stickY));
      // The thumb goes 110 px up from where it landed and rests there, which keeps the player
      // walking until the finger lifts at 65.
      add(Touch(6, 0, "moved", level.stickX, level.stickY + 110));
      add(TouchEnd(65, 0));
      add(Touch(70, 1, "began", 700, 400));
      // The finger slides from x 700 to 740 + 40 * 9 = 1100, a drag of 400 px in ten steps, on the
      // right half of the screen, away from the stick.
      for (int i = 0; i < 10; ++i) add(Touch(71 + i, 1, "moved", 740.0f + 40 * i, 400));
      add(TouchEnd(82, 1));
      // Levels with nothing to fire have 0, 0 as their button, so no finger is put down for them.
      if (level.fired) {
        add(Touch(90, 2, "began", level.fireX, level.fireY));
        add(TouchEnd(100, 2));
      }
      // The pause button sits in the top-right corner.
      add(Touch(110, 3, "began", 1248, 688));
      add(TouchEnd(111, 3));
      add(Touch(120, 4, "began", 1248, 688));
      add(TouchEnd(121, 4));
      break;
    case Device::Gamepad:
      add({{"frame", 5}, {"joystickAxis", 1}, {"value", 1}});
      add({{"frame", 65}, {"joystickAxis", 1}, {"value", 0}});
      // An axis keeps its value until another entry changes it, so the stick is pushed for 16
      // frames and let go at 86, before the dump at 88.
      add({{"frame", 70}, {"joystickAxis", 2}, {"value", 1}});
      add({{"frame", 86}, {"joystickAxis", 2}, {"value", 0}});
      add({{"frame", 90}, {"joystickAxis", 4}, {"value", 1}});
      add({{"frame", 100}, {"joystickAxis", 4}, {"value", 0}});
      add({{"frame", 110}, {"joystickButton", "start"}, {"down", true}});
      add({{"frame", 111}, {"joystickButton", "start"}, {"down", false}});
      add({{"frame", 120}, {"joystickButton", "start"}, {"down", true}});
      add({{"frame", 121}, {"joystickButton", "start"}, {"down", false}});
      break;
  }
  return s;
}

// Runs the game headless with a script and fresh prefs, with dumps after the given frames.
class GameRun {
 protected:
  // Returns false when the game has not been built, and leaves dir empty then. The name and the
  // process id keep tests that run side by side in separate folders.
  bool Prepare(const std::string& name) {
    game = fs::path(GAME_BIN_DIR) / "game";
    if (!fs::exists(game)) return false;
    dir = fs::temp_directory_path() / ("every_level_" + std::to_string(::getpid()) + "_" + name);
    fs::create_directories(dir);
    return true;
  }
  // Expects at to be non-empty and in rising order, since its last entry sets the length of the
  // run. The dumps come back in the same order, one for each frame asked for, so a test can index
  // them by position.
  std::vector<json> Play(const std::string& scene, const json& script, const std::vector<int>& at) {
    std::ofstream(dir / "input.json") << script.dump();
    // Frames count from 0, so a dump after frame 130 needs a run of 131. The prefs go into the
    // test's own folder, which keeps settings saved by other runs out of this one.
    std::string cmd = game.string() + " --headless --assets " GAME_ASSETS_DIR " --prefs-dir " +
                      (dir / "prefs").string() + " --scene " + scene + " --frames " + std::to_string(at.back() + 1) +
                      " --input " + (dir / "input.json").string();
    // Each dump is asked for as file@frame, for example d68.json@68.
    for (int f : at) cmd += " --dump " + (dir / ("d" + std::to_string(f) + ".json")).string() + "@" + std::to_string(f);
    const CommandRun run = RunCommand(cmd);
    // The ASSERT macros need a function that returns void, so failures here are recorded and the
    // run goes on.
    EXPECT_EQ(run.status, 0) << run.output;
    std::vector<json> dumps;
    for (int f : at) {
      std::ifstream file(dir / ("d" + std::to_string(f) + ".json"));
      // Parsing with exceptions off turns a missing or broken dump into a discarded value, so the
      // failure can be reported together with the game's output.
      dumps.push_back(json::parse(file, nullptr, false));
      EXPECT_FALSE(dumps.back().is_discarded()) << "no dump at frame " << f << "\n" << run.output;
    }
    return dumps;
  }
  fs::path game, dir;
};

// The parameter is an index into kLevels and a device. The two also name the folder, as in 1touch.
class EveryLevel : public GameRun, public ::testing::TestWithParam<std::tuple<int, Device>> {
 protected:
  void SetUp() override {
    if (!Prepare(std::to_string(std::get<0>(GetParam())) + DeviceName(std::get<1>(GetParam()))))
      GTEST_SKIP() << "no game binary";
  }
  // Runs after a skipped SetUp as well, when dir may still be empty.
  void TearDown() override {
    if (!dir.empty()) fs::remove_all(dir);
  }
};

class DoorsByDevice : public GameRun, public ::testing::TestWithParam<Device> {
 protected:
  void SetUp() override {
    if (!Prepare(std::string("doors_") + DeviceName(GetParam()))) GTEST_SKIP() << "no game binary";
  }
  void TearDown() override {
    if (!dir.empty()) fs::remove_all(dir);
  }
};

TEST_P(EveryLevel, WalksTurnsFiresAndPausesWithEachDevice) {
  const Level& level = kLevels[std::get<0>(GetParam())];
  const Device device = std::get<1>(GetParam());
  const auto d =
      Play(level.name, Script(level, device), {kStart, kWalked, kTurned, kFiring, kFired, kPaused, kResumed});
  // These refer into d, which lives to the end of the test. The indexes follow the list passed to
  // Play: 0 start, 1 walked, 2 turned, 3 firing, 4 fired, 5 paused, 6 resumed.
  const json &start = Object(d[0], "Player"), &walked = Object(d[1], "Player"), &turned = Object(d[2], "Player");
  ASSERT_TRUE(start.contains("position")) << "no Player in " << level.name;

  // Distance is taken over the ground, in x and z, so a player who drops or settles in height does
  // not count as having walked.
  const float dx = walked["position"][0].get<float>() - start["position"][0].get<float>();
  const float dz = walked["position"][2].get<float>() - start["position"][2].get<float>();
  EXPECT_GE(std::hypot(dx, dz), 2.0f) << "walked";
  // Brings the difference into -180 to 180, so that passing 360 does not look like a huge turn.
  // From 350 to 20: 20 - 350 + 540 = 210, less 180 is 30. From 10 to 340: 870 leaves 150, less 180
  // is -30.
  const float yaw = std::fmod(turned["rotation"][1].get<float>() - walked["rotation"][1].get<float>() + 540, 360) - 180;
  EXPECT_GE(std::fabs(yaw), 30.0f) << "turned";
  if (level.fired) EXPECT_TRUE(level.fired(d[0], d[3], d[4])) << "fired a hand";
  EXPECT_EQ(d[5]["timeScale"], 0.0) << "paused";
  EXPECT_EQ(d[6]["timeScale"], 1.0) << "resumed";
}

// The first door of the doors level opens by one use on each device, looked at from
// a couple of metres; the prompt names what the use will do.
TEST_P(DoorsByDevice, OneUseOpensTheFirstDoor) {
  const Device device = GetParam();
  json s = json::array();
  switch (device) {
    case Device::Keyboard:
      // Walks up to the door until frame 100, then uses it once at 110. The touch and pad scripts
      // below keep the same frames.
      s = {{{"frame", 5}, {"key", "w"}, {"down", true}},
           {{"frame", 100}, {"key", "w"}, {"down", false}},
           {{"frame", 110}, {"key", "e"}, {"down", true}},
           {{"frame", 111}, {"key", "e"}, {"down", false}}};
      break;
    case Device::Touch:
      // The use button: right edge, second from the bottom.
      s = {Touch(5, 0, "began", 300, 200), Touch(6, 0, "moved", 300, 310), TouchEnd(100, 0),
           Touch(110, 1, "began", 1206, 201), TouchEnd(111, 1)};
      break;
    case Device::Gamepad:
      s = {{{"frame", 5}, {"joystickAxis", 1}, {"value", 1}},
           {{"frame", 100}, {"joystickAxis", 1}, {"value", 0}},
           {{"frame", 110}, {"joystickButton", "x"}, {"down", true}},
           {{"frame", 111}, {"joystickButton", "x"}, {"down", false}}};
      break;
  }
  // Frame 105 falls after the walk and before the use, so it shows the prompt with the door still
  // shut. Frame 140 leaves the door 29 frames after the release.
  const auto d = Play("DoorsTestbed", s, {105, 140});
  EXPECT_EQ(FieldOf(d[0], "Player/Controls", "PlayerRig", "prompt"), "Open");
  EXPECT_EQ(FieldOf(d[0], "LookDoor", "Door", "doorOpen"), false);
  EXPECT_EQ(FieldOf(d[1], "LookDoor", "Door", "doorOpen"), true);
  // Exactly one: a press held for a single frame must not count twice and shut the door again.
  EXPECT_EQ(FieldOf(d[1], "LookDoor", "Usable", "uses"), 1);
}

INSTANTIATE_TEST_SUITE_P(LevelsTimesDevices, EveryLevel,
                         ::testing::Combine(::testing::Range(0, static_cast<int>(std::size(kLevels))),
                                            ::testing::Values(Device::Keyboard, Device::Touch, Device::Gamepad)),
                         [](const auto& info) {
                           // Gives names such as Daycare_touch. They have to be unique, so two
                           // rows of kLevels must not share a name.
                           return std::string(kLevels[std::get<0>(info.param)].name) + "_" +
                                  DeviceName(std::get<1>(info.param));
                         });

// The pause menu by pad alone: Start opens it, the d-pad walks the focus, A presses,
// B backs out of the options; in play A only jumps.
class PadMenu : public GameRun, public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Prepare("pad_menu")) GTEST_SKIP() << "no game binary";
  }
  void TearDown() override {
    if (!dir.empty()) fs::remove_all(dir);
  }
};

TEST_F(PadMenu, ThePadWorksThePauseMenu) {
  // Holds the button for one frame and releases it on the next, so presses of the same button must
  // be at least two frames apart.
  auto press = [](json& s, int frame, const char* button) {
    s.push_back({{"frame", frame}, {"joystickButton", button}, {"down", true}});
    s.push_back({{"frame", frame + 1}, {"joystickButton", button}, {"down", false}});
  };
  json s = json::array();
  press(s, 5, "a");  // a jump, not a press of the pause button
  press(s, 20, "start");
  // The focus moves two controls down from the first, with a few frames between presses so that
  // they arrive as separate ones.
  press(s, 30, "dpdown");
  press(s, 34, "dpdown");
  press(s, 38, "a");  // the third control: the pause window's Options
  press(s, 50, "b");
  press(s, 60, "dpup");
  press(s, 64, "a");  // Resume
  // Each dump follows the step it checks: 12 the jump, 45 the opened options, 56 the way back with
  // B, 80 the resume.
  const auto d = Play("Level", s, {12, 45, 56, 80});
  auto enabled = [](const json& dump, const char* path) { return FieldOf(dump, path, "MenuWindow", "enabled"); };
  EXPECT_EQ(d[0]["timeScale"], 1.0);
  EXPECT_EQ(enabled(d[1], "PauseMenu/Options"), true);
  // Opening the options must leave the game paused.
  EXPECT_EQ(d[1]["timeScale"], 0.0);
  EXPECT_EQ(enabled(d[2], "PauseMenu/Options"), false);
  EXPECT_EQ(enabled(d[2], "PauseMenu/Pause"), true);
  EXPECT_EQ(d[3]["timeScale"], 1.0);
}

INSTANTIATE_TEST_SUITE_P(Devices, DoorsByDevice, ::testing::Values(Device::Keyboard, Device::Touch, Device::Gamepad),
                         [](const auto& info) { return std::string(DeviceName(info.param)); });

// With --mouse-touch the mouse stands in for a finger, and moving it with no button down is not a
// drag. The script sends both kinds of motion, deltas and a position, and the view has to stay
// where it was.
TEST(MouseAsTouch, MouseMotionNeverTurnsTheView) {
  const fs::path game = fs::path(GAME_BIN_DIR) / "game";
  if (!fs::exists(game)) GTEST_SKIP() << "no game binary at " << game;
  const fs::path dir = fs::temp_directory_path() / ("mouse_touch_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "input.json") << R"([{"frame": 5, "mouseDelta": [300, 200]},
    {"frame": 6, "mousePosition": [900, 400]}, {"frame": 7, "mouseDelta": [300, 0]}])";
  const CommandRun run = RunCommand(
      game.string() + " --headless --mouse-touch --assets " GAME_ASSETS_DIR " --scene Level --frames 12 --input " +
      (dir / "input.json").string() + " --dump " + (dir / "d.json").string());
  EXPECT_EQ(run.status, 0) << run.output;
  std::ifstream file(dir / "d.json");
  const json d = json::parse(file, nullptr, false);
  // Removed before the assertion, which leaves the test at once on failure and would leave the
  // folder behind.
  fs::remove_all(dir);
  ASSERT_FALSE(d.is_discarded()) << run.output;
  // Compared with 0 and not with an earlier dump, so this relies on the player of Level starting
  // with a yaw and a vertical rotation of 0.
  EXPECT_NEAR(Object(d, "Player")["rotation"][1].get<float>(), 0, 1e-3f);
  EXPECT_NEAR(FieldOf(d, "Player", "FirstPersonController", "verticalRotation").get<float>(), 0, 1e-3f);
}

}  // namespace
