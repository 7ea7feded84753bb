/*
 * Makes npcWaypointScript and its gizmoRadius known to the registry by name.
 */
#include "enemies/npc_waypoint.h"

#include "platform/reflect/registration.h"

void RegisterNpcWaypoint(Registry& r) {
  r.Class<npcWaypointScript, Behaviour>("npcWaypointScript").Field("gizmoRadius", &npcWaypointScript::gizmoRadius);
}
