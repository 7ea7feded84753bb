/*
 * Moves the rope hands, throws the player when the rope is overstretched, and runs two simpler
 * raycast grabs. ControlMobileHand writes the held flag into its GrabHands every frame; the hand
 * turns that flag into a target by casting from the camera, and moves towards it on the next
 * Update, because the motion code runs ahead of the code that picks targets. HandsManager sums how
 * far both hands are from home into CurrentUse, which decides between walking and being pulled;
 * the hands read it back through a slot shared by the world. Vexhook and Grabsystem work
 * independently of that chain.
 */
#include "handlauncher/rope_hands.h"

#include <algorithm>

#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/input/keycode_codec.h"
#include "platform/math/mathf.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/collision.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/reflect/registration.h"
#include "platform/render/camera.h"
#include "platform/render/effects.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectables.h"
#include "player/haptics.h"

namespace {
constexpr float kStickDistance = 0.6f;  // a hand this close to its target sticks
}

// --- GrabHands -------------------------------------------------------------------

void GrabHands::Start() {
  // Home is kept in local space, so it travels with the rig. HandsManager measures rope use from
  // this same point.
  StartPosition = transform()->localPosition();
  rotationStart = transform()->localRotation();
}

void GrabHands::ReturnStep() {
  const float k = Mathf::Clamp(RetractSpeed * 2 * Mathf::PI, 0.0f, 1.0f);
  Transform* t = transform();
  t->SetLocalPosition(t->localPosition() + (StartPosition - t->localPosition()) * k);
  t->SetLocalRotation(rotationStart);
}

// Runs in a fixed order: cable, stick test, motion, rope limit, then state changes. Motion acts on
// the flags and target left by the previous frame, so a shot picked at the bottom starts to move
// the hand one frame later.
void GrabHands::Update() {
  Transform* t = transform();
  if (LineRenderer* cable = lineRender.Get()) {
    Transform* from = exitPoint.Get();
    Transform* to = enterPoint.Get();
    if (from && to) {
      // Only raises the count, so a line set up with more points keeps them; the first two are the
      // ones written here.
      if (cable->positionCount() < 2) cable->SetPositionCount(2);
      cable->SetPosition(0, from->position());
      cable->SetPosition(1, to->position());
    }
  }

  // Measured before the hand moves this frame and against the target of an earlier one; the idle
  // test at the bottom relies on the same value. DesfreezeHand keeps a hand that was just let go
  // from sticking again to the point it still touches.
  const float d = Vector3::Distance(t->position(), ShotPos);
  if (d <= kStickDistance && !DesfreezeHand) FreezeDontMove = true;

  if (usingHand) {
    // Without a hit normal (before any hit, after a miss) the turn is the identity.
    t->SetRotation(Quaternion::FromToRotation(-t->up(), hitNormal_) * t->rotation());
    // A stuck hand is put back on ShotPos every frame, so it stays on the surface while the rig
    // moves under it. Grabbing limits the buzz to the first stuck frame.
    if (FreezeDontMove) {
      t->SetPosition(ShotPos);
      if (!Grabbing) Buzz(*this, 0.4f, 0.12f);
      Grabbing = true;
    } else {
      // Blends by a share of the remaining distance: ShootSpeed 10 at a deltaTime of 0.02 covers
      // 0.2, so 10 units become 8, then 6.4. The clamp stops a long frame from overshooting the
      // target.
      t->SetPosition(Vector3::Lerp(t->position(), ShotPos, Mathf::Clamp(ShootSpeed * time().deltaTime, 0.0f, 1.0f)));
    }
  }

  // An overstretched rope hauls both hands in, every frame, whatever they do.
  if (HandsManager* manager = HandsManager::instance(world());
      manager && manager->CurrentUse >= manager->MaxRopeMeMetters + 2) {
    if (t->position() != Vector3::zero) ReturnStep();
    // Leaving here skips the state changes, so pressing or letting go of the control has no effect
    // until CurrentUse drops. With the default limit of 20 this starts at 22, two units after
    // HandsManager begins to pull the body.
    return;
  }

  // While stuck and held, no new ray is cast, so looking around does not move the target.
  if (FreezeDontMove) {
    if (!UsingHand) {
      FreezeDontMove = false;
      DesfreezeHand = true;
    }
  } else if (NotAction) {
    ReturnStep();
    // Grabbing must drop here for the next stick to buzz again.
    if (Vector3::Distance(t->localPosition(), StartPosition) <= 1 && !UsingHand) {
      NotAction = false;
      Grabbing = false;
    }
  } else if (UsingHand) {
    Transform* cam = Cam->transform();
    RaycastHit hit;
    // Cast again on every held frame until the hand sticks, so the target follows the view during
    // flight.
    if (physics().Raycast(cam->position(), cam->forward(), hit, MaxHandsDistanceShot, HandCollisionMask)) {
      ShotPos = hit.point;
      ShotRot = hit.normal;
      hitPoint_ = hit.point;
      hitNormal_ = hit.normal;
      // Only a hit lifts the block on sticking. After a release followed by a miss, the hand can
      // approach its old target but does not freeze there.
      DesfreezeHand = false;
    } else {
      // A miss leaves an empty hit behind; the hand flies to the previous target.
      hitPoint_ = Vector3::zero;
      hitNormal_ = Vector3::zero;
    }
    usingHand = true;
  } else {
    if (usingHand) ReturnStep();
    // Since d dates from the top of the frame, a hand let go from a surface still counts as at its
    // target: it gets one return step and goes idle in the same frame. A clamped k of 1 makes that
    // single step the whole way home.
    if (d <= kStickDistance) {
      usingHand = false;
      FreezeDontMove = false;
      DesfreezeHand = true;
      Grabbing = false;
    }
  }
}

