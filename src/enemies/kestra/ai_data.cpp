/*
 * Prepares the settings of one enemy rig for the controller that reads them and registers the
 * rig's types with the reflection registry. Awake settles which object is the player and then
 * fills the derived values, and Update derives them again so that an edit to sightDistance or
 * delayBeforeDestroy carries through while the level runs. One derived value, the destroy delay,
 * is kept in the world and not in the rig, so all rigs write to the same slot.
 */
#include "enemies/kestra/ai_data.h"

#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/reflect/registration.h"

namespace Tarnel::Kestra::Enemy {

namespace {
// Fetched through the world, so the delay can be read without holding an AIData. It is 0 until a
// rig has run RefreshDerived.
struct AIDataShared {
  float delayB4Destroy = 0;
};
}  // namespace

// A player set in advance is kept. Otherwise the name is tried before the tag, and if both fail
// player stays null, which EnemyAI handles with a search of its own and, failing that, by
// switching itself off.
void AIData::Awake() {
  if (!player) {
    GameObject* found = Find("Player");
    if (!found) found = FindWithTag("Player");
    player = found;
  }
  // Nothing in the game answers it; rigs built by other tools may.
  BroadcastMessage("setPlayer", Arg(static_cast<Object*>(player.Get())));
  // Without this call retreatDistance would still be 0 until the first Update, and a controller
  // reading it then would take any remaining path as too long a chase.
  RefreshDerived();
}

void AIData::Update() { RefreshDerived(); }

void AIData::RefreshDerived() {
  // A third is added to the sight distance: 12 gives 12 + 4 = 16. A value entered by hand for
  // retreatDistance is overwritten here.
  retreatDistance = sightDistance + sightDistance / 3;
  world().Shared<AIDataShared>().delayB4Destroy = delayBeforeDestroy;
}

float AIData::delayB4Destroy(World& world) { return world.Shared<AIDataShared>().delayB4Destroy; }

// Reports the shared delay, not this rig's own setting: with two rigs set to 3 and 5, both return
// 5 if the second refreshed last. A behaviour without a game object gives 0, because the world is
// not asked for then.
float AIData::delayB4DestroyValue() const { return gameObject() ? delayB4Destroy(world()) : 0; }

}  // namespace Tarnel::Kestra::Enemy

void RegisterAIData(Registry& r) {
  using namespace Tarnel::Kestra::Enemy;
  r.Enum<AnimationType>();
  r.Enum<VorlicTriggerType>();
  r.Enum<AIData::EnemyType>();
  // Registered as a record because the AnimInt fields of AIData hold it by value.
  r.Record<IntTrigger>("Tarnel.Kestra.Enemy.IntTrigger")
      .Field("triggerName", &IntTrigger::triggerName)
      .Field("intValue", &IntTrigger::intValue);
  r.Class<KestraIdentifier, Behaviour>("Tarnel.Kestra.Enemy.KestraIdentifier");
  r.Class<WaypointIdentifier, Behaviour>("WaypointIdentifier");
  // The strings are separate from the C++ member names, so renaming a member does not rename its
  // entry. delayB4Destroy goes through a getter, as no member of AIData stands behind it.
  r.Class<AIData, Behaviour>("Tarnel.Kestra.Enemy.AIData")
      .Field("player", &AIData::player)
      .Field("walkSpeed", &AIData::walkSpeed, Note("AI Agent"))
      .Field("runSpeed", &AIData::runSpeed)
      .Field("maxPatrolWaitTime", &AIData::maxPatrolWaitTime)
      .Field("maxAttackDistance", &AIData::maxAttackDistance)
      .Field("minAttackDistance", &AIData::minAttackDistance)
      .Field("retreatDistance", &AIData::retreatDistance, Note("hidden: replaced by sightDistance * 4 / 3"))
      .Field("enemyBehavior", &AIData::enemyBehavior)
      .Field("randomPatroler", &AIData::randomPatroler)
      .Field("sightDistance", &AIData::sightDistance, Note("Sensors"))
      .Field("viewAngle", &AIData::viewAngle)
      .Field("canHear", &AIData::canHear)
      .Field("hearingRadius", &AIData::hearingRadius)
      .Field("audibilityThreshold", &AIData::audibilityThreshold, Range(0, 1))
      .RunTime("animationType", &AIData::animationType)
      .Field("triggerType", &AIData::triggerType, Note("Vorlic Animations"))
      .Field("enableCrossFade", &AIData::enableCrossFade)
      .Field("walkAnimTrigger", &AIData::walkAnimTrigger, Note("Triggers"))
      .Field("runAnimTrigger", &AIData::runAnimTrigger)
      .Field("aimAnimTrigger", &AIData::aimAnimTrigger)
      .Field("shootAnimTrigger", &AIData::shootAnimTrigger)
      .Field("idleAnimTrigger", &AIData::idleAnimTrigger)
      .Field("deathAnimTrigger", &AIData::deathAnimTrigger)
      .Field("walkBoolParam", &AIData::walkBoolParam, Note("Bools"))
      .Field("runBoolParam", &AIData::runBoolParam)
      .Field("aimBoolParam", &AIData::aimBoolParam)
      .Field("shootBoolParam", &AIData::shootBoolParam)
      .Field("idleBoolParam", &AIData::idleBoolParam)
      .Field("deathBoolParam", &AIData::deathBoolParam)
      .Field("walkAnimInt", &AIData::walkAnimInt, Note("Ints"))
      .Field("runAnimInt", &AIData::runAnimInt)
      .Field("aimAnimInt", &AIData::aimAnimInt)
      .Field("shootAnimInt", &AIData::shootAnimInt)
      .Field("idleAnimInt", &AIData::idleAnimInt)
      .Field("deathAnimInt", &AIData::deathAnimInt)
      .Field("walkAnimations", &AIData::walkAnimations, Note("Legacy Animations (hidden)"))
      .Field("runAnimations", &AIData::runAnimations)
      .Field("aimAnimations", &AIData::aimAnimations)
      .Field("shootAndAttackAnimations", &AIData::shootAndAttackAnimations)
      .Field("idleAnimations", &AIData::idleAnimations)
      .Field("deathAnimations", &AIData::deathAnimations)
      .Field("aiVolume", &AIData::aiVolume, Range(0, 1))
      .Field("gunfireSound", &AIData::gunfireSound)
      .Field("enemyAlertSound", &AIData::enemyAlertSound)
      .Field("enemyDeathSound", &AIData::enemyDeathSound)
      .Field("enemyTakeDamageValue", &AIData::enemyTakeDamageValue, Note("Health"))
      .Field("playerTakeDamageValue", &AIData::playerTakeDamageValue)
      .Field("hasDeathAnim", &AIData::hasDeathAnim)
      .Field("deathSpawnItems", &AIData::deathSpawnItems)
      .Field("delayBeforeDestroy", &AIData::delayBeforeDestroy)
      .ReadOnly("delayB4Destroy", &AIData::delayB4DestroyValue)
      .Field("drawRays", &AIData::drawRays, Note("Visuals & Performance"))
      .Field("drawVisionCone", &AIData::drawVisionCone)
      .Field("drawHearingRadius", &AIData::drawHearingRadius)
      .Field("drawOverlapSphere", &AIData::drawOverlapSphere)
      .Field("switchOffRadarDistance", &AIData::switchOffRadarDistance);
}
