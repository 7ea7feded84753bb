#pragma once
// Helpers for a level that brings its own on-screen controls on a canvas.
//
//   FloatingStick      on a transparent area (say the left half of the
//                      screen): the stick (a VirtualJoystick, its knob the
//                      first child) jumps under the thumb where it lands in
//                      the area and reads from there; let go, it goes back
//                      to its resting place. One finger at a time.
//   TouchOnlyControls  on the object that holds the controls, beside a
//                      CanvasGroup: they show and take touches only while the
//                      player plays by touch and the game runs, and hide once
//                      a key or the pad is used, or a menu has the screen.
//                      Captions keep clear of the controls named in
//                      keepClearOf while they show.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/math/vector2.h"
#include "platform/ui/event_system.h"

class Registry;
class VirtualJoystick;
class CanvasGroup;
class GameObject;

class FloatingStick : public Behaviour, public IPointerDownHandler, public IDragHandler, public IPointerUpHandler {
 public:
  Ref<VirtualJoystick> stick;

  void Start() override;
  void OnPointerDown(const PointerEventData& pointer) override;
  void OnDrag(const PointerEventData& pointer) override;
  void OnPointerUp(const PointerEventData& pointer) override;

 private:
  friend void RegisterOnScreenControls(Registry& r);
  Vector2 home;     // the stick's anchored position at rest
  int finger = -1;  // the pointer that holds the stick
};

class TouchOnlyControls : public Behaviour {
 public:
  std::vector<Ref<GameObject>> keepClearOf;

  void Start() override;
  void Update() override;
  void LateUpdate() override;

  bool shown() const { return shown_; }

 private:
  friend void RegisterOnScreenControls(Registry& r);
  void Show(bool on);
  Ref<CanvasGroup> group;
  bool shown_ = true;
};

void RegisterOnScreenControls(Registry& r);