// --- HandsManager -----------------------------------------------------------------

HandsManager* HandsManager::instance(World& world) { return world.Shared<HandsManagerShared>().instance.Get(); }
Ref<HandsManager> HandsManager::SharedRef() const { return world().Shared<HandsManagerShared>().instance; }

// The first live manager keeps the slot; a later one in the same world does not replace it, though
// its own Update still runs.
void HandsManager::Awake() {
  // A manager left over from a scene that is gone does not count.
  Ref<HandsManager>& shared = world().Shared<HandsManagerShared>().instance;
  if (!shared.Get()) shared = this;
}

// Hands the player over between two movers that must not both be active. Walking enables the
// capsule and walker and freezes the body; otherwise both are off and only the body's rotation is
// locked, so impulses can move it.
void HandsManager::SetWalking(bool walking) {
  Behaviour* walker = fps.operator->();
  if (auto* capsule = walker->GetComponent<CharacterController>()) capsule->SetEnabled(walking);
  walker->SetEnabled(walking);
  Rigidbody* body = playerBody.operator->();
  const RigidbodyConstraints want = walking ? RigidbodyConstraints::FreezeAll : RigidbodyConstraints::FreezeRotation;
  // Setting the same constraints again would rebuild the body every frame.
  if (body->constraints() != want) {
    // Stops the body before it is frozen, so speed from the fling does not carry over into
    // walking.
    if (walking) body->SetVelocity(Vector3::zero);
    body->SetConstraints(want);
  }
}

