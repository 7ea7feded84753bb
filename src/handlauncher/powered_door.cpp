/*
 * Update has two phases: it polls the launcher until the power condition holds once, then moves
 * the door on every later frame. The sliding helper keeps no state of its own; each caller owns
 * the stored closed pose.
 */
#include "handlauncher/powered_door.h"

#include "handlauncher/vexhookkit.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/reflect/registration.h"

void PoweredDoor::Update() {
  if (!powered) {
    Vexhookkit* kit = launcher.Get();
    if (!kit) return;
    GameObject* green = kit->GreenHand.Get();
    // Power counts only while the green hand, selected and charged, holds this receiver.
    if (!green || !kit->greenhandout || !kit->HasGreenPower || green->transform()->parent() == nullptr ||
        !green->transform()->IsChildOf(transform()))
      return;
    // Latched before the event, so listeners see isPowered() as true, and the door keeps opening
    // after the green hand leaves.
    powered = true;
    log().Info("Power delivered to " + gameObject()->name);
    onPowered.Invoke();
  }
  Transform* d = door.Get();
  if (!d) return;
  SlideDoorOpen(*d, hasClosedPose, closedPosition, openOffset, openSpeed * time().deltaTime);
}

// Callers must pass the same hasClosedPose and closedPosition each time; a fresh pair would take a
// half-open door as closed and push it further.
void SlideDoorOpen(Transform& door, bool& hasClosedPose, Vector3& closedPosition, const Vector3& openOffset,
                   float maxStep) {
  if (!hasClosedPose) {
    closedPosition = door.localPosition();
    hasClosedPose = true;
  }
  const Vector3 open = closedPosition + openOffset;
  // MoveTowards stops exactly on the target, so the comparison ends the writes once the door is
  // open. From a height of 1 with an offset of 2.5, it rests at 3.5.
  if (door.localPosition() != open) door.SetLocalPosition(Vector3::MoveTowards(door.localPosition(), open, maxStep));
}

void RegisterPoweredDoor(Registry& r) {
  r.Class<PoweredDoor, Behaviour>("PoweredDoor")
      .Field("launcher", &PoweredDoor::launcher)
      .Field("door", &PoweredDoor::door)
      .Field("openOffset", &PoweredDoor::openOffset)
      .Field("openSpeed", &PoweredDoor::openSpeed)
      .Field("onPowered", &PoweredDoor::onPowered)
      .RunTime("powered", &PoweredDoor::powered);
}
