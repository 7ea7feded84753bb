#pragma once
// The platform's on-screen joystick: put it on an interface image (the
// stick's area); its first child, if any, is the knob and follows the
// finger. Horizontal() and Vertical() read the stick in [-1, 1]: the offset
// of the finger from the area's centre over half the area's size, limited
// to the unit circle, zero inside deadZone.

#include "platform/core/component.h"
#include "platform/math/rect.h"
#include "platform/math/vector2.h"
#include "platform/ui/event_system.h"

class RectTransform;

class VirtualJoystick : public Behaviour, public IPointerDownHandler, public IDragHandler, public IPointerUpHandler {
 public:
  float handleRange = 1;  // knob travel, in half-sizes of the area
  float deadZone = 0;     // fraction of full deflection read as zero

  float Horizontal() const { return input_.x; }
  float Vertical() const { return input_.y; }
  Vector2 Direction() const { return input_; }

  void OnPointerDown(const PointerEventData& e) override { OnDrag(e); }
  void OnDrag(const PointerEventData& e) override;
  void OnPointerUp(const PointerEventData& e) override;

 private:
  friend void RegisterUiClasses(class Registry&);
  RectTransform* Knob() const;
  Vector2 input_;
};

// A small counter for checking interface wiring end to end: a button binds
// Increment, a slider SetValue; its OnGUI shows a window with a button and a
// slider of its own (guiClicks, guiValue).
class UiProbeCounter : public Behaviour {
 public:
  int count = 0;
  float lastValue = 0;
  int guiClicks = 0;
  float guiValue = 0.25f;
  bool showWindow = true;
  Rect windowRect = Rect(900, 40, 240, 140);

  void Increment() { ++count; }
  void SetValue(float v) { lastValue = v; }
  void OnGUI() override;
};
