/*
 * Tests how keys, pad buttons, triggers and scripted entries become the keys and axes a game
 * reads. Input is queued first and becomes visible at the next Step or BeginFrame, so checks
 * follow a step. Bindings sit between the two: a device's button is looked up in the table and
 * reported as the game key of its action, whichever device sent it. The rest covers saving and
 * loading that table through preferences, its default pad layout, and recording pad input by name.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "input_fixture.h"
#include "platform/input/scripted_input.h"
#include "platform/prefs/prefs.h"

namespace {

using nlohmann::json;

TEST_F(InputTest, EveryDevicePressesTheSameGameKeys) {
  struct Case {
    const char* what;
    // Called with true to press and false to release, which lets one loop drive keys, pad buttons
    // and the trigger axis alike.
    std::function<void(Input&, bool)> press;
    KeyCode gameKey;
    InputDevice device;
  };
  const std::vector<Case> cases = {
      {"E", [](Input& in, bool d) { in.QueueKey(KeyCode::E, d); }, KeyCode::E, InputDevice::KeyboardMouse},
      {"pad X", [](Input& in, bool d) { in.QueueJoystickButton(2, d); }, KeyCode::E, InputDevice::Gamepad},
      {"pad A", [](Input& in, bool d) { in.QueueJoystickButton(0, d); }, KeyCode::Space, InputDevice::Gamepad},
      {"pad Start", [](Input& in, bool d) { in.QueueJoystickButton(6, d); }, KeyCode::Escape, InputDevice::Gamepad},
      {"right trigger", [](Input& in, bool d) { in.QueueJoystickAxis(5, d ? 1.0f : 0.0f); }, KeyCode::Mouse1,
       InputDevice::Gamepad},
      {"d-pad left", [](Input& in, bool d) { in.QueueJoystickButton(13, d); }, KeyCode::Alpha1, InputDevice::Gamepad},
  };
  for (const Case& c : cases) {
    // Set to a device that no case uses, so the check on the last device cannot pass on what the
    // previous case left behind.
    input.SetLastDevice(InputDevice::Touch);
    c.press(input, true);
    Step();
    EXPECT_TRUE(input.GetKeyDown(c.gameKey)) << c.what;
    EXPECT_EQ(input.lastDevice(), c.device) << c.what;
    // The release also clears the way for the next case: the first two share the game key E, and a
    // key still held would give no new press.
    c.press(input, false);
    Step();
    EXPECT_TRUE(input.GetKeyUp(c.gameKey)) << c.what;
  }
}

TEST_F(InputTest, AGameKeyHeldByTwoDevicesLetsGoWithTheLast) {
  input.QueueKey(KeyCode::E, true);
  input.QueueJoystickButton(2, true);
  Step();
  input.QueueKey(KeyCode::E, false);
  Step();
  EXPECT_TRUE(input.GetKey(KeyCode::E)) << "X still holds use";
  input.QueueJoystickButton(2, false);
  Step();
  EXPECT_TRUE(input.GetKeyUp(KeyCode::E));
}

TEST_F(InputTest, TriggerPressesPastHalfAndLetsGoBelowAThird) {
  // The order matters, because 0.4 appears twice with different answers. On the way up it is not
  // yet a press; after 0.6 has pressed the trigger, 0.4 still holds it, and only 0.2 lets go. The
  // gap keeps a trigger resting near the threshold from flickering.
  const std::pair<float, bool> steps[] = {{0.4f, false}, {0.6f, true}, {0.4f, true}, {0.2f, false}};
  for (auto [value, held] : steps) {
    input.QueueJoystickAxis(4, value);
    Step();
    EXPECT_EQ(input.GetKey(KeyCode::Mouse0), held) << value;
  }
}

TEST_F(InputTest, ARebindMovesTheGameKeyAndSilencesTheOldKey) {
  InputBindings bindings;
  // A key serves one action at a time. Use gets Q, Jump then takes Q away from it, and Use is
  // given G, so the table ends with Jump on Q and Use on G.
  bindings.SetKey(InputAction::Use, KeyCode::Q);
  bindings.SetKey(InputAction::Jump, KeyCode::Q);  // taken from Use
  bindings.SetKey(InputAction::Use, KeyCode::G);
  input.SetBindings(bindings);
  EXPECT_EQ(input.bindings().Get(InputAction::Jump).key, KeyCode::Q);

  // The new keys and the old ones go down together. Game code keeps asking for the default keys,
  // so G is read back as E and Q as Space, while G and Q themselves read as up.
  input.QueueKey(KeyCode::G, true);
  input.QueueKey(KeyCode::Space, true);
  input.QueueKey(KeyCode::E, true);
  input.QueueKey(KeyCode::Q, true);
  Step();
  EXPECT_TRUE(input.GetKey(KeyCode::E)) << "G uses";
  EXPECT_TRUE(input.GetKey(KeyCode::Space)) << "Q jumps";
  EXPECT_FALSE(input.GetKey(KeyCode::G));
  EXPECT_FALSE(input.GetKey(KeyCode::Q));
  // E has been physically down since the earlier step, so it would still read as held here if the
  // raw key counted.
  input.QueueKey(KeyCode::G, false);
  Step();
  EXPECT_FALSE(input.GetKey(KeyCode::E)) << "E itself no longer uses";

  // Changing the table while a key is held lets it go rather than leaving it stuck.
  input.SetBindings(InputBindings());
  // This release arrives after the table has changed, when Q no longer stands for Jump, so it
  // cannot be what lets Space go. Space itself was also pressed earlier and never released, and it
  // must still read as up.
  input.QueueKey(KeyCode::Q, false);
  Step();
  EXPECT_FALSE(input.GetKey(KeyCode::Space));
}

TEST(InputBindings, SaveKeepsOnlyChangesAndLoadRestoresThemAndWarnsOnBadEntries) {
  Prefs prefs;
  InputBindings bindings;
  bindings.SetKey(InputAction::Flashlight, KeyCode::L);
  bindings.SetPadButton(InputAction::Use, 3);  // y, taken from reload
  bindings.Save(prefs);
  EXPECT_EQ(prefs.GetString("Binding.Flashlight"), "L");
  EXPECT_EQ(prefs.GetString("PadBinding.Use"), "y");
  // The lost button is written out as "none", because a missing entry means the default and
  // loading would give Reload its button back.
  EXPECT_EQ(prefs.GetString("PadBinding.Reload"), "none");
  EXPECT_FALSE(prefs.HasKey("Binding.Use"));

  // A name no key has: loading must keep the default for Jump, still read the other entries, and
  // name the bad one in the warnings.
  prefs.SetString("Binding.Jump", "hyperspace");
  InputBindings loaded;
  std::string warnings;
  loaded.Load(prefs, &warnings);
  EXPECT_EQ(loaded.Get(InputAction::Flashlight).key, KeyCode::L);
  EXPECT_EQ(loaded.Get(InputAction::Use).padButton, 3);
  EXPECT_EQ(loaded.Get(InputAction::Reload).padButton, kPadNone);
  EXPECT_EQ(loaded.Get(InputAction::Jump).key, KeyCode::Space);
  EXPECT_NE(warnings.find("Binding.Jump"), std::string::npos) << warnings;

  loaded.ResetToDefaults();
  // Saving defaults over earlier changes has to remove their entries, not just skip writing them,
  // or the old bindings would return on the next load.
  loaded.Save(prefs);
  EXPECT_FALSE(prefs.HasKey("Binding.Flashlight"));
  EXPECT_FALSE(prefs.HasKey("PadBinding.Use"));
}

TEST_F(InputTest, MouseStandingInForAFingerNeverTurnsTheView) {
  input.mouseAsTouch = true;
  input.QueueMouseDelta(Vector2(40, 10));
  Step();
  // Exactly 0 is expected although a delta of (40, 10) was queued: in this mode the movement is
  // dropped, not scaled down.
  EXPECT_EQ(input.GetAxis("Mouse X"), 0);
  EXPECT_EQ(input.GetAxis("Mouse Y"), 0);
}

TEST_F(InputTest, FedAxesJoinTheNamedAxisInTheNextFrameOnly) {
  input.QueueKey(KeyCode::D, true);
  input.FeedAxis("Horizontal", -0.7f);
  // The fed value waits for the next step, so the axis still reads 0 here.
  EXPECT_EQ(input.GetAxis("Horizontal"), 0);
  Step(0.01f);
  // D pulls towards +1 but has moved only a little after 0.01 s. The stronger value wins outright
  // and the two are not added, hence exactly -0.7. A step later the feed has lapsed and the key's
  // positive value shows.
  EXPECT_FLOAT_EQ(input.GetAxis("Horizontal"), -0.7f) << "stronger than the key's first step";
  Step(0.01f);
  EXPECT_GT(input.GetAxis("Horizontal"), 0);
}

TEST(ScriptedGamepad, ButtonsByNameAndBadNamesSkipped) {
  ScriptedInput script;
  std::vector<std::string> warnings;
  script.onWarning = [&](std::string message) { warnings.push_back(std::move(message)); };
  std::string error;
  ASSERT_TRUE(script.Load(json::parse(R"([
    {"frame": 0, "joystickButton": "start", "down": true},
    {"frame": 0, "joystickButton": "DPUP", "down": true},
    {"frame": 0, "joystickButton": "turbo", "down": true},
    {"frame": 0, "joystickButton": "a"}
  ])"),
                          error));
  // The two warnings come from the unknown name "turbo" and from the last entry, which has no
  // "down". "DPUP" in capitals is accepted and shows up below as button 11.
  EXPECT_EQ(warnings.size(), 2u);
  Input input;
  script.ApplyFrame(0, input);
  // ApplyFrame only queues the entries for frame 0; they become readable once this begins the
  // frame.
  input.BeginFrame(0.1f, 0.1);
  EXPECT_TRUE(input.GetPadButtonDown(6));
  EXPECT_TRUE(input.GetKeyDown(KeyCode::Escape)) << "start pauses";
  EXPECT_TRUE(input.GetPadButton(11));

  InputRecorder recorder;
  recorder.CaptureFrame(0, 0.1f, input);
  EXPECT_NE(recorder.entries().dump().find("\"joystickButton\":\"start\""), std::string::npos);
}

}  // namespace

namespace {

// The pad layout the README and --help promise, and how the pages show it.
TEST(InputBindings, DefaultPadLayoutAndItsLabels) {
  const InputBindings b;
  // Each row gives an action, the name of its default pad button and the label shown to players.
  // MoveForward has no pad button, so its name is empty and its label is a dash.
  const std::tuple<InputAction, const char*, const char*> table[] = {
      {InputAction::Jump, "a", "A"},
      {InputAction::Use, "x", "X"},
      {InputAction::Reload, "y", "Y"},
      {InputAction::Flashlight, "leftshoulder", "LB"},
      {InputAction::Pause, "start", "Start"},
      {InputAction::FireLeft, "lefttrigger", "LT"},
      {InputAction::FireRight, "righttrigger", "RT"},
      {InputAction::Tool1, "dpleft", "D-pad left"},
      {InputAction::Tool2, "dpup", "D-pad up"},
      {InputAction::Tool3, "dpright", "D-pad right"},
      {InputAction::NextTool, "dpdown", "D-pad down"},
      {InputAction::MoveForward, "", "-"},
  };
  for (const auto& [action, sdl, label] : table) {
    EXPECT_EQ(InputBindings::PadName(b.Get(action).padButton), sdl) << InputBindings::ActionName(action);
    EXPECT_EQ(InputBindings::PadLabel(b.Get(action).padButton), label) << InputBindings::ActionName(action);
  }
  EXPECT_EQ(InputBindings::KeyLabel(b.Get(InputAction::Tool2).key), "2");
  EXPECT_EQ(InputBindings::KeyLabel(b.Get(InputAction::FireLeft).key), "Left mouse");
  // An unbound key is shown with the same dash as an unbound pad button.
  EXPECT_EQ(InputBindings::KeyLabel(KeyCode::None), "-");
}

}  // namespace
