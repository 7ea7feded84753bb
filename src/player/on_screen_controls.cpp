/*
 * Moves a joystick under the finger that presses an area, and shows or hides a group of controls
 * by input device and pause state. The area forwards the pointer's events to the joystick from
 * press to release, with finger as the lock: -1 means free. For the group, Update decides whether
 * it shows, and LateUpdate relies on that decision to reserve room for the captions.
 */
#include "player/on_screen_controls.h"

#include <algorithm>

#include "platform/audio/captions.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/math/vector3.h"
#include "platform/reflect/registration.h"
#include "platform/render/render_settings.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/virtual_joystick.h"

// --- FloatingStick -------------------------------------------------------------------

void FloatingStick::Start() {
  if (auto* rect = stick.Get() ? dynamic_cast<RectTransform*>(stick->transform()) : nullptr)
    home = rect->anchoredPosition();
  else
    log().Warning("FloatingStick on " + Path() + ": stick is not set to an interface joystick; the area does nothing");
}

void FloatingStick::OnPointerDown(const PointerEventData& pointer) {
  VirtualJoystick* s = stick.Get();
  if (!s || finger >= 0) return;
  finger = pointer.pointerId;
  // Under a screen-space canvas world units are pixels: the stick's centre goes under the thumb.
  s->transform()->SetPosition(Vector3(pointer.position.x, pointer.position.y, s->transform()->position().z));
  // Forwarded only after the move, so the joystick already stands under the finger when it handles
  // the press.
  s->OnPointerDown(pointer);
}

void FloatingStick::OnDrag(const PointerEventData& pointer) {
  if (pointer.pointerId != finger) return;
  if (VirtualJoystick* s = stick.Get()) s->OnDrag(pointer);
}

void FloatingStick::OnPointerUp(const PointerEventData& pointer) {
  if (pointer.pointerId != finger) return;
  // Freed before the null test, so a joystick that has gone away can't leave the area locked.
  finger = -1;
  VirtualJoystick* s = stick.Get();
  if (!s) return;
  s->OnPointerUp(pointer);
  if (auto* rect = dynamic_cast<RectTransform*>(s->transform())) rect->SetAnchoredPosition(home);
}

// --- TouchOnlyControls -----------------------------------------------------------------

void TouchOnlyControls::Start() {
  group = GetComponent<CanvasGroup>();
  if (!group.Get())
    log().Warning("TouchOnlyControls on " + Path() + ": needs a CanvasGroup beside it; the controls always show");
}

void TouchOnlyControls::Show(bool on) {
  shown_ = on;
  CanvasGroup* g = group.Get();
  if (!g) return;
  // Alpha only makes the group invisible; the two flags below keep the unseen controls from taking
  // touches.
  g->alpha = on ? 1.0f : 0.0f;
  g->interactable = on;
  g->blocksRaycasts = on;
}

// Before the interface's pointer pass, so the first touch after the keys already lands on a button.
void TouchOnlyControls::Update() { Show(input().lastDevice() == InputDevice::Touch && time().timeScale > 0); }

// After every Update: the player's rig sets the captions' margins in its own.
void TouchOnlyControls::LateUpdate() {
  if (!shown_) return;
  CaptionSystem* captions = CaptionSystem::Of(world());
  if (!captions) return;
  const float width = static_cast<float>(Screen::Of(world()).width());
  float clear = 0;
  for (const Ref<GameObject>& control : keepClearOf) {
    GameObject* go = control.Get();
    // A null, inactive or non-interface entry adds nothing; if none is left, clear stays 0.
    auto* rect = go && go->activeInHierarchy() ? dynamic_cast<RectTransform*>(go->transform()) : nullptr;
    if (!rect) continue;
    Vector3 corners[4];
    rect->GetWorldCorners(corners);
    // On a screen 1000 wide, a control from 40 to 200 has its centre at 120, left of 500, so it
    // needs 200. One from 850 to 960 has its centre at 905 and needs 1000 - 850 = 150. The larger,
    // 200, is passed on.
    const float left = corners[0].x, right = corners[2].x;
    // How far the control reaches in from the nearer side of the screen.
    clear = std::max(clear, (left + right) * 0.5f < width * 0.5f ? right : width - left);
  }
  captions->KeepSidesClear(clear);
}

void RegisterOnScreenControls(Registry& r) {
  r.Class<FloatingStick, Behaviour>("FloatingStick")
      .Field("stick", &FloatingStick::stick)
      .RunTime("home", &FloatingStick::home)
      .RunTime("finger", &FloatingStick::finger);
  r.Class<TouchOnlyControls, Behaviour>("TouchOnlyControls")
      .Field("keepClearOf", &TouchOnlyControls::keepClearOf)
      .RunTime("group", &TouchOnlyControls::group)
      .RunTime("shown", &TouchOnlyControls::shown_);
}