void HandsManager::Update() {
  GrabHands* right = Right.operator->();
  GrabHands* left = Left.operator->();
  // Rope use is the sum of both local distances divided by pi. Hands 31.4 units out each give 62.8
  // / 3.14, about 20, which reaches the default limit; one alone gives 10 and a half-full bar.
  CurrentUse = (Vector3::Distance(right->transform()->localPosition(), right->StartPosition) +
                Vector3::Distance(left->transform()->localPosition(), left->StartPosition)) /
               Mathf::PI;
  if (Image* bar = fillAmount.Get()) bar->SetFillAmount(std::abs(CurrentUse / MaxRopeMeMetters));

  // Strictly less: use exactly at the limit already counts as overstretched.
  if (CurrentUse < MaxRopeMeMetters) {
    SetWalking(true);
    return;
  }
  const Vector3 middle = (right->transform()->position() + left->transform()->position()) * 0.5f;
  Vector3 toHands = middle - fps->transform()->position();
  // A player standing right between the hands has no direction to be pulled in, so the push
  // becomes zero instead of dividing by a length near zero.
  toHands = toHands.Magnitude() > 0.00001f ? toHands.Normalized() : Vector3::zero;
  // Added once per frame without deltaTime, so the total pull grows with the frame rate.
  playerBody->AddForce(toHands * Force, ForceMode::Impulse);
  SetWalking(false);
}

// --- ControlMobileHand --------------------------------------------------------------

void ControlMobileHand::OnPointerDown(const PointerEventData&) { UsingControl = true; }
void ControlMobileHand::OnPointerUp(const PointerEventData&) { UsingControl = false; }

// Overwrites UsingHand each frame, so a value set elsewhere does not last. Touch and key are
// joined by "or": the hand is let go only when both are up.
void ControlMobileHand::Update() {
  const bool keyHeld = key != KeyCode::None && input().GetKey(key);
  if (GrabHands* h = Hand.Get()) h->UsingHand = UsingControl || keyHeld;
}

// --- Vexhook ------------------------------------------------------------------------

void Vexhook::Start() {
  mainCamera = MainCamera(world());
  // One click runs the grab and then the release of its side.
  Ref<Vexhook> self(this);
  if (Button* b = buttonLeft.Get()) {
    b->AddListener([self] {
      if (Vexhook* v = self.Get()) v->GrabButtonLeftPressed();
    });
    b->AddListener([self] {
      if (Vexhook* v = self.Get()) v->GrabButtonLeftReleased();
    });
  } else {
    log().Warning("Vexhook on " + Path() + ": buttonLeft is not set; the left hand has no button");
  }
  if (Button* b = buttonRight.Get()) {
    b->AddListener([self] {
      if (Vexhook* v = self.Get()) v->GrabButtonRightPressed();
    });
    b->AddListener([self] {
      if (Vexhook* v = self.Get()) v->GrabButtonRightReleased();
    });
  } else {
    log().Warning("Vexhook on " + Path() + ": buttonRight is not set; the right hand has no button");
  }
}

void Vexhook::GrabButtonLeftPressed() { TryGrabObjectLeft(); }
void Vexhook::GrabButtonLeftReleased() { ReleaseObjectLeft(); }
void Vexhook::GrabButtonRightPressed() { TryGrabObjectRight(); }
void Vexhook::GrabButtonRightReleased() { ReleaseObjectRight(); }
void Vexhook::TryGrabObjectLeft() { TryGrab(vexhookHandLeft, handLocationLeft, isGrabbingLeft, originalParentLeft); }
void Vexhook::TryGrabObjectRight() {
  TryGrab(vexhookHandRight, handLocationRight, isGrabbingRight, originalParentRight);
}
void Vexhook::ReleaseObjectLeft() { Release(vexhookHandLeft, isGrabbingLeft, originalParentLeft); }
void Vexhook::ReleaseObjectRight() { Release(vexhookHandRight, isGrabbingRight, originalParentRight); }

// Casts from the side's location, not from the hand. A miss changes nothing, so the hand stays on
// whatever it rode before.
void Vexhook::TryGrab(Ref<Transform>& hand, Ref<Transform>& location, bool& grabbing, Ref<Transform>& originalParent) {
  Transform* from = location.operator->();
  RaycastHit hit;
  if (!physics().Raycast(from->position(), from->forward(), hit, grabDistance, grabbableLayer)) return;
  Transform* h = hand.operator->();
  h->SetParent(hit.collider->transform());
  // Puts the hand at the origin of the struck object, not at the point the ray met.
  h->SetLocalPosition(Vector3::zero);
  grabbing = true;
  // Read after the reparenting, so this holds the struck object. Release then sets the same parent
  // again, which leaves the hand riding that object after a click.
  originalParent = h->parent();
}

