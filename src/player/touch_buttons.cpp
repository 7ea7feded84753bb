/*
 * Turns pointer events and stick deflection into polled button states and simulated key presses.
 * Pointer handlers only record what happened, and Update then works out finger speed, opacity and
 * position from those records once per frame. Derived buttons add their behaviour through the
 * StartExtra, Pressed and HeldLit hooks, which the shared code calls at fixed points. Simulated
 * keys are sent only when their state changes, and disabling a behaviour releases the keys it
 * holds.
 */
#include "player/touch_buttons.h"

#include "platform/audio/audio_source.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/input/keycode_codec.h"
#include "platform/reflect/registration.h"
#include "platform/render/camera.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/virtual_joystick.h"

void TouchButton::Start() {
  canvasGroup = GetComponent<CanvasGroup>();
  canvasGroup->alpha = defaultAlpha;
  rect = dynamic_cast<RectTransform*>(transform());
  // The home position of a Dynamic button, so it has to be read before Update moves the rectangle.
  defaultPos = rect->anchoredPosition();
  SetupListeners();
  StartExtra();
}

void TouchButton::SetupListeners() {
  eventTrigger = GetComponent<EventTrigger>();
  // SetupListeners can also be called by name; a second set of listeners would
  // flip the toggle twice per press.
  if (listening_) return;
  EventTrigger* trigger = eventTrigger.operator->();
  listening_ = true;
  // The listeners hold a reference and test it on each event instead of capturing the raw pointer,
  // so an event that finds the button gone does nothing.
  Ref<TouchButton> self(this);
  trigger->AddListener(EventTriggerType::PointerDown, [self](const PointerEventData& e) {
    if (TouchButton* b = self.Get()) b->PressHandler(e);
  });
  trigger->AddListener(EventTriggerType::Drag, [self](const PointerEventData& e) {
    if (TouchButton* b = self.Get()) b->DragHandler(e);
  });
  trigger->AddListener(EventTriggerType::PointerUp, [self](const PointerEventData& e) {
    if (TouchButton* b = self.Get()) b->ReleaseHandler(e);
  });
}

void TouchButton::PressHandler(const PointerEventData& data) {
  // A switched-off button stays let go (see OnDisable).
  if (!isActiveAndEnabled()) return;
  data.Use();
  isPressed = true;
  toggle = !toggle;
  // Both points start at the touch, so the jump from the last finger position is not taken for
  // movement. A touch at x 500 after one that ended at x 100 would otherwise count as 400 pixels.
  prevDelta = dragInput = data.position;
  PressKey(true);
  StartCoroutine(WasClicked());
  Pressed();
}

void TouchButton::DragHandler(const PointerEventData& data) {
  if (!isActiveAndEnabled()) return;
  data.Use();
  // Several drags within a frame overwrite one another; Update compares the last one with the
  // previous frame, so no movement is lost.
  dragInput = data.position;
}

void TouchButton::ReleaseHandler(const PointerEventData& data) {
  if (!isActiveAndEnabled()) return;
  isPressed = false;
  touchInput = Vector2();
  PressKey(false);
  StartCoroutine(WasReleased());
}

// The pulse is cleared by the part after the wait. Stopping the coroutine skips that part, which
// is why OnDisable clears clicked and released itself.
Routine TouchButton::WasClicked() {
  clicked = true;
  co_await NextFrame();
  clicked = false;
}

Routine TouchButton::WasReleased() {
  released = true;
  co_await NextFrame();
  released = false;
}

void TouchButton::Update() {
  // A paused frame (deltaTime 0) has no finger speed rather than a division by zero.
  const float dt = time().deltaTime;
  // Ten pixels in 0.02 seconds give 500 pixels per second, and MoveInput multiplies by the frame
  // time to get the ten pixels back. Without new drags the difference is zero.
  touchInput = dt > 0 ? (dragInput - prevDelta) / dt : Vector2();
  prevDelta = dragInput;

  // A held button that is not Interactable keeps the opacity it had and gets no HeldLit call, yet
  // its states and key still work.
  if (!isPressed) {
    canvasGroup->alpha = defaultAlpha;
  } else if (Interactable) {
    canvasGroup->alpha = activeAlpha;
    HeldLit();
  }

  if (!Dynamic) return;
  if (!isPressed) {
    rect->SetAnchoredPosition(defaultPos);
    return;
  }
  // Only a held Dynamic button gets this far, so other buttons can do without myCanvas.
  Canvas* canvas = myCanvas.operator->();
  auto* canvasRect = dynamic_cast<RectTransform*>(canvas->transform());
  Vector2 local;
  // The finger goes from screen pixels to the canvas's local plane, and from there to a world
  // position for the rectangle.
  RectTransformUtility::ScreenPointToLocalPointInRectangle(canvasRect, dragInput, canvas->worldCamera.Get(), local);
  targetPos = local;
  rect->SetPosition(canvas->transform()->TransformPoint(Vector3(targetPos.x, targetPos.y, 0)));
}

