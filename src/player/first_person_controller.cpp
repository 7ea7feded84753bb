/*
 * Turns input axes into looking, walking and the effects of walking, once per frame. Start stores
 * the rest positions of the camera and the weapon, and Update adds bob offsets to those stored
 * positions, so the offsets never pile up. Update looks first and then sets the velocity along the
 * body's new axes; the resulting speed decides between bobbing and a return to rest. That return
 * runs over several frames in ResetHeadBob, which shares isResetting with Update.
 */
#include "player/first_person_controller.h"

#include <cmath>

#include "platform/audio/audio_source.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/math/mathf.h"
#include "platform/physics/rigidbody.h"
#include "platform/prefs/prefs.h"
#include "platform/reflect/registration.h"
#include "platform/render/camera.h"
#include "platform/ui/virtual_joystick.h"
#include "player/look_settings.h"
#include "player/touch_buttons.h"
#include "player/touch_look.h"

namespace {
constexpr float kMovingSpeed = 0.1f;  // strictly above this the body counts as moving
// Degrees up and down from level; going further would turn the view upside down.
constexpr float kPitchLimit = 90;
}  // namespace

// Looks the camera up on each call, so a change of main camera is followed, though
// originalCameraPosition stays the one read in Start.
Transform* FirstPersonController::CameraTransform() const {
  Ref<Camera> cam = MainCamera(world());
  return cam->transform();
}

void FirstPersonController::Start() {
  rb = GetComponent<Rigidbody>();
  // Adds to the constraints already set instead of replacing them. Physics must not turn the body,
  // as Update writes its rotation directly.
  rb->SetConstraints(rb->constraints() | RigidbodyConstraints::FreezeRotation);
  originalCameraPosition = CameraTransform()->localPosition();
  // A source of its own, so the isPlaying test in Update is not held up by sounds from other
  // sources on the body.
  AudioSource* source = gameObject()->AddComponent<AudioSource>();
  source->spatialBlend = 1;
  audioSource = source;
  // weaponTransform has to be set before Start runs, since its position is read here.
  weaponInitialPosition = weaponTransform->localPosition();
  input().cursorLockState = CursorLockMode::Locked;
  input().cursorVisible = false;
}

void FirstPersonController::Update() {
  Input& in = input();
  const float dt = time().deltaTime;
  Transform* body = transform();
  Transform* cam = CameraTransform();

  // A paused game does not look around: the mouse is pointing at the menu.
  if (time().timeScale > 0) {
    // Not multiplied by dt, as the setting is in degrees per unit of mouse axis: with
    // mouseSensitivity 2 and a look scale of 1, an axis value of 3 turns the body 6 degrees.
    const float sensitivity = mouseSensitivity * LookScale(prefs());
    const float pitchSign = LookInverted(prefs()) ? -1.0f : 1.0f;
    body->Rotate(0, in.GetAxis("Mouse X") * sensitivity, 0, Space::Self);
    // The pitch is summed in a field, so the clamp works on a plain number. From 85, with
    // sensitivity 2, no inversion and an axis value of -5, it would reach 95 and is held at 90.
    verticalRotation =
        Mathf::Clamp(verticalRotation - pitchSign * in.GetAxis("Mouse Y") * sensitivity, -kPitchLimit, kPitchLimit);
  }
  // Writes all three angles, which keeps the camera's own yaw and roll at 0; both come from the
  // body.
  cam->SetLocalEulerAngles(Vector3(verticalRotation, 0, 0));

  const float h = in.GetAxis("Horizontal");
  const float v = in.GetAxis("Vertical");
  const Vector3 right = body->right();
  const Vector3 forward = body->forward();
  Rigidbody* rigid = rb.operator->();
  const Vector3 current = rigid->velocity();
  // Replaces the horizontal velocity, so letting go of the axes stops the body at once. The
  // vertical part is passed through, or falling would be cancelled every frame.
  rigid->SetVelocity(Vector3(h * movementSpeed * right.x + v * movementSpeed * forward.x, current.y,
                             h * movementSpeed * right.z + v * movementSpeed * forward.z));

  // The whole velocity counts, so falling straight down bobs and steps too.
  float leanTarget = 0;
  if (rigid->velocity().Magnitude() > kMovingSpeed) {
    isMoving = true;
    isResetting = false;
    cam->SetLocalPosition(originalCameraPosition + GetHeadBobOffset());
    // Full strafe at the default settings gives 1 * 5 * 0.1 = 0.5, which the roll below turns into
    // -5 degrees.
    leanTarget = h * movementSpeed * leanAmount;
  } else {
    // isMoving still holds last frame's answer here, so the routine starts on the first still
    // frame and not on each one after it.
    if (isMoving && !isResetting) {
      isResetting = true;
      StartCoroutine(ResetHeadBob());
    }
    isMoving = false;
  }

  // Closes a share of the gap each frame: a fifth at dt 0.02. The clamp stops a frame longer than
  // 0.1 seconds from overshooting the target.
  leanAngle += (leanTarget - leanAngle) * Mathf::Clamp01(dt * 10);

  // Yawing about an up axis that the lean has rolled tips the body forward a
  // little each frame; keeping the pitch at 0 stops that from building up.
  const Vector3 euler = body->localEulerAngles();
  body->SetLocalEulerAngles(Vector3(0, euler.y, -leanAngle * 10));

  // The next step waits for the last one to finish, so the length of the clips sets the pace.
  if (isMoving && !audioSource->isPlaying()) PlayFootstepSound();

  // Unlike the camera, the weapon goes back to its rest position in a single frame.
  weaponTransform->SetLocalPosition(isMoving ? weaponInitialPosition + GetWeaponBobOffset() : weaponInitialPosition);
}

