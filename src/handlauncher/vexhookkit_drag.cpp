// Working on what a hand holds while its key stays down: pulling objects
// towards the player, climbing to handles, letting go, the green hand's power,
// and taking a hand back before what it holds is destroyed.

#include "handlauncher/vexhookkit.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/mesh_renderer.h"

void Vexhookkit::ReleaseObject(Transform* hand, Ref<GameObject>& grabbedObject, Transform* retractParent,
                               LineRenderer* /*cableRenderer*/, Transform* /*cableHolder*/) {
  // The cable needs nothing here: the fire-key handling hides it once the slot is empty.
  hand->SetParent(retractParent, true);
  Play(handretract, 0.5f);
  grabbedObject.Reset();
  if (hand == leftHand.Get()) {
    leftHandGrabbed = false;
  } else if (hand == rightHand.Get()) {
    rightHandGrabbed = false;
  }
}

void Vexhookkit::DragObject(Transform* hand, GameObject* grabbedObject) {
  // One countdown for both hands: holding both keys runs it down twice as fast.
  delayDrag -= time().deltaTime;
  if (delayDrag > 0 || !grabbedObject) return;

  const bool special = OnLayer(grabbedObject, kScanner) || OnLayer(grabbedObject, kHandle) ||
                       OnLayer(grabbedObject, kDefault) || OnLayer(grabbedObject, kSupply) ||
                       OnLayer(grabbedObject, kReceiver);
  if (!special) {
    if (hand == leftHand.Get()) PullStep(grabbedObject);
    if (hand == rightHand.Get() && righthandable) PullStep(grabbedObject);
  }

  // The climb looks at the buttons themselves, not at which hand this is: with
  // both held each call climbs twice.
  const bool climbable = OnLayer(grabbedObject, kHandle) && (greenhandout || purplehandout);
  bool letGo = false;
  if (climbable && input().GetMouseButton(kLeftFire)) letGo = ClimbStep(hand, grabbedObject);
  if (!letGo && climbable && input().GetMouseButton(kRightFire)) ClimbStep(hand, grabbedObject);
}

void Vexhookkit::PullStep(GameObject* target) {
  Transform* t = target->transform();
  const Vector3 toLauncher = transform()->position() - t->position();
  // Within reach of the hand the object is held where it is: pulled any
  // closer it would be shoved into the player's body, and the physics would
  // push the player back. It still counts as pulled (it blocks climbing).
  if (toLauncher.Magnitude() > pullReach) {
    const Vector3 step = toLauncher.Normalized() * dragSpeed * time().deltaTime;
    const float room = toLauncher.Magnitude() - pullReach;
    t->SetPosition(t->position() + Vector3::ClampMagnitude(step, room));
  } else if (Rigidbody* held = target->GetComponent<Rigidbody>()) {
    // Held, not dropped: the hand keeps it from falling out of reach again.
    if (!held->isKinematic()) held->SetVelocity(Vector3::zero);
  }
  hasbeengrabbed = true;
}

bool Vexhookkit::ClimbStep(Transform* hand, GameObject* target) {
  const Vector3 launcher = transform()->position();
  const Vector3 handlePos = target->transform()->position();
  const Vector3 d = (handlePos - launcher).Normalized();
  bool letGo = false;
  if (launcher.y < handlePos.y) {
    if (!hasbeengrabbed) rigidbodyObject->AddForce(Vector3::up * upforce, ForceMode::Force);
    releasedOnce = false;
  } else if (!releasedOnce) {
    // Level with the handle: let go once, to no parent at all. Only this call's
    // view of the slot empties; the launcher's slot still records the handle,
    // so the next press of that key is a release.
    hasbeengrabbed = true;
    Ref<GameObject> localSlot(target);
    ReleaseObject(hand, localSlot, nullptr, nullptr, nullptr);
    releasedOnce = true;
    Play(handretract, 1.0f);
    letGo = true;
  }
  if (!hasbeengrabbed) {
    Rigidbody* body = rigidbodyObject.operator->();
    // A body hanging on the cable does not keep gathering fall speed: a body
    // move keeps the velocity, and under gravity that fall would outrun the
    // climb within a third of a second and never lift the player.
    const Vector3 v = body->velocity();
    if (v.y < 0) body->SetVelocity(Vector3(v.x, 0, v.z));
    body->MovePosition(body->position() + d * dragSpeed * time().deltaTime);
  }
  return letGo;
}

void Vexhookkit::GreenPowerStep() {
  if (HasGreenPower) {
    Greenpowereffect->SetActive(true);
    GreenPowerLight->SetActive(true);
    if (auto* r = greenhandmeshrenderer->GetComponent<RendererBase>())
      if (r->sharedMaterial() != GreenGlow.Get()) r->SetSharedMaterial(GreenGlow.Get());
    greenpowerTime -= time().deltaTime;
    if (greenpowerTime <= 0) SwitchPowerOff();
  }
  // Enforced every frame, so other code cannot leave the glow on.
  if (!HasGreenPower) SwitchPowerOff();
}

void Vexhookkit::SwitchPowerOff() {
  HasGreenPower = false;
  Greenpowereffect->SetActive(false);
  GreenPowerLight->SetActive(false);
  if (auto* r = greenhandmeshrenderer->GetComponent<RendererBase>())
    if (r->sharedMaterial() != normalgreen.Get()) r->SetSharedMaterial(normalgreen.Get());
}

void Vexhookkit::OnBeforeDestroy(GameObject* dying) {
  // Something a hand rides or holds is about to go: bring the hand home first
  // so it is not destroyed with it, and count the slot as released.
  Transform* gone = dying->transform();
  auto takeBack = [&](Transform* hand, Transform* home) {
    if (!hand || !hand->IsChildOf(gone) || hand == gone) return false;
    if (home && home->IsChildOf(gone)) home = nullptr;
    hand->SetParent(home, true);
    return true;
  };
  struct Side {
    Ref<Transform>& hand;
    Ref<Transform>& home;
    Ref<GameObject>& slot;
    bool& out;
  };
  for (Side side : {Side{leftHand, leftRetractParent, leftGrabbedObject, leftHandGrabbed},
                    Side{rightHand, rightRetractParent, rightGrabbedObject, rightHandGrabbed}}) {
    Transform* hand = side.hand.Get();
    if (takeBack(hand, side.home.Get())) side.out = false;
    GameObject* held = side.slot.Get();
    if (!held || !held->transform()->IsChildOf(gone)) continue;
    // A battery on the hand is no longer carried, so tool selection unlocks.
    if (hand && held->transform()->IsChildOf(hand)) holdingBattery = false;
    side.slot.Reset();
    side.out = false;
    hasbeengrabbed = false;
  }
  // Tools not in the slot right now may still ride something.
  if (GameObject* g = GreenHand.Get())
    takeBack(g->transform(), GreenHandParent ? GreenHandParent->transform() : nullptr);
  if (GameObject* p = PurpleHand.Get())
    takeBack(p->transform(), PurpleHandParent ? PurpleHandParent->transform() : nullptr);
  if (GameObject* e = EMPTY.Get()) takeBack(e->transform(), transform());
}