void Vexhook::Release(Ref<Transform>& hand, bool& grabbing, Ref<Transform>& originalParent) {
  if (!grabbing) return;
  grabbing = false;
  hand->SetParent(originalParent.Get());
}

// Closes a clamped share of the gap each frame: grabSpeed 5 at 0.02 s gives a tenth. Update calls
// it only while a side's grabbing flag is set; a click or key sets and clears that flag in one go,
// so this acts on a grab made without its release.
void Vexhook::MoveVexhookHand(Transform* hand, Transform* handLocation) {
  if (!hand || !handLocation) return;
  hand->SetPosition(Vector3::Lerp(hand->position(), handLocation->position(),
                                  Mathf::Clamp(time().deltaTime * grabSpeed, 0.0f, 1.0f)));
}

void Vexhook::Update() {
  // A key works its hook as a click does, whether its button shows or not.
  const Input& in = input();
  if (keyLeft != KeyCode::None && in.GetKeyDown(keyLeft)) {
    GrabButtonLeftPressed();
    GrabButtonLeftReleased();
  }
  if (keyRight != KeyCode::None && in.GetKeyDown(keyRight)) {
    GrabButtonRightPressed();
    GrabButtonRightReleased();
  }
  if (isGrabbingLeft) MoveVexhookHand(vexhookHandLeft.Get(), handLocationLeft.Get());
  if (isGrabbingRight) MoveVexhookHand(vexhookHandRight.Get(), handLocationRight.Get());
}

// --- Grabsystem -----------------------------------------------------------------------

void Grabsystem::GrabObject() {
  RaycastHit hit;
  Transform* t = transform();
  if (!physics().Raycast(t->position(), t->forward(), hit, grabDistance, grabbableLayer)) return;
  grabObject = hit.transform;
  // Kinematic while held, so physics does not work against the position Update writes each frame.
  if (hit.rigidbody) hit.rigidbody->SetIsKinematic(true);
}

void Grabsystem::ReleaseObject() {
  Transform* held = grabObject.Get();
  // Covers both nothing held and a held object that has since gone.
  if (!held) return;
  if (auto* rb = held->GetComponent<Rigidbody>()) rb->SetIsKinematic(false);
  grabObject.Reset();
}

// Release, carry, then grab: if the button goes up and down within one frame, the old object is
// dropped before a new one is taken. A fresh grab is first moved in front on the next frame.
void Grabsystem::Update() {
  const Input& in = input();
  if (in.GetButtonUp("Fire1")) ReleaseObject();
  // Placed directly, so a held object goes through walls.
  if (Transform* held = grabObject.Get())
    held->SetPosition(transform()->position() + transform()->forward() * grabDistance);
  if (in.GetButtonDown("Fire1")) GrabObject();
}

// --- registration ----------------------------------------------------------------------

