#pragma once

// The player's controls: one table of actions, each with the game key the
// behaviours read (E to use, Mouse0 for the left hand, ...), the key the player
// presses for it and the gamepad button that does the same. Input routes every
// physical key and pad button through this table, so a key the player moved
// elsewhere reaches the game as the action's game key and the old key goes quiet;
// the behaviours keep reading their fixed keys.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "platform/input/keycode.h"

class Prefs;

enum class InputAction {
  MoveForward,
  MoveBack,
  MoveLeft,
  MoveRight,
  Jump,
  Run,
  Crouch,
  FireLeft,
  FireRight,
  Use,
  Reload,
  Flashlight,
  Tool1,
  Tool2,
  Tool3,
  NextTool,
  Pause,
};
inline constexpr int kInputActionCount = static_cast<int>(InputAction::Pause) + 1;

// Pad "buttons" past SDL's: the triggers, pressed past half their travel.
inline constexpr int kPadLeftTrigger = 100;
inline constexpr int kPadRightTrigger = 101;
inline constexpr int kPadNone = -1;

struct ActionBinding {
  KeyCode gameKey = KeyCode::None;  // what the behaviours read; fixed
  KeyCode key = KeyCode::None;      // what the player presses; None: unbound
  int padButton = kPadNone;         // SDL button number, a trigger, or kPadNone
};

class InputBindings {
 public:
  InputBindings();

  static const char* ActionName(InputAction action);   // "Use", "FireLeft"
  static const char* ActionLabel(InputAction action);  // "Use", "Left hand" for menus
  static std::optional<InputAction> ActionFromName(std::string_view name);
  // SDL's names, plus "lefttrigger" and "righttrigger"; "" for kPadNone.
  static std::string PadName(int padButton);
  static std::optional<int> PadFromName(std::string_view name);
  // As a player reads it: "A", "LT", "D-pad up"; "-" for kPadNone.
  static std::string PadLabel(int padButton);
  static std::string KeyLabel(KeyCode key);  // "E", "Left mouse", "-" for None

  const ActionBinding& Get(InputAction action) const { return table_[static_cast<int>(action)]; }
  // Binding a key or button takes it away from any other action that had it.
  void SetKey(InputAction action, KeyCode key);
  void SetPadButton(InputAction action, int padButton);
  void ResetToDefaults();

  // "Binding.<Action>" and "PadBinding.<Action>" hold what differs from the defaults;
  // unknown or broken entries are ignored (the default stays) and reported through warn.
  void Load(const Prefs& prefs, std::string* warnings = nullptr);
  void Save(Prefs& prefs) const;

  // For a physical key: the game keys it stands for. A key bound to nothing and
  // no action's game key passes through as itself; an action's game key that the
  // player moved to another key is silent (empty).
  int Route(KeyCode key, std::array<KeyCode, kInputActionCount>& out) const;
  int RoutePad(int padButton, std::array<KeyCode, kInputActionCount>& out) const;

 private:
  std::array<ActionBinding, kInputActionCount> table_;
};
