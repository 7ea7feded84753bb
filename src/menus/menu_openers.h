#pragma once
// Openers: show and hide one MenuWindow without a MenuManager. Each hides
// its window when the scene starts and flips it open or closed on its
// trigger — a key (OpenByButton, Escape by default), a tap on a 2D collider
// (OpenByRaycastedSprite) or a tap on a 3D object (OpenByRaycastedTrigger) —
// and, with pauseGame, pauses the game (time scale 0) while it has the
// window open and resumes it when it closes it.
//
// While a window it opened is up, the opener also frees the mouse cursor so
// the player can point at the menu, and hands the cursor back as it was once
// the window is closed and the game runs again (however it was closed: by
// the opener or by the window's own Resume button).

#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/input/input.h"
#include "platform/input/keycode.h"
#include "platform/math/vector2.h"

class Collider2D;
class GameObject;
class MenuWindow;
class Registry;

class MenuOpener : public Behaviour {
 public:
  Ref<MenuWindow> MenuObject;  // unset: the window on this object
  bool pauseGame = true;

  void Start() override;
  void OpenCloseMenu();

 protected:
  MenuOpener() = default;
  // The text logged when there is no window to open (the two wordings differ).
  virtual const char* MissingWindowText() const;
  // Called at the top of each Update: gives the cursor back once the
  // window this opener showed is gone and the game runs.
  void WatchWindow();
  // Whether the primary pointer (mouse button 0 or the first finger) went
  // down this frame, and where the pointer is, in pixels from the bottom left.
  bool PointerWentDown() const;
  Vector2 PointerPosition() const;

 private:
  bool cursorTaken_ = false;
  CursorLockMode savedLock_ = CursorLockMode::None;
  bool savedVisible_ = true;
};

// Inside a window its window leads to (the options of the pause window), the key
// goes back one window instead: that window closes and this one opens again. The
// pad's B does the same while a window is up.
class OpenByButton : public MenuOpener {
 public:
  KeyCode buttonCode = KeyCode::Escape;
  std::vector<Ref<MenuWindow>> subWindows;

  void Update() override;

 protected:
  const char* MissingWindowText() const override;
};

class OpenByRaycastedSprite : public MenuOpener {
 public:
  Ref<Collider2D> triggerObject;  // the sprite's collider

  void Update() override;
  void RaycastSprite();
};

class OpenByRaycastedTrigger : public MenuOpener {
 public:
  Ref<GameObject> TriggerObject;  // the object to tap; its children's colliders do not count

  void Update() override;
  void RaycastTrigger();
};

void RegisterMenuOpeners(Registry& r);
