// Grab resolution: what a fired hand finds ahead of it and what that does.
// Six probes run on every shot, always in the same order, each acting on its
// own hit before the next one casts; the slot keeps the last object filled in.

#include <string>

#include "handlauncher/vexhookkit.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"

void Vexhookkit::TryGrab(Transform* hand, Ref<GameObject>& grabbedObject) {
  if (!hand) return;
  // Every probe starts from the same pose: nothing in a shot moves the hand
  // before the next frame (the flights only start blending then).
  const Vector3 origin = hand->position();
  const Vector3 direction = hand->forward();
  auto probe = [&](LayerMask mask, RaycastHit& hit) {
    return physics().Raycast(origin, direction, hit, maxDistance, mask.value);
  };
  RaycastHit hit;

  if (probe(grabbableLayer, hit)) CommonGrab(hand, grabbedObject, hit);

  if (probe(purplehandscanner, hit)) {
    GameObject* target = hit.collider->gameObject();
    if (!WouldCarryItself(hand, target->transform(), false)) {
      CommonGrab(hand, grabbedObject, hit);
      ScannerBoost(hand, target);
    }
  }

  if (probe(battery, hit)) BatteryPickup(hand, grabbedObject, hit);

  if (probe(handle, hit)) CommonGrab(hand, grabbedObject, hit);

  if (probe(greenSupply, hit)) {
    GameObject* target = hit.collider->gameObject();
    if (!WouldCarryItself(hand, target->transform(), false)) {
      CommonGrab(hand, grabbedObject, hit);
      TakePower(hand, target);
    }
  }

  if (probe(greenReceiver, hit)) {
    GameObject* target = hit.collider->gameObject();
    if (!WouldCarryItself(hand, target->transform(), false)) {
      CommonGrab(hand, grabbedObject, hit);
      DeliverPower(hand, target);
    }
  }
}

bool Vexhookkit::WouldCarryItself(Transform* hand, Transform* target, bool targetRidesHand) {
  // A hand that hits what it carries (or the other hand riding it) would end
  // up its own ancestor; that probe counts as a miss.
  const bool cycle = targetRidesHand ? hand->IsChildOf(target) : target->IsChildOf(hand);
  if (!cycle) return false;
  log().Warning(Str("Vexhookkit: ", hand->gameObject()->name, " and ", target->gameObject()->name,
                    " already carry one another; the shot misses"));
  return true;
}

void Vexhookkit::MarkOut(Transform* hand) {
  if (hand == leftHand.Get()) {
    leftHandPlaceholder = hand;
    leftHandGrabbed = true;
  } else if (hand == rightHand.Get()) {
    rightHandPlaceholder = hand;
    rightHandGrabbed = true;
  }
}

void Vexhookkit::CommonGrab(Transform* hand, Ref<GameObject>& grabbedObject, const RaycastHit& hit) {
  GameObject* target = hit.collider->gameObject();
  if (WouldCarryItself(hand, target->transform(), false)) return;
  grabbedObject = target;
  MarkOut(hand);
  StartCoroutine(SmoothMove(hand, hit.point, target->transform()->rotation()));
  hand->SetParent(target->transform(), true);
  // Told before the target goes away, so the hand is taken back first.
  WatchDestroy(target);
  log().Debug("Layer Name of grabbedObject: " + LayerName(target->layer));
  // The flare launcher's placeholder hand grabs silently.
  if (!(FlareHandOut && hand != leftHand.Get())) Play(handgrab, 0.7f);
}

void Vexhookkit::ScannerBoost(Transform* hand, GameObject* target) {
  if (hand != rightHand.Get() || !OnLayer(target, kScanner) || !purplehandout) return;
  log().Debug("boost");
  canboost = true;
  rigidbodyObject->AddForce(Vector3::up * upwardForce, ForceMode::Impulse);
  Play(electricbuzz, 1.1f);
  retractTimer = delayBeforeRetract;
  Play(electricbuzz, 1.3f);
}

void Vexhookkit::BatteryPickup(Transform* hand, Ref<GameObject>& grabbedObject, const RaycastHit& hit) {
  if (FlareHandOut && hand == rightHand.Get()) {
    canPickupBattery = false;
    return;
  }
  GameObject* b = hit.collider->gameObject();
  // A battery the hand rides (it is also on another probe's mask) cannot be
  // carried by that hand.
  if (WouldCarryItself(hand, b->transform(), true)) return;
  canPickupBattery = true;
  grabbedObject = b;
  holdingBattery = true;
  batterytimer = 0.1f;
  MarkOut(hand);
  StartCoroutine(SmoothMove(hand, hit.point, b->transform()->rotation()));
  b->transform()->SetParent(hand, true);
  WatchDestroy(b);
  if (hand == rightHand.Get()) {
    Transform* mount = RightBatteryLocation->transform();
    b->transform()->SetPositionAndRotation(mount->position(), mount->rotation());
  } else if (hand == leftHand.Get()) {
    Transform* mount = LeftBatteryLocation->transform();
    b->transform()->SetPositionAndRotation(mount->position(), mount->rotation());
  }
  if (Rigidbody* body = b->GetComponent<Rigidbody>()) body->SetIsKinematic(true);
  log().Debug("Layer Name of grabbedObject: " + LayerName(b->layer));
  log().Debug("boost");
  canboost = true;
  retractTimer = delayBeforeRetract;
  if (!(FlareHandOut && hand != leftHand.Get())) Play(handgrab, 0.7f);
  log().Debug("letgo");
  if (canrealesebattery) ThrowBattery(hand, b);
}

void Vexhookkit::ThrowBattery(Transform* hand, GameObject* b) {
  b->transform()->SetParent(nullptr, true);
  // A battery without a body or a collider is simply dropped where it is.
  Rigidbody* body = b->GetComponent<Rigidbody>();
  if (body) body->SetIsKinematic(false);
  if (Collider* collider = b->GetComponent<Collider>()) collider->SetEnabled(true);
  holdingBattery = false;
  if (body) body->AddForce(hand->forward() * throwforce, ForceMode::Impulse);
  canrealesebattery = false;
}

void Vexhookkit::TakePower(Transform* hand, GameObject* target) {
  if (hand != rightHand.Get() || !OnLayer(target, kSupply) || !greenhandout) return;
  // Always a full charge, whatever was left or configured.
  greenpowerTime = 10;
  HasGreenPower = true;
  Play(grabElectricity, 1.1f);
  canboost = true;
  retractTimer = delayBeforeRetract;
}

void Vexhookkit::DeliverPower(Transform* hand, GameObject* target) {
  if (hand != rightHand.Get() || !OnLayer(target, kReceiver) || !greenhandout) return;
  canboost = true;
  // The power runs out a moment after touching the receiver, carried or not.
  greenpowerTime = 0.2f;
  Play(electricbuzz, 1.1f);
  retractTimer = delayBeforeRetract;
}
