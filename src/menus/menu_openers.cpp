/*
 * Toggles a single window from a key or from a tap that hits a chosen collider or object. Each
 * frame an opener first checks whether the borrowed cursor can be given back, then looks at its
 * trigger, and a match ends in the shared toggle, which sets the time scale and takes the cursor.
 * The key version can also step back from a sub window to the main one without going through that
 * toggle. The saved cursor state is valid only while cursorTaken_ is set.
 */
#include "menus/menu_openers.h"

#include "menus/menu_window.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/input/keycode.h"
#include "platform/input/keycode_codec.h"
#include "platform/physics/collision.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics2d.h"
#include "platform/reflect/registration.h"
#include "platform/render/camera.h"

namespace {
constexpr int kPadBack = 1;  // B
}  // namespace

const char* MenuOpener::MissingWindowText() const {
  return "Sorry but there is no MenuWindow script attached to current object and no assigned to ";
}

const char* OpenByButton::MissingWindowText() const {
  return "Sorry but there's no MenuWindow script attached to current object and no assigned to ";
}

void MenuOpener::Start() {
  // An assigned window wins; the one on this object is only a fallback, and it is stored so that
  // later toggles use it too.
  if (!MenuObject.Get()) MenuObject = GetComponent<MenuWindow>();
  if (MenuWindow* window = MenuObject.Get())
    window->SetEnabled(false);
  else
    log().Info(std::string("Sorry but there is no MenuWindow script attached to current object and no assigned to ") +
               Path());
}

void MenuOpener::OpenCloseMenu() {
  MenuWindow* window = MenuObject.Get();
  if (!window) {
    log().Info(MissingWindowText() + Path());
    return;
  }
  // Flips whatever state the window is in now, so a window closed by its own button opens again on
  // the next trigger.
  window->SetEnabled(!window->enabled());
  const bool open = window->enabled();
  // Closing sets the scale to 1, not to the value it had before opening.
  if (pauseGame) time().timeScale = open ? 0.0f : 1.0f;
  Input& in = input();
  // Saves the cursor only once per borrowing. If the window is opened again before the cursor was
  // returned, saving again would store the freed state as the one to restore.
  if (open && !cursorTaken_) {
    cursorTaken_ = true;
    savedLock_ = in.cursorLockState;
    savedVisible_ = in.cursorVisible;
    in.cursorLockState = CursorLockMode::None;
    in.cursorVisible = true;
  }
  // After a close the time scale is already back to 1 here, so the cursor returns in the same
  // call; this is why the scale is set first.
  WatchWindow();
}

// An unset or vanished window counts as closed. Without pauseGame the time scale is ignored and
// closing alone returns the cursor.
void MenuOpener::WatchWindow() {
  if (!cursorTaken_) return;
  MenuWindow* window = MenuObject.Get();
  const bool open = window && window->enabled();
  // A paused game keeps the cursor: the window may have handed over to
  // another window of its menu (the options) rather than resumed play.
  if (open || (pauseGame && time().timeScale == 0)) return;
  cursorTaken_ = false;
  input().cursorLockState = savedLock_;
  input().cursorVisible = savedVisible_;
}

bool MenuOpener::PointerWentDown() const {
  const Input& in = input();
  if (in.GetMouseButtonDown(0)) return true;
  return in.touchCount() > 0 && in.GetTouch(0).phase == TouchPhase::Began;
}

Vector2 MenuOpener::PointerPosition() const {
  const Input& in = input();
  // A held mouse button takes precedence over a finger, matching the order in PointerWentDown, so
  // the position belongs to the press that was detected. With neither, the mouse position is used.
  if (!in.GetMouseButton(0) && in.touchCount() > 0) return in.GetTouch(0).position;
  const Vector3 m = in.mousePosition();
  return Vector2(m.x, m.y);
}

