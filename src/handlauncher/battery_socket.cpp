/*
 * The trigger callback works as a latch: it tests the entering object, seats it and sets
 * `powered`, and from then on Update moves the door a little each frame. Nothing here clears
 * `powered`, so later batteries are ignored.
 */
#include "handlauncher/battery_socket.h"

#include "handlauncher/powered_door.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/reflect/registration.h"

void BatterySocket::OnTriggerEnter(Collider* other) {
  if (powered || !other) return;
  GameObject* b = other->gameObject();
  if (!batteryLayers.Contains(b->layer)) return;
  // With a rigidbody, being kinematic marks the battery as carried; without one, having a parent
  // does.
  Rigidbody* body = b->GetComponent<Rigidbody>();
  // A battery still on a hand is carried, not thrown in.
  const bool loose = body ? !body->isKinematic() : b->transform()->parent() == nullptr;
  if (!loose) return;
  if (body) {
    // The motion is cleared while the body is still dynamic; being kinematic then keeps forces
    // from pushing it off the seat.
    body->SetVelocity(Vector3::zero);
    body->SetIsKinematic(true);
  }
  Transform* seat = mount ? mount.Get() : transform();
  b->transform()->SetParent(seat, true);
  b->transform()->SetPositionAndRotation(seat->position(), seat->rotation());
  // Both fields are set before onPowered fires, so a listener finds isPowered() true and
  // heldBattery() filled.
  battery = b;
  powered = true;
  if (AudioSource* source = audioSource.Get()) source->PlayOneShot(insertSound, 1);
  log().Info("Battery " + b->name + " seated in " + gameObject()->name);
  onPowered.Invoke();
}

void BatterySocket::Update() {
  if (!powered) return;
  Transform* d = door.Get();
  if (!d) return;
  // At the default speed of 2, a 0.02 s frame moves the door 0.04 units, and the 2.5 unit opening
  // takes 1.25 s.
  SlideDoorOpen(*d, hasClosedPose, closedPosition, openOffset, openSpeed * time().deltaTime);
}

void RegisterBatterySocket(Registry& r) {
  r.Class<BatterySocket, Behaviour>("BatterySocket")
      .Field("batteryLayers", &BatterySocket::batteryLayers)
      .Field("mount", &BatterySocket::mount)
      .Field("door", &BatterySocket::door)
      .Field("openOffset", &BatterySocket::openOffset)
      .Field("openSpeed", &BatterySocket::openSpeed)
      .Field("audioSource", &BatterySocket::audioSource)
      .Field("insertSound", &BatterySocket::insertSound)
      .Field("onPowered", &BatterySocket::onPowered)
      .RunTime("powered", &BatterySocket::powered)
      .RunTime("battery", &BatterySocket::battery);
}
