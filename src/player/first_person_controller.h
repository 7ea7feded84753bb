#pragma once
// The walking player body of the keyboard-and-mouse levels, and the three
// settings records of the touch-driven controller (touch_controller.h).
//
// FirstPersonController sits on the player body next to a Rigidbody; the
// scene's main camera is a child of the body, so the body's yaw and lean roll
// carry it. The mouse turns the body (yaw) and the camera (pitch), the named
// axes push the body over the ground, the camera bobs while the body moves and
// eases back when it stops, the body leans into strafing, footsteps chain one
// after another and weaponTransform (the held tool) bobs with the walk.

#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/transform.h"
#include "platform/math/vector3.h"

class Registry;
class Rigidbody;
class AudioSource;
class VirtualJoystick;
class FixedTouchField;
class FP_AND;

class FirstPersonController : public Behaviour {
 public:
  float movementSpeed = 5;     // units per second per unit of axis input
  float mouseSensitivity = 2;  // degrees per unit of mouse axis
  float headBobbingSpeed = 1;  // radians per second
  float headBobbingAmount = 0.05f;
  float leanAmount = 0.1f;
  std::vector<Ref<AudioClip>> footstepSounds;
  float footstepVolume = 0.5f;
  float bobbingResetSpeed = 2;  // per second: 2 brings the camera back in half a second
  Ref<Transform> weaponTransform;
  float weaponBobbingSpeed = 1;
  float weaponBobbingAmount = 0.05f;

  void Start() override;
  void Update() override;

  Vector3 GetHeadBobOffset() const;
  Vector3 GetWeaponBobOffset() const;
  void PlayFootstepSound();
  Routine ResetHeadBob();

 private:
  friend void RegisterFirstPersonController(Registry& r);
  Transform* CameraTransform() const;  // throws when the scene has no main camera

  float verticalRotation = 0;
  Ref<Rigidbody> rb;
  Vector3 originalCameraPosition;
  bool isMoving = false;
  bool isResetting = false;
  Ref<AudioSource> audioSource;
  float leanAngle = 0;
  Vector3 weaponInitialPosition;
};

// Bob settings of the touch controller's camera.
struct HeadBob {
  Ref<Transform> MainCamera;
  float BobFrequency = 1.5f;  // steps per second at walking speed
  float BobHeight = 0.3f;
  float BobSwayAngle = 0.5f;  // degrees of roll per step
  float BobSideMovement = 0.05f;
  float heightSpeedMultiplier = 0.35f;
  float strideSpeedLengthen = 0.35f;
  float jumpLandMove = 1;
  float jumpLandTilt = 10;  // degrees
};

// The step clips of one kind of ground, chosen by the tag of what the body stands on.
struct Footsteps {
  std::string SurfaceTag = "Untagged";
  std::vector<Ref<AudioClip>> stepSounds;
};

// The on-screen controls a touch controller reads.
struct Inputs {
  Ref<VirtualJoystick> moveJoystick;
  Ref<FixedTouchField> lookPad;
  Ref<FP_AND> runButton;
  Ref<FP_AND> jumpButton;
  Ref<FP_AND> crouchButton;
  Ref<FP_AND> shotButton;
  Ref<FP_AND> reloadButton;
};

void RegisterFirstPersonController(Registry& r);