void RegisterRopeHands(Registry& r) {
  // This function is a friend of the classes with private state, which is what lets it bind
  // members such as hitPoint_ and grabObject.
  r.Enum<Hands>();
  r.Class<GrabHands, Behaviour>("GrabHands")
      .Field("Cam", &GrabHands::Cam)
      .Field("hand", &GrabHands::hand)
      .Field("MaxHandsDistanceShot", &GrabHands::MaxHandsDistanceShot)
      .Field("HandCollisionMask", &GrabHands::HandCollisionMask)
      .Field("UseKey", &GrabHands::UseKey)
      .Field("ShootSpeed", &GrabHands::ShootSpeed)
      .Field("RetractSpeed", &GrabHands::RetractSpeed)
      .Field("StartPosition", &GrabHands::StartPosition)
      .Field("ShotPos", &GrabHands::ShotPos)
      .Field("ShotRot", &GrabHands::ShotRot)
      .Field("rotationStart", &GrabHands::rotationStart)
      .Field("usingHand", &GrabHands::usingHand)
      .RunTime("hitPoint", &GrabHands::hitPoint_)
      .RunTime("hitNormal", &GrabHands::hitNormal_)
      .Field("FreezeDontMove", &GrabHands::FreezeDontMove)
      .Field("DesfreezeHand", &GrabHands::DesfreezeHand)
      .Field("NotAction", &GrabHands::NotAction)
      .Field("Grabbing", &GrabHands::Grabbing)
      .Field("UsingHand", &GrabHands::UsingHand)
      .Field("enterPoint", &GrabHands::enterPoint)
      .Field("exitPoint", &GrabHands::exitPoint)
      .Field("lineRender", &GrabHands::lineRender);
  r.Class<HandsManager, Behaviour>("HandsManager")
      .ReadOnly("instance", &HandsManager::SharedRef)
      .Field("MaxRopeMeMetters", &HandsManager::MaxRopeMeMetters)
      .Field("CurrentUse", &HandsManager::CurrentUse)
      .Field("fillAmount", &HandsManager::fillAmount)
      .Field("fps", &HandsManager::fps)
      .Field("playerBody", &HandsManager::playerBody)
      .Field("Force", &HandsManager::Force)
      .Field("Left", &HandsManager::Left)
      .Field("Right", &HandsManager::Right);
  r.Class<ControlMobileHand, Behaviour>("ControlMobileHand")
      .Field("UsingControl", &ControlMobileHand::UsingControl)
      .Field("Hand", &ControlMobileHand::Hand)
      .Field("key", &ControlMobileHand::key);
  r.Class<Vexhook, Behaviour>("Vexhook")
      .Field("grabDistance", &Vexhook::grabDistance)
      .Field("grabSpeed", &Vexhook::grabSpeed)
      .Field("grabbableLayer", &Vexhook::grabbableLayer)
      .Field("vexhookHandLeft", &Vexhook::vexhookHandLeft)
      .Field("vexhookHandRight", &Vexhook::vexhookHandRight)
      .Field("handLocationLeft", &Vexhook::handLocationLeft)
      .Field("handLocationRight", &Vexhook::handLocationRight)
      .Field("buttonLeft", &Vexhook::buttonLeft)
      .Field("buttonRight", &Vexhook::buttonRight)
      .Field("keyLeft", &Vexhook::keyLeft)
      .Field("keyRight", &Vexhook::keyRight)
      .RunTime("isGrabbingLeft", &Vexhook::isGrabbingLeft)
      .RunTime("isGrabbingRight", &Vexhook::isGrabbingRight)
      .RunTime("isRetractingLeft", &Vexhook::isRetractingLeft)
      .RunTime("isRetractingRight", &Vexhook::isRetractingRight)
      .RunTime("mainCamera", &Vexhook::mainCamera)
      .RunTime("originalParentLeft", &Vexhook::originalParentLeft)
      .RunTime("originalParentRight", &Vexhook::originalParentRight)
      .Op("GrabButtonLeftPressed", &Vexhook::GrabButtonLeftPressed)
      .Op("GrabButtonLeftReleased", &Vexhook::GrabButtonLeftReleased)
      .Op("GrabButtonRightPressed", &Vexhook::GrabButtonRightPressed)
      .Op("GrabButtonRightReleased", &Vexhook::GrabButtonRightReleased)
      .Op("TryGrabObjectLeft", &Vexhook::TryGrabObjectLeft)
      .Op("TryGrabObjectRight", &Vexhook::TryGrabObjectRight)
      .Op("ReleaseObjectLeft", &Vexhook::ReleaseObjectLeft)
      .Op("ReleaseObjectRight", &Vexhook::ReleaseObjectRight);
  r.Class<Grabsystem, Behaviour>("Grabsystem")
      .Field("grabDistance", &Grabsystem::grabDistance)
      .Field("grabbableLayer", &Grabsystem::grabbableLayer)
      .RunTime("grabObject", &Grabsystem::grabObject);
  r.Class<Vexhk, Behaviour>("Vexhk");
}
