#pragma once
// Small behaviours that make the first-person view feel alive: a held model
// that lags behind the mouse (WeaponSway), hands that sway, tilt with the
// walk and lean on the crouch key (HandsSmooth), and the mouse-wheel zoom of
// a camera (Zoom). Each sits on the object it moves and reads input itself.

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/input/keycode.h"
#include "platform/math/quaternion.h"
#include "platform/math/vector3.h"

class Registry;
class Camera;
class CharacterController;

// On the held model: offsets it with the mouse and lets it settle back.
class WeaponSway : public Behaviour {
 public:
  float swayAmount = 0.02f;     // offset per unit of mouse axis
  float maxSwayAmount = 0.06f;  // largest offset per axis
  float smoothFactor = 4;       // follow rate per second

  void Start() override;
  void Update() override;

 private:
  friend void RegisterViewEffects(Registry& r);
  Vector3 initialPosition;
};

// On the hand model. CharakterC is the player's body: its vertical speed
// raises the hands while falling and dips them while rising.
class HandsSmooth : public Behaviour {
 public:
  Ref<CharacterController> CharakterC;
  float smooth = 4;
  float amount = 0.03f;
  float maxAmount = 0.04f;
  float RotationSmooth = 4;  // rotation follow rate, and pitch tilt per unit of vertical mouse axis
  float RotationAmount = 1;
  float MaxRotationAmount = 5;          // degrees
  float RotationMovementMultipler = 1;  // degrees per unit of walk input
  bool EnabledCroughRotation = false;
  float RotationCroughSmooth = 15;
  float RotationCroughMultipler = 18;  // degrees
  KeyCode CroughKey = KeyCode::LeftControl;
  float CroughRotation = 0;
  Vector3 InstallPosition;
  Quaternion InstallRotation;

  void Start() override;
  void Update() override;
};

// On a camera: the wheel moves currentZoom through [0, 1], which blends the
// field of view from the camera's own one to maxZoomFOV.
class Zoom : public Behaviour {
 public:
  float defaultFOV = 60;  // replaced by the camera's field of view on creation
  float maxZoomFOV = 15;
  float currentZoom = 0;
  float sensitivity = 1;

  void Awake() override;
  void Update() override;

 private:
  friend void RegisterViewEffects(Registry& r);
  Ref<Camera> camera;
};

void RegisterViewEffects(Registry& r);
