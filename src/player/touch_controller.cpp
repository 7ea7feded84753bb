/*
 * Runs a first-person body from touch controls with the keyboard as a fallback. Each Update goes
 * in a fixed order: look, read controls, move the capsule, react to a landing, resize for
 * crouching, then place the camera. Later steps depend on earlier ones, since the landing, stride
 * and footstep sounds use the ground state and surface tag found after the move. The camera pose
 * is rebuilt every frame from the rest position saved in Start, with crouch, bob and landing
 * offsets added on top.
 */
#include "player/touch_controller.h"

#include <cmath>

#include "platform/audio/audio_source.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/math/mathf.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/physics.h"
#include "platform/reflect/registration.h"
#include "platform/render/camera.h"
#include "platform/ui/virtual_joystick.h"
#include "player/touch_buttons.h"
#include "player/touch_look.h"

namespace {
constexpr float kPitchLimit = 90;
// Planar speed, in units per second, that must be exceeded before the view bobs and steps sound.
constexpr float kMovingSpeed = 0.1f;
constexpr float kGroundStick = 2;     // downward speed kept on the ground so slopes hold the body
constexpr float kHardLanding = 4;     // fall speed at which a landing starts to show
constexpr float kLandRecovery = 3;    // per second
constexpr float kBobFade = 6;         // per second
constexpr float kHeightChange = 8;    // crouch blend per second
constexpr float kGroundProbe = 0.4f;  // below the capsule's bottom
constexpr float kSkin = 0.05f;        // kept between the head and a ceiling
}  // namespace

// Prefers the camera set in headBob and falls back to the world's main one. The type is written
// ::Camera because this method's name hides it inside the class.
Transform* TouchFirstPersonController::Camera() const {
  if (Transform* cam = headBob.MainCamera.Get()) return cam;
  Ref<::Camera> main = MainCamera(world());
  return main->transform();
}

void TouchFirstPersonController::Start() {
  controller = GetComponent<CharacterController>();
  // Height and camera position are the standing reference for all later crouching, so they are
  // read before Update changes either.
  standingHeight = controller->height();
  cameraRest = Camera()->localPosition();
  AudioSource* source = gameObject()->AddComponent<AudioSource>();
  source->spatialBlend = 1;
  source->playOnAwake = false;
  audioSource = source;
}

std::string TouchFirstPersonController::GroundTag() const {
  const CharacterController* body = controller.Get();
  if (!body) return "Untagged";
  const Vector3 origin = transform()->TransformPoint(body->center());
  const float reach = body->height() * 0.5f + kGroundProbe;
  float best = Mathf::Infinity;
  std::string tag = "Untagged";
  for (const RaycastHit& hit : physics().RaycastAll(origin, Vector3::down, reach)) {
    if (!hit.collider || hit.collider->gameObject() == gameObject() || hit.collider->isTrigger()) continue;
    if (hit.distance < best) {
      best = hit.distance;
      tag = hit.collider->tag();
    }
  }
  return tag;
}

// Returns how far the capsule can grow, from 0 up to what it lacks to standing height. Standing
// 1.8 and now 1.0, it needs 0.8; a ceiling hit at distance 0.35 leaves 0.30. The rays start kSkin
// below the top, so taking kSkin off a hit gives the gap above the head.
float TouchFirstPersonController::HeadRoom() const {
  const CharacterController* body = controller.Get();
  const float need = standingHeight - body->height();
  if (need <= 0) return 0;
  // Rays up from the top of the capsule, at its centre and around its rim.
  const Vector3 top = transform()->TransformPoint(body->center()) + Vector3::up * (body->height() * 0.5f - kSkin);
  const float rim = body->radius() * 0.7f;
  float room = need;
  for (const Vector3& offset :
       {Vector3::zero, Vector3(rim, 0, 0), Vector3(-rim, 0, 0), Vector3(0, 0, rim), Vector3(0, 0, -rim)}) {
    for (const RaycastHit& hit : physics().RaycastAll(top + offset, Vector3::up, need + kSkin)) {
      if (!hit.collider || hit.collider->gameObject() == gameObject() || hit.collider->isTrigger()) continue;
      room = Mathf::Min(room, Mathf::Max(hit.distance - kSkin, 0.0f));
    }
  }
  return room;
}

// An exact tag match wins over the first "Untagged" set, wherever each is in the list. The result
// points into footsteps, or is null when neither exists.
const Footsteps* TouchFirstPersonController::FootstepsFor(const std::string& tag) const {
  const Footsteps* fallback = nullptr;
  for (const Footsteps& f : footsteps) {
    if (f.SurfaceTag == tag) return &f;
    if (!fallback && f.SurfaceTag == "Untagged") fallback = &f;
  }
  return fallback;
}

