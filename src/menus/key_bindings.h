#pragma once
// The controls pages of the options menu, written from the controls table the
// game plays by, so they never tell a key the game does not use.
//   KeyBindingRow  one action's key (or gamepad button) on the key-bindings page:
//                  shows it, and after Listen the next key or button the player
//                  presses becomes it (Escape gives up), saved in prefs at once.
//                  ResetAll puts every action back to its default.
//   HapticsRow     the vibration on/off switch of the same page.
//   ControlsList   the controls page: one line per entry of lines, each listing
//                  the keys, pad buttons and touch controls of a few actions.

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"

class Registry;
class Text;

class KeyBindingRow : public Behaviour {
 public:
  std::string action;    // an action's name: "Use", "FireLeft", "MoveForward", ...; empty: a reset button
  bool gamepad = false;  // the pad's button rather than the key
  Ref<Text> label;       // unset: the Text on this object

  void Update() override;
  void Listen();
  void ResetAll();
  bool isListening() const { return listening; }

 private:
  friend void RegisterKeyBindings(Registry& r);
  bool listening = false;
  int listenFrame = -1;  // the click that started listening is not the new key

  Text* Label() const;
  void Save();
};

// The vibration switch: shows whether rumbles are on and flips them on a click.
class HapticsRow : public Behaviour {
 public:
  Ref<Text> label;  // unset: the Text on this object

  void Update() override;
  void Toggle();
};

// One way of looking's speed and invert on the controls page ("Mouse", "Touch" or
// "Gamepad"), each kept apart in prefs; Slower and Faster step the speed by a tenth.
class LookSettingRow : public Behaviour {
 public:
  std::string device = "Mouse";
  Ref<Text> label;  // unset: the Text on this object

  void Update() override;
  void Slower();
  void Faster();
  void Invert();

 private:
  void Step(float by);
};

class ControlsList : public Behaviour {
 public:
  std::vector<Ref<Text>> lines;

  void Update() override;
};

void RegisterKeyBindings(Registry& r);
