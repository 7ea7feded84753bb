/*
 * Runs the rows of a settings screen that change controls, vibration and look speed, and the list
 * that shows the current controls. The rows keep no copy of a setting: each Update rebuilds the
 * caption from the live bindings or preferences, so a change made elsewhere shows up too. Changes
 * are written to the preferences and saved at once. Rebinding spans several frames: Listen arms a
 * row, and a later Update catches the key or button.
 */
#include "menus/key_bindings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/prefs/prefs.h"
#include "platform/reflect/registration.h"
#include "platform/ui/graphic.h"
#include "player/haptics.h"
#include "player/look_settings.h"

// An assigned label wins; otherwise the row writes to the Text on its own object, which may be
// absent.
Text* KeyBindingRow::Label() const { return label.Get() ? label.Get() : GetComponent<Text>(); }

void KeyBindingRow::Update() {
  if (action.empty()) return;  // a row that only resets keeps its own caption
  Text* text = Label();
  auto known = InputBindings::ActionFromName(action);
  if (!known) {
    if (text) text->text = "?";
    return;
  }
  Input& in = input();
  // Waits for a later frame so that the press which called Listen is not taken as the new binding:
  // armed in frame 100, the row first listens in frame 101.
  if (listening && time().frameCount > listenFrame) {
    InputBindings bindings = in.bindings();
    // Tested before the captures and for both kinds of row, so neither Escape nor pad button 1 can
    // be assigned through a row.
    if (in.physicalKeyDown() == KeyCode::Escape || in.physicalPadDown() == 1) {
      listening = false;  // Escape or B: keep what it was
    } else if (!gamepad && in.physicalKeyDown() != KeyCode::None) {
      // Changes a local copy; the input system sees it only through SetBindings below. A keyboard
      // row ignores other pad buttons, and a gamepad row ignores other keys.
      bindings.SetKey(*known, in.physicalKeyDown());
      listening = false;
    } else if (gamepad && in.physicalPadDown() != kPadNone) {
      bindings.SetPadButton(*known, in.physicalPadDown());
      listening = false;
    }
    // Cancelling passes through here too and stores the bindings unchanged.
    if (!listening) {
      in.SetBindings(bindings);
      Save();
    }
  }
  // Checked only after the capture, so a row without a Text can still rebind.
  if (!text) return;
  // Read after SetBindings, so the new key shows in the same frame.
  const ActionBinding& binding = in.bindings().Get(*known);
  text->text = listening ? "Press a key..."
               : gamepad ? InputBindings::PadLabel(binding.padButton)
                         : InputBindings::KeyLabel(binding.key);
}

void KeyBindingRow::Listen() {
  if (!InputBindings::ActionFromName(action)) {
    log().Warning("KeyBindingRow on " + Path() + ": no action named \"" + action + "\"");
    return;
  }
  listening = true;
  listenFrame = time().frameCount;
}

void KeyBindingRow::ResetAll() {
  InputBindings bindings = input().bindings();
  bindings.ResetToDefaults();
  input().SetBindings(bindings);
  // Stops this row's own wait, so the next key press does not overwrite a default just restored.
  listening = false;
  Save();
}

void KeyBindingRow::Save() {
  input().bindings().Save(prefs());
  // A new binding is a choice the player made: it must outlive a crash or a kill.
  prefs().Save();
}

void HapticsRow::Update() {
  Text* text = label.Get() ? label.Get() : GetComponent<Text>();
  if (text) text->text = std::string("Vibration: ") + (HapticsOn(*this) ? "on" : "off");
}

void HapticsRow::Toggle() {
  // The preference is written first, so the HapticsOn test below sees the new state and the buzz
  // comes only when switching on.
  prefs().SetInt(kHapticsPref, HapticsOn(*this) ? 0 : 1);
  prefs().Save();
  if (HapticsOn(*this)) Buzz(*this, 0.5f, 0.2f);  // so the player feels what was switched on
}

namespace {
LookDevice DeviceNamed(const std::string& name) {
  // Any other name, including an empty one, means the mouse.
  return name == "Touch" ? LookDevice::Touch : name == "Gamepad" ? LookDevice::Gamepad : LookDevice::Mouse;
}
}  // namespace

