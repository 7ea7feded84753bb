#pragma once
// Touch movement and looking for the mobile levels:
//   MyJoystick          movement stick (background image, knob as first child);
//                       Horizontal()/Vertical() fall back to the keyboard axes
//                       while it rests. The last one started is the world's js.
//   MyRotationTouchpad  look pad turning a yaw and a pitch transform by the
//                       look finger's movement; it tells the look finger from
//                       the joystick finger. The last one started is the world's mrt.
//                       Beside another kind of stick (no MyJoystick in the
//                       world) it follows the finger that went down on the pad.
//   TouchLook           screen split in halves on a CharacterController body:
//                       left half walks with a joystick, right half looks.
//   JoyStick            a simpler stick that only publishes InputDirection.
//   FixedTouchField     a touch area publishing the pressing finger's movement.

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/transform.h"
#include "platform/math/vector2.h"
#include "platform/math/vector3.h"
#include "platform/ui/event_system.h"

class Registry;
class Image;
class Animator;
class CharacterController;
class VirtualJoystick;
class MyJoystick;
class MyRotationTouchpad;

// The world's current movement stick and look pad; a destroyed one reads as absent.
struct MyJoystickShared {
  Ref<MyJoystick> js;
};
struct MyRotationTouchpadShared {
  Ref<MyRotationTouchpad> mrt;
};

class MyJoystick : public Behaviour, public IPointerDownHandler, public IPointerUpHandler, public IDragHandler {
 public:
  bool started = false;  // the joystick finger went down before the look pad became active (it is touch 0)

  void Start() override;
  void OnPointerDown(const PointerEventData& pointer) override;
  void OnPointerUp(const PointerEventData& pointer) override;
  void OnDrag(const PointerEventData& pointer) override;

  float Horizontal() const;
  float Vertical() const;
  Vector3 inputDirection() const { return inputVector; }

  // The world's shared instance, or null once it is gone.
  static MyJoystick* Shared(World& world);

 private:
  friend void RegisterTouchLook(Registry& r);
  Ref<MyJoystick> SharedRef() const;
  Ref<Image> bgImage;
  Ref<Image> joystickImage;
  Vector3 inputVector;  // x right, z forward, y 0; length <= 1
};

class MyRotationTouchpad : public Behaviour {
 public:
  Ref<Transform> RotatableH;   // yaw about its own vertical axis
  Ref<Transform> RotatableV;   // pitch about its own x axis
  float RotationSpeed = 0.1f;  // degrees per pixel
  bool InvertedV = true;
  bool ClampedV = true;  // pitch held between -40 and +45 degrees
  bool istouchpadactive = false;

  void Start() override;
  void LateUpdate() override;

  void ActivateTouchpad();
  void DeactivateTouchpad();
  void ResetMousePosition();

  static MyRotationTouchpad* Shared(World& world);

 private:
  friend void RegisterTouchLook(Registry& r);
  Ref<MyRotationTouchpad> SharedRef() const;
  Vector2 LookPosition() const;
  int FingerOnPad() const;  // the touch that just went down on the pad, or -1
  Vector2 currentMousePosition;
  Vector2 mouseDeltaPosition;
  Vector2 lastMousePosition;
  int lookFinger_ = -1;  // finger id followed when no MyJoystick tells the fingers apart
};

class TouchLook : public Behaviour {
 public:
  float sensibility = 100;  // degrees per pixel of touch delta per second
  Ref<VirtualJoystick> joy;
  float Velocidad = 5;  // walking speed, units per second

  void Start() override;
  void Update() override;

 private:
  friend void RegisterTouchLook(Registry& r);
  Ref<Transform> cuerpo;
  Ref<CharacterController> controladorl;
  Vector3 caida;  // fall velocity; only y changes
  float RotacionX = 0;
};

class JoyStick : public Behaviour, public IPointerDownHandler, public IPointerUpHandler, public IDragHandler {
 public:
  Vector3 InputDirection;  // x right, y up, z 0; length <= 1

  void Start() override;
  void OnPointerDown(const PointerEventData& pointer) override;
  void OnPointerUp(const PointerEventData& pointer) override;
  void OnDrag(const PointerEventData& pointer) override;

 private:
  friend void RegisterTouchLook(Registry& r);
  Ref<Image> jsContainer;
  Ref<Image> joystick;
  Ref<Animator> animator;
};

class FixedTouchField : public Behaviour, public IPointerDownHandler, public IPointerUpHandler {
 public:
  Vector2 TouchDist;   // finger movement since the last frame, pixels
  Vector2 PointerOld;  // finger position of the last frame
  bool Pressed = false;

  void Update() override;
  void OnPointerDown(const PointerEventData& pointer) override;
  void OnPointerUp(const PointerEventData& pointer) override;

 protected:
  friend void RegisterTouchLook(Registry& r);
  int PointerId = 0;
};

void RegisterTouchLook(Registry& r);