void TouchFirstPersonController::PlayFootstep() {
  const Footsteps* set = FootstepsFor(groundTag);
  if (!set || set->stepSounds.empty()) return;
  const Ref<AudioClip>& clip = set->stepSounds[random().Range(0, static_cast<int>(set->stepSounds.size()))];
  if (clip) audioSource->PlayOneShot(clip, footstepVolume);
}

void TouchFirstPersonController::Update() {
  Input& in = input();
  const float dt = time().deltaTime;
  CharacterController* body = controller.operator->();
  Transform* self = transform();
  Transform* cam = Camera();

  // Look.
  Vector2 look;
  if (FixedTouchField* pad = inputs.lookPad.Get()) look = pad->TouchDist;
  // Yaw turns the whole body so walking follows the view, while pitch is only stored here and
  // given to the camera at the end.
  self->Rotate(0, look.x * lookSensitivity, 0, Space::Self);
  pitch = Mathf::Clamp(pitch - look.y * lookSensitivity, -kPitchLimit, kPitchLimit);

  // Controls; each falls back to the keyboard.
  float h = 0, v = 0;
  if (VirtualJoystick* stick = inputs.moveJoystick.Get()) {
    h = stick->Horizontal();
    v = stick->Vertical();
  }
  // The keyboard is read only when the stick is absent or rests at exactly zero on both axes.
  if (h == 0 && v == 0) {
    h = in.GetAxis("Horizontal");
    v = in.GetAxis("Vertical");
  }
  const FP_AND* run = inputs.runButton.Get();
  const FP_AND* jump = inputs.jumpButton.Get();
  const FP_AND* crouch = inputs.crouchButton.Get();
  const bool running = (run && run->IsPressed()) || in.GetKey(KeyCode::LeftShift);
  const bool jumping = (jump && jump->OnPress()) || in.GetButtonDown("Jump");
  // The button latches with each press, but the key crouches only while held. Either is enough, so
  // letting go of the key does not cancel a latched button.
  crouched = (crouch && crouch->Toggle()) || in.GetKey(KeyCode::LeftControl);

  // Walk and fall.
  const float speed = crouched ? crouchSpeed : running ? runSpeed : walkSpeed;
  Vector3 move = self->right() * h + self->forward() * v;
  move.y = 0;
  // Caps a diagonal of length 1.41 at 1 so it is no faster than straight ahead, while a
  // half-pushed stick keeps half speed.
  move = Vector3::ClampMagnitude(move, 1) * speed;
  const bool grounded = body->isGrounded();
  // Stops gravity from piling up while standing. The jump comes after it so that its upward speed
  // is not overwritten.
  if (grounded && verticalSpeed < 0) verticalSpeed = -kGroundStick;
  // Takeoff speed that just reaches jumpHeight: gravity 10 and height 0.8 give the root of 16,
  // which is 4. The Max keeps a negative height out of the root.
  if (grounded && jumping && !crouched) verticalSpeed = std::sqrt(2 * gravity * Mathf::Max(jumpHeight, 0.0f));
  // Taken before the move, because the next grounded frame resets verticalSpeed.
  const float fallSpeed = -verticalSpeed;
  verticalSpeed -= gravity * dt;
  body->Move((move + Vector3::up * verticalSpeed) * dt);
  const bool landed = body->isGrounded();
  groundTag = GroundTag();

  // A hard landing dips and tilts the view and plays a step.
  if (landed && !wasGrounded && fallSpeed > kHardLanding) {
    // A fall at 6 gives (6 - 4) / 10 + 0.3 = 0.5, and from 11 upward the kick is a full 1. At
    // kLandRecovery a kick of 0.5 fades in about 0.17 seconds.
    landKick = Mathf::Clamp01((fallSpeed - kHardLanding) / 10 + 0.3f);
    PlayFootstep();
  }
  wasGrounded = landed;
  landKick = Mathf::MoveTowards(landKick, 0, kLandRecovery * dt);

  // Crouch: the capsule shrinks from the top and the camera comes down with it.
  // Standing up waits for room: under a low ceiling the body stays as tall as fits.
  float targetHeight = crouched ? Mathf::Min(crouchHeight, standingHeight) : standingHeight;
  if (targetHeight > body->height()) targetHeight = Mathf::Min(targetHeight, body->height() + HeadRoom());
  const float height = Mathf::Lerp(body->height(), targetHeight, kHeightChange * dt);
  if (std::fabs(height - body->height()) > 1e-4f) {
    body->SetHeight(height);
    // Lowering the centre by half the lost height keeps the feet in place. Going from 1.8 to 1.0
    // puts the centre at -0.4 and the bottom at -0.9, the same as when standing with the centre at
    // 0.
    body->SetCenter(Vector3(0, (height - standingHeight) * 0.5f, 0));
  }
  const Vector3 rest = cameraRest + Vector3(0, height - standingHeight, 0);

  // Bob: a stride per half turn of the phase, longer and higher with speed.
  const float planar = Vector3(body->velocity().x, 0, body->velocity().z).Magnitude();
  const bool striding = landed && planar > kMovingSpeed;
  // Fades the bob in and out over about a sixth of a second, so stopping in mid-stride does not
  // snap the view.
  bobWeight = Mathf::MoveTowards(bobWeight, striding ? 1.0f : 0.0f, kBobFade * dt);
  if (striding) {
    const float ratio = walkSpeed > 0 ? planar / walkSpeed : 1;
    const float rate = headBob.BobFrequency * (1 + headBob.strideSpeedLengthen * (ratio - 1));
    // Noted before the phase advances, so crossing a multiple of pi can be seen as a step. At a
    // rate of 2 that makes four steps per second.
    const float before = std::floor(bobPhase / Mathf::PI);
    bobPhase += Mathf::Max(rate, 0.0f) * Mathf::PI * 2 * dt;
    if (std::floor(bobPhase / Mathf::PI) != before) PlayFootstep();
    // Four pi is a whole number of sine periods, so the wrap does not jerk the view, and coming
    // after the comparison it is not mistaken for a step.
    bobPhase = std::fmod(bobPhase, Mathf::PI * 4);
  }
  const float ratio = walkSpeed > 0 ? planar / walkSpeed : 1;
  const float lift = headBob.BobHeight * 0.1f * (1 + headBob.heightSpeedMultiplier * (ratio - 1));
  const float s = std::sin(bobPhase);
  // The sideways part swings once per full turn while the absolute value dips the view twice, once
  // for each step.
  const Vector3 bob(s * headBob.BobSideMovement * bobWeight, -std::fabs(s) * lift * bobWeight, 0);
  const Vector3 land(0, -landKick * headBob.jumpLandMove * 0.1f, 0);
  cam->SetLocalPosition(rest + bob + land);
  cam->SetLocalEulerAngles(Vector3(pitch + landKick * headBob.jumpLandTilt, 0, s * headBob.BobSwayAngle * bobWeight));
}