void LookSettingRow::Update() {
  Text* text = label.Get() ? label.Get() : GetComponent<Text>();
  if (!text) return;
  const LookDevice d = DeviceNamed(device);
  char speed[16];
  std::snprintf(speed, sizeof speed, "%.1f", LookScale(prefs(), d));
  text->text = device + " look: speed " + speed + (LookInverted(prefs(), d) ? ", inverted" : "");
}

void LookSettingRow::Step(float by) {
  const LookDevice d = DeviceNamed(device);
  // Rounding to tenths keeps repeated steps from gathering float error and matches the one decimal
  // shown. The clamp then holds the range: from 2.0, Faster gives 2.1 and stores 2.0; from 0.1,
  // Slower stores 0.1.
  const float next = std::round((LookScale(prefs(), d) + by) * 10) / 10;
  prefs().SetFloat(LookSensKey(d), std::clamp(next, 0.1f, 2.0f));
  prefs().Save();
}

void LookSettingRow::Slower() { Step(-0.1f); }
void LookSettingRow::Faster() { Step(0.1f); }

void LookSettingRow::Invert() {
  const LookDevice d = DeviceNamed(device);
  // The stored value is a sign: -1 when turning inversion on, 1 when turning it off.
  prefs().SetInt(LookInvertedKey(d), LookInverted(prefs(), d) ? 1 : -1);
  prefs().Save();
}

void ControlsList::Update() {
  const InputBindings& b = input().bindings();
  auto key = [&](InputAction a) { return InputBindings::KeyLabel(b.Get(a).key); };
  auto pad = [&](InputAction a) { return InputBindings::PadLabel(b.Get(a).padButton); };
  auto both = [&](const char* what, InputAction a) { return std::string(what) + ": " + key(a) + " / " + pad(a); };
  using A = InputAction;
  const std::vector<std::string> text = {
      "Move: " + key(A::MoveForward) + " " + key(A::MoveLeft) + " " + key(A::MoveBack) + " " + key(A::MoveRight) +
          ", left stick, or a thumb on the left half",
      "Look: mouse, right stick, or drag on the right half",
      both("Left hand", A::FireLeft) + "   " + both("Right hand", A::FireRight),
      both("Jump", A::Jump) + "   " + both("Run", A::Run) + "   " + both("Crouch", A::Crouch),
      both("Use", A::Use) + "   " + both("Reload", A::Reload) + "   " + both("Flashlight", A::Flashlight),
      "Tools: " + key(A::Tool1) + " " + key(A::Tool2) + " " + key(A::Tool3) + " / d-pad   " + both("Pause", A::Pause),
  };
  // The scene decides how many lines there are: surplus ones are blanked, and with fewer than the
  // six texts the last texts are not shown. Unassigned lines are skipped.
  for (size_t i = 0; i < lines.size(); ++i)
    if (Text* line = lines[i].Get()) line->text = i < text.size() ? text[i] : "";
}

void RegisterKeyBindings(Registry& r) {
  // The Op names are the strings by which these methods are reached from outside, so renaming one
  // affects whatever refers to it.
  r.Class<KeyBindingRow, Behaviour>("KeyBindingRow")
      .Field("action", &KeyBindingRow::action)
      .Field("gamepad", &KeyBindingRow::gamepad)
      .Field("label", &KeyBindingRow::label)
      .RunTime("listening", &KeyBindingRow::listening)
      .Op("Listen", &KeyBindingRow::Listen)
      .Op("ResetAll", &KeyBindingRow::ResetAll);
  r.Class<HapticsRow, Behaviour>("HapticsRow").Field("label", &HapticsRow::label).Op("Toggle", &HapticsRow::Toggle);
  r.Class<LookSettingRow, Behaviour>("LookSettingRow")
      .Field("device", &LookSettingRow::device)
      .Field("label", &LookSettingRow::label)
      .Op("Slower", &LookSettingRow::Slower)
      .Op("Faster", &LookSettingRow::Faster)
      .Op("Invert", &LookSettingRow::Invert);
  r.Class<ControlsList, Behaviour>("ControlsList").Field("lines", &ControlsList::lines);
}