// Sideways sway runs at headBobbingSpeed, the vertical part twice as fast and half as large, which
// traces a figure of eight. With an amount of 0.05, x stays within 0.05 and y within 0.025 of
// rest.
Vector3 FirstPersonController::GetHeadBobOffset() const {
  const float t = static_cast<float>(time().time);
  return Vector3(std::sin(t * headBobbingSpeed) * headBobbingAmount,
                 std::cos(t * headBobbingSpeed * 2) * headBobbingAmount * 0.5f, 0);
}

// The same curve as the head bob with settings of its own, so the two can run at different speeds.
Vector3 FirstPersonController::GetWeaponBobOffset() const {
  const float t = static_cast<float>(time().time);
  return Vector3(std::sin(t * weaponBobbingSpeed) * weaponBobbingAmount,
                 std::cos(t * weaponBobbingSpeed * 2) * weaponBobbingAmount * 0.5f, 0);
}

void FirstPersonController::PlayFootstepSound() {
  if (footstepSounds.empty()) return;
  // Relies on Range leaving out its upper bound: three clips give indices 0 to 2.
  const int index = random().Range(0, static_cast<int>(footstepSounds.size()));
  audioSource->PlayOneShot(footstepSounds[index], footstepVolume);
}

// Eases the camera from wherever the bob left it to its rest position. At bobbingResetSpeed 2 and
// frames of 0.25 seconds, t goes 0.5, then 1, and the third pass clears isResetting and ends.
Routine FirstPersonController::ResetHeadBob() {
  float t = 0;
  const Vector3 startPosition = CameraTransform()->localPosition();
  while (true) {
    if (t >= 1) {
      isResetting = false;
      co_return;
    }
    t += time().deltaTime * bobbingResetSpeed;
    CameraTransform()->SetLocalPosition(Vector3::Lerp(startPosition, originalCameraPosition, t));
    co_await NextFrame();
  }
}

// Needs to be a friend of the class, because the state listed with RunTime is private.
void RegisterFirstPersonController(Registry& r) {
  r.Record<HeadBob>("HeadBob")
      .Field("MainCamera", &HeadBob::MainCamera)
      .Field("BobFrequency", &HeadBob::BobFrequency)
      .Field("BobHeight", &HeadBob::BobHeight)
      .Field("BobSwayAngle", &HeadBob::BobSwayAngle)
      .Field("BobSideMovement", &HeadBob::BobSideMovement)
      .Field("heightSpeedMultiplier", &HeadBob::heightSpeedMultiplier)
      .Field("strideSpeedLengthen", &HeadBob::strideSpeedLengthen)
      .Field("jumpLandMove", &HeadBob::jumpLandMove)
      .Field("jumpLandTilt", &HeadBob::jumpLandTilt);
  r.Record<Footsteps>("Footsteps")
      .Field("SurfaceTag", &Footsteps::SurfaceTag)
      .Field("stepSounds", &Footsteps::stepSounds);
  r.Record<Inputs>("Inputs")
      .Field("moveJoystick", &Inputs::moveJoystick)
      .Field("lookPad", &Inputs::lookPad)
      .Field("runButton", &Inputs::runButton)
      .Field("jumpButton", &Inputs::jumpButton)
      .Field("crouchButton", &Inputs::crouchButton)
      .Field("shotButton", &Inputs::shotButton)
      .Field("reloadButton", &Inputs::reloadButton);
  r.Class<FirstPersonController, Behaviour>("FirstPersonController")
      .Field("movementSpeed", &FirstPersonController::movementSpeed)
      .Field("mouseSensitivity", &FirstPersonController::mouseSensitivity)
      .Field("headBobbingSpeed", &FirstPersonController::headBobbingSpeed)
      .Field("headBobbingAmount", &FirstPersonController::headBobbingAmount)
      .Field("leanAmount", &FirstPersonController::leanAmount)
      .Field("footstepSounds", &FirstPersonController::footstepSounds)
      .Field("footstepVolume", &FirstPersonController::footstepVolume)
      .Field("bobbingResetSpeed", &FirstPersonController::bobbingResetSpeed)
      .Field("weaponTransform", &FirstPersonController::weaponTransform)
      .Field("weaponBobbingSpeed", &FirstPersonController::weaponBobbingSpeed)
      .Field("weaponBobbingAmount", &FirstPersonController::weaponBobbingAmount)
      .RunTime("verticalRotation", &FirstPersonController::verticalRotation)
      .RunTime("rb", &FirstPersonController::rb)
      .RunTime("originalCameraPosition", &FirstPersonController::originalCameraPosition)
      .RunTime("isMoving", &FirstPersonController::isMoving)
      .RunTime("isResetting", &FirstPersonController::isResetting)
      .RunTime("audioSource", &FirstPersonController::audioSource)
      .RunTime("leanAngle", &FirstPersonController::leanAngle)
      .RunTime("weaponInitialPosition", &FirstPersonController::weaponInitialPosition)
      .Op("PlayFootstepSound", &FirstPersonController::PlayFootstepSound)
      .Op("ResetHeadBob", &FirstPersonController::ResetHeadBob);
}