// headBob, footsteps and inputs are registered as whole values, so their own members are not
// listed here.
void RegisterTouchController(Registry& r) {
  r.Class<TouchFirstPersonController, Behaviour>("TouchFirstPersonController")
      .Field("headBob", &TouchFirstPersonController::headBob)
      .Field("footsteps", &TouchFirstPersonController::footsteps)
      .Field("inputs", &TouchFirstPersonController::inputs)
      .Field("walkSpeed", &TouchFirstPersonController::walkSpeed)
      .Field("runSpeed", &TouchFirstPersonController::runSpeed)
      .Field("crouchSpeed", &TouchFirstPersonController::crouchSpeed)
      .Field("lookSensitivity", &TouchFirstPersonController::lookSensitivity)
      .Field("jumpHeight", &TouchFirstPersonController::jumpHeight)
      .Field("gravity", &TouchFirstPersonController::gravity)
      .Field("crouchHeight", &TouchFirstPersonController::crouchHeight)
      .Field("footstepVolume", &TouchFirstPersonController::footstepVolume)
      .RunTime("controller", &TouchFirstPersonController::controller)
      .RunTime("audioSource", &TouchFirstPersonController::audioSource)
      .RunTime("cameraRest", &TouchFirstPersonController::cameraRest)
      .RunTime("standingHeight", &TouchFirstPersonController::standingHeight)
      .RunTime("pitch", &TouchFirstPersonController::pitch)
      .RunTime("verticalSpeed", &TouchFirstPersonController::verticalSpeed)
      .RunTime("bobPhase", &TouchFirstPersonController::bobPhase)
      .RunTime("bobWeight", &TouchFirstPersonController::bobWeight)
      .RunTime("landKick", &TouchFirstPersonController::landKick)
      .RunTime("crouched", &TouchFirstPersonController::crouched)
      .RunTime("wasGrounded", &TouchFirstPersonController::wasGrounded)
      .RunTime("groundTag", &TouchFirstPersonController::groundTag)
      .Op("PlayFootstep", &TouchFirstPersonController::PlayFootstep);
}
