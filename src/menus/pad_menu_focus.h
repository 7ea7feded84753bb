#pragma once
// Lets a gamepad drive a menu made of interface buttons (the title's lists).
// While the pad is the device in use, an outline marks the focused button;
// the d-pad walks the focus through the buttons shown, in reading order (top
// to bottom, then left to right), A presses the focused one and B presses the
// first shown of backButtons (the list's Back, the quit question's No). The
// focus starts on the first button shown (A at once presses it) and starts
// there again whenever the list shown changes.
//
// Sits on any object of the menu's scene; root is the tree whose buttons it
// walks (unset: its own object's). While one of modals is shown (a question
// over the list), only its buttons are walked.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"

class Button;
class Registry;
struct Rect;

class PadMenuFocus : public Behaviour {
 public:
  Ref<GameObject> root;
  std::vector<Ref<Button>> backButtons;
  std::vector<Ref<GameObject>> modals;

  void Update() override;
  void OnGUI() override;

  // The buttons the pad can reach now, in the order it walks them.
  std::vector<Button*> Shown() const;
  Button* Focused() const { return focused.Get(); }

 private:
  friend void RegisterPadMenuFocus(Registry& r);
  Ref<Button> focused;
};

void RegisterPadMenuFocus(Registry& r);
