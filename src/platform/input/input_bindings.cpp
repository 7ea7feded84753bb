/*
 * Turns physical keys and pad buttons into the fixed game keys of the actions, and keeps the
 * player's choices in Prefs. The constant kActions supplies names, labels and defaults, while
 * table_ holds the live bindings in the same row order. Load resets table_ and then applies saved
 * entries through SetKey and SetPadButton, so loaded bindings obey the same one-owner rule as
 * edits made at run time. Route and RoutePad only read the result.
 */
#include "platform/input/input_bindings.h"

#include <algorithm>
#include <cctype>

#include "platform/prefs/prefs.h"

namespace {

// Row i describes the InputAction with value i, so rows must stay in enum order; a swapped pair
// would give two actions each other's names and defaults.
struct ActionInfo {
  // Also the tail of the pref names, so renaming an action makes Load miss the player's saved
  // entry for it.
  const char* name;
  const char* label;
  KeyCode gameKey;
  int pad;
};

// Defaults: the game keys themselves, and a pad laid out as players expect it.
constexpr ActionInfo kActions[kInputActionCount] = {
    {"MoveForward", "Walk forward", KeyCode::W, kPadNone},
    {"MoveBack", "Walk back", KeyCode::S, kPadNone},
    {"MoveLeft", "Step left", KeyCode::A, kPadNone},
    {"MoveRight", "Step right", KeyCode::D, kPadNone},
    {"Jump", "Jump", KeyCode::Space, 0},            // a
    {"Run", "Run", KeyCode::LeftShift, 7},          // leftstick
    {"Crouch", "Crouch", KeyCode::LeftControl, 8},  // rightstick; b stays "back"
    {"FireLeft", "Left hand", KeyCode::Mouse0, kPadLeftTrigger},
    {"FireRight", "Right hand", KeyCode::Mouse1, kPadRightTrigger},
    {"Use", "Use", KeyCode::E, 2},                // x
    {"Reload", "Reload", KeyCode::R, 3},          // y
    {"Flashlight", "Flashlight", KeyCode::F, 9},  // leftshoulder
    {"Tool1", "Tool 1", KeyCode::Alpha1, 13},     // dpleft
    {"Tool2", "Tool 2", KeyCode::Alpha2, 11},     // dpup
    {"Tool3", "Tool 3", KeyCode::Alpha3, 14},     // dpright
    {"NextTool", "Watch", KeyCode::Tab, 12},      // dpdown
    {"Pause", "Pause", KeyCode::Escape, 6},       // start
};

std::string Lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower;
}

}  // namespace

InputBindings::InputBindings() { ResetToDefaults(); }

const char* InputBindings::ActionName(InputAction action) { return kActions[static_cast<int>(action)].name; }
const char* InputBindings::ActionLabel(InputAction action) { return kActions[static_cast<int>(action)].label; }

std::optional<InputAction> InputBindings::ActionFromName(std::string_view name) {
  for (int i = 0; i < kInputActionCount; ++i)
    if (name == kActions[i].name) return static_cast<InputAction>(i);
  return std::nullopt;
}

// The triggers are tested first because GamepadButtonName knows only SDL's numbers and would
// return an empty string for 100 and 101.
std::string InputBindings::PadName(int padButton) {
  if (padButton == kPadLeftTrigger) return "lefttrigger";
  if (padButton == kPadRightTrigger) return "righttrigger";
  return GamepadButtonName(padButton);
}

// "none" yields kPadNone in a filled optional, which Load takes as an unbind; an empty optional
// means an unknown name.
std::optional<int> InputBindings::PadFromName(std::string_view name) {
  const std::string lower = Lower(name);
  if (lower == "lefttrigger") return kPadLeftTrigger;
  if (lower == "righttrigger") return kPadRightTrigger;
  if (lower == "none") return kPadNone;
  return GamepadButtonFromName(lower);
}

std::string InputBindings::PadLabel(int padButton) {
  static const std::pair<const char*, const char*> kLabels[] = {
      {"a", "A"},
      {"b", "B"},
      {"x", "X"},
      {"y", "Y"},
      {"back", "Back"},
      {"guide", "Guide"},
      {"start", "Start"},
      {"leftstick", "L3"},
      {"rightstick", "R3"},
      {"leftshoulder", "LB"},
      {"rightshoulder", "RB"},
      {"dpup", "D-pad up"},
      {"dpdown", "D-pad down"},
      {"dpleft", "D-pad left"},
      {"dpright", "D-pad right"},
      {"lefttrigger", "LT"},
      {"righttrigger", "RT"},
  };
  if (padButton == kPadNone) return "-";
  const std::string name = PadName(padButton);
  for (const auto& [sdl, label] : kLabels)
    if (name == sdl) return label;
  // Buttons without a row above, such as paddle1, show their SDL name.
  return name;
}

