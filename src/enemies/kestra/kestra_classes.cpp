/*
 * Hands the registry to the registration function of each class group in the enemy package, in a
 * fixed order; it has no first-run guard of its own.
 */
#include "enemies/kestra/kestra_classes.h"

#include "enemies/gun_and_targets.h"
#include "enemies/kestra/ai_data.h"
#include "enemies/kestra/enemy_ai.h"
#include "enemies/kestra/enemy_radar.h"
#include "enemies/kestra/health_and_damage.h"
#include "enemies/kestra/waypoint_creator.h"
#include "enemies/npc_waypoint.h"
#include "platform/reflect/registry.h"

void RegisterKestraClasses(Registry& r) {
  RegisterAIData(r);
  RegisterEnemyRadar(r);
  RegisterEnemyAI(r);
  RegisterHealthAndDamage(r);
  RegisterWaypointCreator(r);
  RegisterGunAndTargets(r);
  RegisterNpcWaypoint(r);
}
