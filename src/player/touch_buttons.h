#pragma once
// On-screen touch buttons.
//
// A touch button turns the pointer events of its interface rectangle (down,
// drag, up) into states that game code polls once per frame:
//   IsPressed()  held, between pointer down and pointer up;
//   OnPress()    true in exactly one Update after a pointer down;
//   OnRelease()  true in exactly one Update after a pointer up;
//   Toggle()     flips on every pointer down;
//   MoveInput()  the finger's movement over the last frame, in pixels.
// It is dim while idle and lit while held; a Dynamic button follows the finger
// while held and jumps home when let go.
//
// Driving keyboard-and-mouse code: set `key` to a key or mouse button
// (LeftShift, Space, Mouse0, R, ...) and the button holds that key down while
// it is pressed, through the input's simulated keys. The change shows from the
// next frame on, exactly as a real key would, so behaviours written for the
// keyboard and mouse (GetKey, GetKeyDown, GetButton("Fire1") through Mouse0)
// play unchanged on a phone. The touch layout of PlayerTestbed uses
//   run → LeftShift, jump → Space, crouch → LeftControl, shot → Mouse0,
//   reload → R, and F (flashlight) and Tab (watch) for the tool buttons.
//
// The scene gives each button a RectTransform, a CanvasGroup and an
// EventTrigger on its object, and the Canvas that holds it (myCanvas).
// FP_AND may switch one object on at its first lit hold; sound plays a
// click on every press. A button that is disabled or deactivated lets go:
// it clears its pulses and held state and releases its key.

#include "platform/audio/audio_clip.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/object.h"
#include "platform/input/keycode.h"
#include "platform/math/vector2.h"

class Registry;
class Canvas;
class CanvasGroup;
class EventTrigger;
class RectTransform;
class AudioSource;
class VirtualJoystick;
struct PointerEventData;

// The mechanism both buttons share; FP_AND and sound add what happens on a
// press and while held.
class TouchButton : public Behaviour {
 public:
  Ref<Canvas> myCanvas;
  float defaultAlpha = 0.5f;  // opacity while not held
  float activeAlpha = 1;      // opacity while held (only if Interactable)
  bool Interactable = true;
  bool Dynamic = false;
  KeyCode key = KeyCode::None;  // held down while the button is pressed; None drives nothing

  void Start() override;
  void Update() override;
  void OnDisable() override;

  bool IsPressed() const { return isPressed; }
  bool OnPress() const { return clicked; }
  bool OnRelease() const { return released; }
  bool Toggle() const { return toggle; }
  Vector2 MoveInput() const;

  // Pointer handlers, wired to the object's EventTrigger by SetupListeners.
  void PressHandler(const PointerEventData& data);
  void DragHandler(const PointerEventData& data);
  void ReleaseHandler(const PointerEventData& data);
  void SetupListeners();
  Routine WasClicked();
  Routine WasReleased();

 protected:
  virtual void Pressed() {}     // after the press handler's own steps
  virtual void HeldLit() {}     // each frame while held and interactable
  virtual void StartExtra() {}  // after the shared start steps
  TouchButton() = default;      // only FP_AND and sound are placed in scenes
  void PressKey(bool down);

  friend void RegisterTouchButtons(Registry& r);
  bool isPressed = false;
  bool toggle = false;
  bool clicked = false;
  bool released = false;
  Ref<CanvasGroup> canvasGroup;
  Ref<EventTrigger> eventTrigger;
  Vector2 touchInput;  // finger velocity, pixels per second
  Vector2 prevDelta;   // finger position of the previous frame
  Vector2 dragInput;   // latest finger position
  Vector2 defaultPos;
  Vector2 targetPos;
  Ref<RectTransform> rect;
  bool keyHeld_ = false;
  bool listening_ = false;
};

// Touch button that can switch one object on the first time it is held lit.
class FP_AND : public TouchButton {
 public:
  Ref<GameObject> activeObject;

 protected:
  void HeldLit() override;

 private:
  friend void RegisterTouchButtons(Registry& r);
  bool isActiveObjectActivated = false;
};

// Touch button that plays a click on every press.
class sound : public TouchButton {
 public:
  Ref<AudioClip> clickSound;

  void PlayClickSound();

 protected:
  void StartExtra() override;
  void Pressed() override;

 private:
  friend void RegisterTouchButtons(Registry& r);
  Ref<AudioSource> audioSource;
};

// Drives the movement keys from an on-screen stick, so a keyboard walker
// (FirstPersonController reads the Horizontal and Vertical axes) walks from a
// touch: past `threshold` on an axis the stick holds that axis's key (W, S,
// A, D by default) down. The key axes then ease in and out as with a keyboard.
class StickKeys : public Behaviour {
 public:
  Ref<VirtualJoystick> joystick;
  float threshold = 0.3f;  // deflection that presses a key
  KeyCode forward = KeyCode::W;
  KeyCode back = KeyCode::S;
  KeyCode left = KeyCode::A;
  KeyCode right = KeyCode::D;

  void Update() override;
  void OnDisable() override;

 private:
  friend void RegisterTouchButtons(Registry& r);
  void Hold(int slot, KeyCode k, bool down);
  bool held[4] = {false, false, false, false};
};

void RegisterTouchButtons(Registry& r);
