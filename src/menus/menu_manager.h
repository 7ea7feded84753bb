#pragma once
// Runs an ordered list of MenuWindows as one menu: opens the window at
// activeWindow when it starts or is enabled, and performs the requests the
// windows' buttons leave (close, next, previous, go to a window by index,
// close the whole menu), one request per frame, earliest window first.
// It also scales every window and element for the screen: sizes were
// authored for defaultScreenSize.

#include <vector>

#include "menus/menu_layout.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/math/vector2.h"

class MenuWindow;
class Registry;

class MenuManager : public Behaviour {
 public:
  std::vector<Ref<MenuWindow>> windows;  // order gives next, previous and the indices of requests
  int activeWindow = 0;                  // -1 opens none
  bool autoIndex = false;
  Vector2 defaultScreenSize = Vector2(800, 480);

  void OnEnable() override;
  void Start() override;
  void Update() override;
  void OnDisable() override;

  void SetAction(Action action) { actionToPerform = action; }
  Action GetAction() const { return actionToPerform; }
  Vector2 GetScreenSizeMultiplier() const { return screenSizeMultiplier; }
  int GetLastActive() const { return lastActive; }

 private:
  friend void RegisterMenuManager(Registry& r);
  MenuWindow* WindowAt(int i) const;
  void Perform(Action action);
  void Open(int i);  // nothing when there is no such window

  Vector2 screenSizeMultiplier;
  Action actionToPerform = Action::none;
  int lastActive = -1;
};

void RegisterMenuManager(Registry& r);
