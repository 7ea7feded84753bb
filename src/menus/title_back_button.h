#pragma once
// The phone's back button on the title (Escape and the pad's Start are the
// same press; the pad's B too). It goes back one window: from the quit
// question to the main list (as No), from a window above the list (extras,
// options) through that window's own Back button, and on the main list it
// asks to quit, as the list's Quit button does. While the question is up, a
// pad player moves a focus between Yes and No with the d-pad or the left
// stick and presses the focused one with A; No has the focus first.
//
// The scene gives the menu, the question window with its Yes and No buttons,
// the main list's Quit button and the Back button of every window above the list.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"

class Button;
class MainMenuNew;
class Registry;

class TitleBackButton : public Behaviour {
 public:
  Ref<MainMenuNew> menu;
  Ref<GameObject> exitMenu;  // the quit question
  Ref<Button> yesButton;
  Ref<Button> noButton;
  Ref<Button> quitButton;                      // the main list's
  std::vector<Ref<Button>> windowBackButtons;  // the one shown is pressed

  void Update() override;

 private:
  friend void RegisterTitleBackButton(Registry& r);
  void Focus(Button* button);
  void PadOnQuestion();
  Ref<Button> focused_;
  int stickSide_ = 0;  // -1 or 1 while the stick is held to a side
};

void RegisterTitleBackButton(Registry& r);
