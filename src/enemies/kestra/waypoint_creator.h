#pragma once
// A level-building aid: makes a new patrol waypoint under an AI rig's root, a
// small yellow trigger sphere marked with WaypointIdentifier. The controller
// hides waypoints when it starts, so they show only while building a level.

#include "platform/core/component.h"

class Registry;
class GameObject;

namespace Tarnel::Kestra::Waypoint {

class WaypointCreator : public Behaviour {
 public:
  // Makes a waypoint under go (the rig root); it becomes the last patrol point.
  void CreateNewWaypoint(GameObject* go);
};

}  // namespace Tarnel::Kestra::Waypoint

void RegisterWaypointCreator(Registry& r);
