#pragma once
// TouchFirstPersonController: the player body of the touch levels, set up by
// the HeadBob, Footsteps and Inputs records.
//
// It sits on the player body next to a CharacterController. The movement
// joystick (inputs.moveJoystick) walks the body, the look pad (inputs.lookPad)
// turns the body and pitches the camera (headBob.MainCamera, or the main
// camera), the run button runs while held, the jump button jumps from the
// ground and the crouch button toggles crouching. The shot and reload
// buttons drive their own keys (see touch_buttons.h) and need nothing here.
// Without touch controls the keyboard works too: the named axes when the
// stick rests, Shift runs, Jump jumps, Control crouches while held.
//
// The camera bobs with the stride (faster and higher when running), sways a
// little, dips and tilts on a hard landing; each stride plays a footstep
// picked from the footsteps entry whose SurfaceTag matches the tag of the
// ground under the body ("Untagged" entries serve any other ground).

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/math/vector3.h"
#include "player/first_person_controller.h"

class Registry;
class CharacterController;
class AudioSource;

class TouchFirstPersonController : public Behaviour {
 public:
  HeadBob headBob;
  std::vector<Footsteps> footsteps;
  Inputs inputs;
  float walkSpeed = 3.5f;  // units per second
  float runSpeed = 6.5f;
  float crouchSpeed = 1.75f;
  float lookSensitivity = 0.2f;  // degrees per pixel of look-pad movement
  float jumpHeight = 1.1f;       // units
  float gravity = 20;            // units per second squared
  float crouchHeight = 1.1f;     // body height while crouched
  float footstepVolume = 0.6f;

  void Start() override;
  void Update() override;

  // The clip list for a ground tag: its own entry, else an "Untagged" one, else none.
  const Footsteps* FootstepsFor(const std::string& tag) const;
  void PlayFootstep();

 private:
  friend void RegisterTouchController(Registry& r);
  Transform* Camera() const;
  std::string GroundTag() const;
  float HeadRoom() const;  // how much taller the body can grow before it meets a ceiling

  Ref<CharacterController> controller;
  Ref<AudioSource> audioSource;
  Vector3 cameraRest;  // the camera's local position when standing
  float standingHeight = 2;
  float pitch = 0;
  float verticalSpeed = 0;
  float bobPhase = 0;   // radians; a footstep every half turn
  float bobWeight = 0;  // how much of the bob shows (eases in and out)
  float landKick = 0;   // 0..1, a hard landing's dip and tilt
  bool crouched = false;
  bool wasGrounded = true;
  std::string groundTag = "Untagged";
};

void RegisterTouchController(Registry& r);