void TouchButton::OnDisable() {
  // Let go completely: nothing polling this button sees it held or pulsing
  // while it is off, and a key it holds down comes back up.
  PressKey(false);
  isPressed = false;
  clicked = false;
  released = false;
  touchInput = Vector2();
  // Makes the first Update after the button is enabled again report no finger movement. toggle is
  // left alone and survives being switched off.
  prevDelta = dragInput;
  StopAllCoroutines();
}

Vector2 TouchButton::MoveInput() const { return touchInput * time().deltaTime; }

// keyHeld_ lets only changes through, so a release followed by OnDisable sends a single key up.
void TouchButton::PressKey(bool down) {
  if (key == KeyCode::None || keyHeld_ == down) return;
  keyHeld_ = down;
  input().SimulateKey(key, down);
}

// The flag is never reset here, so an object that something else switches off later stays off.
// While activeObject is empty the flag stays false, and an object assigned afterwards still gets
// its turn.
void FP_AND::HeldLit() {
  if (isActiveObjectActivated || !activeObject) return;
  isActiveObjectActivated = true;
  activeObject->SetActive(true);
}

void sound::StartExtra() {
  AudioSource* source = GetComponent<AudioSource>();
  if (!source) source = gameObject()->AddComponent<AudioSource>();
  audioSource = source;
}

void sound::Pressed() { PlayClickSound(); }

void sound::PlayClickSound() {
  if (clickSound) audioSource->PlayOneShot(clickSound, 1);
}

// Each slot remembers what was last asked of it, so a stick held over sends one key down, not one
// per frame. The state is recorded even when the slot's key is None.
void StickKeys::Hold(int slot, KeyCode k, bool down) {
  if (held[slot] == down) return;
  held[slot] = down;
  if (k != KeyCode::None) input().SimulateKey(k, down);
}

// A missing stick reads as centred, which releases all four keys. With threshold 0.3, v at 0.5 and
// h at -0.6 hold forward and left together, while exactly 0.3 presses nothing. The slot numbers
// must match those in OnDisable.
void StickKeys::Update() {
  const VirtualJoystick* stick = joystick.Get();
  const float h = stick ? stick->Horizontal() : 0.0f;
  const float v = stick ? stick->Vertical() : 0.0f;
  Hold(0, forward, v > threshold);
  Hold(1, back, v < -threshold);
  Hold(2, left, h < -threshold);
  Hold(3, right, h > threshold);
}

void StickKeys::OnDisable() {
  Hold(0, forward, false);
  Hold(1, back, false);
  Hold(2, left, false);
  Hold(3, right, false);
}

void RegisterTouchButtons(Registry& r) {
  // The shared base registers nothing itself: each button lists the whole
  // field table, so its own settings (activeObject, clickSound) sit among the
  // other settings in the order the scenes and the inspector show them.
  r.Class<TouchButton, Behaviour>("TouchButton");
  // A generic parameter lets the same list serve both button classes. The lists are split in three
  // so that each class can put its own members in between.
  auto settings = [](auto& c) {
    c.Field("myCanvas", &TouchButton::myCanvas)
        .Field("defaultAlpha", &TouchButton::defaultAlpha)
        .Field("activeAlpha", &TouchButton::activeAlpha)
        .Field("Interactable", &TouchButton::Interactable)
        .Field("Dynamic", &TouchButton::Dynamic);
  };
  auto state = [](auto& c) {
    c.Field("key", &TouchButton::key)
        .RunTime("isPressed", &TouchButton::isPressed)
        .RunTime("toggle", &TouchButton::toggle)
        .RunTime("clicked", &TouchButton::clicked)
        .RunTime("released", &TouchButton::released)
        .RunTime("canvasGroup", &TouchButton::canvasGroup)
        .RunTime("eventTrigger", &TouchButton::eventTrigger)
        .RunTime("touchInput", &TouchButton::touchInput)
        .RunTime("prevDelta", &TouchButton::prevDelta)
        .RunTime("dragInput", &TouchButton::dragInput)
        .RunTime("defaultPos", &TouchButton::defaultPos)
        .RunTime("targetPos", &TouchButton::targetPos)
        .RunTime("rect", &TouchButton::rect);
  };
  auto operations = [](auto& c) {
    c.Op("SetupListeners", &TouchButton::SetupListeners)
        .Op("WasClicked", &TouchButton::WasClicked)
        .Op("WasReleased", &TouchButton::WasReleased);
  };

  auto button = r.Class<FP_AND, TouchButton>("FP_AND");
  settings(button);
  button.Field("activeObject", &FP_AND::activeObject);
  state(button);
  button.RunTime("isActiveObjectActivated", &FP_AND::isActiveObjectActivated);
  operations(button);

  auto clicker = r.Class<sound, TouchButton>("sound");
  settings(clicker);
  clicker.Field("clickSound", &sound::clickSound);
  state(clicker);
  clicker.RunTime("audioSource", &sound::audioSource);
  operations(clicker);

  r.Class<StickKeys, Behaviour>("StickKeys")
      .Field("joystick", &StickKeys::joystick)
      .Field("threshold", &StickKeys::threshold)
      .Field("forward", &StickKeys::forward)
      .Field("back", &StickKeys::back)
      .Field("left", &StickKeys::left)
      .Field("right", &StickKeys::right);
}