void OpenByButton::Update() {
  WatchWindow();
  const Input& in = input();
  MenuWindow* window = MenuObject.Get();
  MenuWindow* sub = nullptr;
  // There is no early exit, so if several sub windows are open the last one in the list is the one
  // that closes.
  for (const Ref<MenuWindow>& candidate : subWindows)
    if (candidate.Get() && candidate->enabled()) sub = candidate.Get();
  const bool menuUp = sub || (window && window->enabled());
  // The key works at any time, but the pad button counts only while a window is up, so it cannot
  // open the menu during play. Both react on release.
  const bool back = in.GetKeyUp(buttonCode) || (menuUp && in.GetKeyUp(Input::PadKey(kPadBack)));
  if (!back) return;
  // Going back leaves the time scale and cursor alone: a paused game stays paused while the main
  // window replaces the sub window.
  if (sub && window) {
    sub->SetEnabled(false);
    window->SetEnabled(true);
    return;
  }
  OpenCloseMenu();
}

void OpenByRaycastedSprite::Update() {
  WatchWindow();
  if (PointerWentDown()) RaycastSprite();
}

// Uses the pointer position at the moment of the call and does not check for a press itself;
// Update does that.
void OpenByRaycastedSprite::RaycastSprite() {
  Camera* camera = MainCamera(world());
  if (!camera) return;
  const Vector2 p = PointerPosition();
  const RaycastHit2D hit = physics().GetRayIntersection2D(camera->ScreenPointToRay(Vector3(p.x, p.y, 0)));
  // An unset sprite is never tapped, whatever the tap hits or misses.
  Collider2D* target = triggerObject.Get();
  if (target && hit.collider == target) OpenCloseMenu();
}

void OpenByRaycastedTrigger::Update() {
  WatchWindow();
  if (PointerWentDown()) RaycastTrigger();
}

void OpenByRaycastedTrigger::RaycastTrigger() {
  Camera* camera = MainCamera(world());
  if (!camera) return;
  const Vector2 p = PointerPosition();
  RaycastHit hit;
  // Without a hit there is no object to compare, so a tap into empty space does nothing.
  if (!physics().Raycast(camera->ScreenPointToRay(Vector3(p.x, p.y, 0)), hit)) return;
  GameObject* target = TriggerObject.Get();
  // Only the reported hit is compared, so an object that takes the hit in front of the target
  // keeps the menu from toggling.
  if (target && hit.gameObject() == target) OpenCloseMenu();
}

void RegisterMenuOpeners(Registry& r) {
  // The base is registered without fields, so each opener lists MenuObject and pauseGame for
  // itself.
  r.Class<MenuOpener, Behaviour>("MenuOpener");
  r.Class<OpenByButton, MenuOpener>("OpenByButton")
      .Field("MenuObject", &OpenByButton::MenuObject)
      .Field("buttonCode", &OpenByButton::buttonCode)
      .Field("subWindows", &OpenByButton::subWindows)
      .Field("pauseGame", &OpenByButton::pauseGame);
  r.Class<OpenByRaycastedSprite, MenuOpener>("OpenByRaycastedSprite")
      .Field("MenuObject", &OpenByRaycastedSprite::MenuObject)
      .Field("triggerObject", &OpenByRaycastedSprite::triggerObject)
      .Field("pauseGame", &OpenByRaycastedSprite::pauseGame)
      .Op("RaycastSprite", &OpenByRaycastedSprite::RaycastSprite)
      .Op("OpenCloseMenu", &OpenByRaycastedSprite::OpenCloseMenu);
  r.Class<OpenByRaycastedTrigger, MenuOpener>("OpenByRaycastedTrigger")
      .Field("MenuObject", &OpenByRaycastedTrigger::MenuObject)
      .Field("TriggerObject", &OpenByRaycastedTrigger::TriggerObject)
      .Field("pauseGame", &OpenByRaycastedTrigger::pauseGame)
      .Op("RaycastTrigger", &OpenByRaycastedTrigger::RaycastTrigger)
      .Op("OpenCloseMenu", &OpenByRaycastedTrigger::OpenCloseMenu);
}