std::string InputBindings::KeyLabel(KeyCode key) {
  switch (key) {
    case KeyCode::None:
      return "-";
    case KeyCode::Mouse0:
      return "Left mouse";
    case KeyCode::Mouse1:
      return "Right mouse";
    case KeyCode::Mouse2:
      return "Middle mouse";
    default:
      break;
  }
  std::string name = KeyCodeName(key);
  // "Alpha1" is six characters long and shows as "1".
  if (name.size() == 6 && name.rfind("Alpha", 0) == 0) return name.substr(5);
  return name;
}

// A key belongs to at most one action, so taking R for Use leaves Reload unbound rather than
// swapping the two. The loop also clears this action's own row, which is why the assignment comes
// last.
void InputBindings::SetKey(InputAction action, KeyCode key) {
  if (key != KeyCode::None)
    for (ActionBinding& other : table_)
      if (other.key == key) other.key = KeyCode::None;
  table_[static_cast<int>(action)].key = key;
}

void InputBindings::SetPadButton(InputAction action, int padButton) {
  if (padButton != kPadNone)
    for (ActionBinding& other : table_)
      if (other.padButton == padButton) other.padButton = kPadNone;
  table_[static_cast<int>(action)].padButton = padButton;
}

void InputBindings::ResetToDefaults() {
  for (int i = 0; i < kInputActionCount; ++i) table_[i] = {kActions[i].gameKey, kActions[i].gameKey, kActions[i].pad};
}

// Starting from the defaults lets a missing pref mean the default. Entries apply in action order,
// so if two saved actions name the same key, the later one ends up with it.
void InputBindings::Load(const Prefs& prefs, std::string* warnings) {
  ResetToDefaults();
  auto warn = [&](const std::string& text) {
    if (warnings) *warnings += (warnings->empty() ? "" : "\n") + text;
  };
  for (int i = 0; i < kInputActionCount; ++i) {
    const auto action = static_cast<InputAction>(i);
    const std::string keyPref = std::string("Binding.") + kActions[i].name;
    if (prefs.HasKey(keyPref)) {
      const std::string name = prefs.GetString(keyPref);
      // Tested apart from the lookup, because the next branch treats KeyCode::None as a bad name.
      if (Lower(name) == "none")
        SetKey(action, KeyCode::None);
      else if (auto key = KeyCodeFromName(name); key && *key != KeyCode::None)
        SetKey(action, *key);
      else
        warn("controls: " + keyPref + " names no key (\"" + name + "\"); keeping " + KeyCodeName(Get(action).key));
    }
    const std::string padPref = std::string("PadBinding.") + kActions[i].name;
    if (prefs.HasKey(padPref)) {
      const std::string name = prefs.GetString(padPref);
      if (auto pad = PadFromName(name))
        SetPadButton(action, *pad);
      else
        warn("controls: " + padPref + " names no gamepad button (\"" + name + "\"); keeping the default");
    }
  }
}

void InputBindings::Save(Prefs& prefs) const {
  for (int i = 0; i < kInputActionCount; ++i) {
    const std::string keyPref = std::string("Binding.") + kActions[i].name;
    const std::string padPref = std::string("PadBinding.") + kActions[i].name;
    if (table_[i].key == kActions[i].gameKey)
      prefs.DeleteKey(keyPref);
    else
      prefs.SetString(keyPref, table_[i].key == KeyCode::None ? "None" : KeyCodeName(table_[i].key));
    // An unbound pad button is spelled out as "none" because PadName gives an empty string for it,
    // which PadFromName would reject.
    if (table_[i].padButton == kActions[i].pad)
      prefs.DeleteKey(padPref);
    else
      prefs.SetString(padPref, table_[i].padButton == kPadNone ? "none" : PadName(table_[i].padButton));
  }
}

// Writes matches to the front of out and returns their number; entries past that are left
// untouched. With Use moved to G, G gives E, E gives nothing and H gives itself.
int InputBindings::Route(KeyCode key, std::array<KeyCode, kInputActionCount>& out) const {
  int count = 0;
  bool isGameKey = false;
  for (const ActionBinding& binding : table_) {
    if (binding.key == key) out[count++] = binding.gameKey;
    if (binding.gameKey == key) isGameKey = true;
  }
  if (count == 0 && !isGameKey) out[count++] = key;
  return count;
}

// Unlike Route there is no pass-through: a button no action holds, such as b by default, returns
// 0.
int InputBindings::RoutePad(int padButton, std::array<KeyCode, kInputActionCount>& out) const {
  int count = 0;
  for (const ActionBinding& binding : table_)
    if (binding.padButton == padButton) out[count++] = binding.gameKey;
  return count;
}
