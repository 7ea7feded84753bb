/*
 * Prepares a list of windows for the screen and then carries out their requests. A window hands
 * its request over during its own update; the manager finds the window that asked, clears the
 * request there, remembers that window in lastActive and opens or closes windows relative to it.
 * activeWindow follows each successful opening, so disabling and enabling the manager hides and
 * shows the window opened last. The setup must run once, because it scales window sizes in place.
 */
#include "menus/menu_manager.h"

#include "menus/menu_window.h"
#include "platform/ads/ad_hold.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/gui/gui_system.h"
#include "platform/reflect/registration.h"

// Gives null for an index outside the list as well as for an unset entry, so callers may pass -1
// or one past the end without checking.
MenuWindow* MenuManager::WindowAt(int i) const {
  if (i < 0 || i >= static_cast<int>(windows.size())) return nullptr;
  return windows[i].Get();
}

// Leaves other windows as they are; a missing target also leaves activeWindow unchanged.
void MenuManager::Open(int i) {
  MenuWindow* w = WindowAt(i);
  if (!w) return;
  w->SetEnabled(true);
  activeWindow = i;
}

void MenuManager::OnEnable() {
  if (MenuWindow* w = WindowAt(activeWindow)) w->SetEnabled(true);
}

void MenuManager::OnDisable() {
  if (MenuWindow* w = WindowAt(activeWindow)) w->SetEnabled(false);
}

void MenuManager::Start() {
  // A scene that starts under a full-screen ad stays paused until the ad closes.
  if (!AdHoldOf(world()).fullscreenAdShowing()) time().timeScale = 1;
  const Vector2 screen = ScreenSize(world());
  if (defaultScreenSize.x > 0 && defaultScreenSize.y > 0) {
    // A 1600x960 screen with the default 800x480 reference gives (2, 2). The axes scale
    // separately, so proportions can change.
    screenSizeMultiplier = Vector2(screen.x / defaultScreenSize.x, screen.y / defaultScreenSize.y);
  } else {
    // A zero reference size would scale everything to infinity; authored sizes stay.
    log().Warning("MenuManager on " + Path() + ": defaultScreenSize must be positive; windows keep their sizes");
    screenSizeMultiplier = Vector2::zero;
  }
  if (windows.empty()) return;
  for (size_t i = 0; i < windows.size(); ++i) {
    MenuWindow* w = windows[i].Get();
    if (!w) continue;
    w->SetParent(this);
    // Closed here so that the enabling after the loop is a real opening, which aligns the window
    // by its scaled size.
    w->SetEnabled(false);
    w->SetIndex(static_cast<int>(i));
    w->SetScreenSizeMultiplier(screenSizeMultiplier);
  }
  if (MenuWindow* w = WindowAt(activeWindow)) w->SetEnabled(true);
}

void MenuManager::Update() {
  if (actionToPerform == Action::none) return;
  // The first window in the list with a request wins, and its request replaces the one handed
  // over. Later windows keep theirs and send them again when they next update. If no window holds
  // one, the action set on the manager is performed for lastActive.
  for (const Ref<MenuWindow>& ref : windows) {
    MenuWindow* w = ref.Get();
    if (!w || w->GetAction() == Action::none) continue;
    actionToPerform = w->GetAction();
    // This overload leaves the window's parameter alone, which Perform still needs to find the
    // target of a go-to.
    w->SetAction(Action::none);
    lastActive = w->GetIndex();
    break;
  }
  Perform(actionToPerform);
  actionToPerform = Action::none;
}

void MenuManager::Perform(Action action) {
  // Handled before the lookup below because it needs no requesting window.
  if (action == Action::close_MenuManager) {
    for (const Ref<MenuWindow>& ref : windows)
      if (MenuWindow* w = ref.Get()) w->SetEnabled(false);
    SetEnabled(false);
    return;
  }
  MenuWindow* current = WindowAt(lastActive);
  if (!current) return;  // nothing has asked yet, or the window is gone
  // The target of a go-to is read before the window closes.
  const int target = TruncateToIndex(current->GetActionParameter());
  switch (action) {
    case Action::close:
      current->SetEnabled(false);
      break;
    case Action::close_GoToNextWindow:
      // Closing comes first, so a go-to aimed at the same window reopens it and restarts its
      // entry. From the last of three windows, index 2, next asks for 3: the window closes and
      // nothing opens.
      current->SetEnabled(false);
      Open(lastActive + 1);
      break;
    case Action::GoToNextWindow:
      Open(lastActive + 1);
      break;
    case Action::close_GoToPreviousWindow:
      current->SetEnabled(false);
      Open(lastActive - 1);
      break;
    case Action::GoToPreviousWindow:
      Open(lastActive - 1);
      break;
    case Action::GoToWindow:
      Open(target);
      break;
    case Action::close_GoToWindow:
      current->SetEnabled(false);
      Open(target);
      break;
    default:
      break;
  }
}

void RegisterMenuManager(Registry& r) {
  r.Class<MenuManager, Behaviour>("MenuManager")
      .Field("windows", &MenuManager::windows)
      .Field("activeWindow", &MenuManager::activeWindow)
      .Field("autoIndex", &MenuManager::autoIndex)
      .Field("defaultScreenSize", &MenuManager::defaultScreenSize)
      .RunTime("screenSizeMultiplier", &MenuManager::screenSizeMultiplier)
      .RunTime("actionToPerform", &MenuManager::actionToPerform)
      .RunTime("lastActive", &MenuManager::lastActive)
      .Op("SetAction", &MenuManager::SetAction);
}
