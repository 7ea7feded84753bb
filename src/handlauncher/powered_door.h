#pragma once
// A door (or anything else) worked by green power: it sits on a power
// receiver and opens once the launcher's green hand, still carrying power,
// holds the receiver. Opening fires onPowered once and slides `door` by
// openOffset (in the door's parent space) at openSpeed units per second.
// The scene gives the launcher, and the door to move or an event list, or both.

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/transform.h"
#include "platform/math/vector3.h"
#include "platform/reflect/event_list.h"

class Registry;
class Vexhookkit;

class PoweredDoor : public Behaviour {
 public:
  Ref<Vexhookkit> launcher;
  Ref<Transform> door;
  Vector3 openOffset = Vector3(0, 2.5f, 0);
  float openSpeed = 2;  // units per second
  EventList onPowered;

  void Update() override;
  bool isPowered() const { return powered; }

 private:
  friend void RegisterPoweredDoor(Registry& r);
  bool powered = false;
  bool hasClosedPose = false;
  Vector3 closedPosition;
};

// Slides a door from the pose it had on the first call towards that pose + openOffset
// (in its parent's space), by at most maxStep: the powered door and the battery socket.
void SlideDoorOpen(Transform& door, bool& hasClosedPose, Vector3& closedPosition, const Vector3& openOffset,
                   float maxStep);

void RegisterPoweredDoor(Registry& r);
