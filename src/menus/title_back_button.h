#pragma once
// The phone's back button on the title (Escape and the pad's Start are the
// same press). It goes back one window: from the quit question to the main
// list (as No), from a window above the list (extras, options) through that
// window's own Back button, and on the main list it asks to quit, as the
// list's Quit button does. The pad's B and its focus on the question's Yes
// and No are PadMenuFocus's.
//
// The scene gives the menu, the question window with its No button, the main
// list's Quit button and the Back button of every window above the list.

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
  Ref<Button> noButton;
  Ref<Button> quitButton;                      // the main list's
  std::vector<Ref<Button>> windowBackButtons;  // the one shown is pressed

  void Update() override;
};

void RegisterTitleBackButton(Registry& r);
