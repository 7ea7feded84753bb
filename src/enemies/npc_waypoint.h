#pragma once
// A patrol point of the other characters; it only draws itself while a level
// is being built (a cyan wire sphere and a small red cube).

#include "platform/core/component.h"

class Registry;

class npcWaypointScript : public Behaviour {
 public:
  float gizmoRadius = 0.3f;
};

void RegisterNpcWaypoint(Registry& r);
