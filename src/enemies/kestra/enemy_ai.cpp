/*
 * Drives one enemy body: it walks between waypoints, chases and shoots the player once detected,
 * and ends as a corpse or with the removal of the whole rig. Awake collects the waypoints and
 * builds the radar and the player marker, Start copies the settings from the parent's AIData, and
 * Update reads some of them again before it decides what to do. Update decides in a fixed order,
 * with death first, then patrol and reset, then radar and seeking, and the attack last. Pauses,
 * shots and the return of sight run as coroutines, which share flags such as isWaiting,
 * hasFiredOne and enemyRetreating with Update.
 */
#include "enemies/kestra/enemy_ai.h"

#include "enemies/gun_and_targets.h"
#include "enemies/kestra/enemy_radar.h"
#include "enemies/kestra/health_and_damage.h"
#include "enemies/kestra/primitives.h"
#include "enemies/scene_refs.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/reflect/registration.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"

namespace Tarnel::Kestra::Enemy {

using HealthAndDamage::PlayerHealthManager;

// The body must be a direct child of the rig root, since both the settings and the waypoints are
// looked up through parent(). Without a parent, info stays null and Start switches the behaviour
// off.
void EnemyAI::Awake() {
  Transform* root = transform()->parent();
  info = root ? root->gameObject()->GetComponent<AIData>() : nullptr;
  // The rig's own choice comes first, then the name, then the tag. AIData::Awake searches in the
  // same order, so it does not matter which of the two runs first.
  if (info) player = info->player;
  if (!player) player = Find("Player");
  if (!player) player = FindWithTag("Player");

  // Only direct children are looked at, so a waypoint nested deeper is not part of the patrol.
  if (root)
    for (Transform* child : root->children())
      if (child->gameObject()->GetComponent<WaypointIdentifier>()) patrolPoints.push_back(child);
  waypointCount = static_cast<int>(patrolPoints.size());
  for (const Ref<Transform>& point : patrolPoints) {
    // A waypoint serves only as a position: its mesh should not be seen and its collider should
    // not stop bodies or rays.
    if (auto* renderer = point->gameObject()->GetComponent<MeshRenderer>()) renderer->SetEnabled(false);
    if (auto* collider = point->gameObject()->GetComponent<Collider>()) collider->SetEnabled(false);
  }

  // Both sizes must be known before the calls below, which scale the radar and the marker from
  // them.
  enemySize = transform()->localScale();
  if (player) playerSize = player->transform()->localScale();
  MakeRadar();
  if (player) MarkPlayer();
}

// Builds the sensor object as a child of the body, so it moves along with it. With an enemySize of
// (1, 2, 1) it gets local height 1 and local scale (0.2, 0.4, 0.2).
void EnemyAI::MakeRadar() {
  GameObject* radarObject = CreatePrimitive(world(), PrimitiveType::Cube, "EnemyRadar", transform());
  radarObject->transform()->SetLocalPosition(Vector3(0, enemySize.y * 0.5f, 0));
  radarObject->transform()->SetLocalScale(enemySize / 5);
  radarObject->AddComponent<EnemyRadar>();
  // As a trigger the cube reports overlaps without pushing anything away, and with its renderer
  // off it stays invisible.
  radarObject->GetComponent<Collider>()->SetIsTrigger(true);
  radarObject->GetComponent<MeshRenderer>()->SetEnabled(false);
  sightObject = radarObject;
}

// Gives the player one small child object, however many rigs there are: the first rig makes it,
// and later ones find it by name and return without setting their own playerLookAt.
void EnemyAI::MarkPlayer() {
  for (Transform* child : player->transform()->children())
    if (child->gameObject()->name == "playerLookAt") return;  // an earlier rig made it
  GameObject* marker = CreatePrimitive(world(), PrimitiveType::Cube, "playerLookAt", player->transform());
  marker->transform()->SetLocalPosition(Vector3::zero);
  marker->transform()->SetLocalScale(playerSize / 5);
  // A check for the player's tag matches the marker as well as the player itself.
  marker->tag = "Player";
  // Only the look of the cube is removed. Its collider stays, as a trigger, so the marker can be
  // sensed but blocks nothing.
  Destroy(marker->GetComponent<MeshRenderer>());
  Destroy(marker->GetComponent<MeshFilter>());
  marker->GetComponent<Collider>()->SetIsTrigger(true);
  playerLookAt = marker;
}

// Copies the settings once and sets up the agent, the sound source and the animation. Values that
// Update does not read again, such as the damage amounts and animation names, keep what they had
// here even if AIData changes later.
void EnemyAI::Start() {
  if (!info) log().Error(Path() + ": an enemy body needs the rig's AIData on its parent; it stays idle");
  if (!player || !info) {
    if (!player) log().Info("No player found. Please attach aplayer ot target");
    // Without a player there is nothing to hunt; stop here rather than fail every frame.
    if (GameObject* r = sightObject.Get()) r->SetActive(false);
    // Update uses info without testing it, so it must not run when the settings are missing.
    SetEnabled(false);
    return;
  }
  ammountOfPlayerDamage = info->playerTakeDamageValue;
  ammountOfEnemyDamage = info->enemyTakeDamageValue;
  delayBeforeDestroy = info->delayBeforeDestroy;
  // Fixed here, whatever animationType says in AIData.
  animationType = AnimationType::Vorlic;
  enableCrossFade = info->enableCrossFade;
  walkAnimTrigger = info->walkAnimTrigger;
  runAnimTrigger = info->runAnimTrigger;
  aimAnimTrigger = info->aimAnimTrigger;
  shootAnimTrigger = info->shootAnimTrigger;
  idleAnimTrigger = info->idleAnimTrigger;
  deathAnimTrigger = info->deathAnimTrigger;
  walkBoolParam = info->walkBoolParam;
  runBoolParam = info->runBoolParam;
  aimBoolParam = info->aimBoolParam;
  shootBoolParam = info->shootBoolParam;
  idleBoolParam = info->idleBoolParam;
  deathBoolParam = info->deathBoolParam;
  walkAnimInt = info->walkAnimInt;
  runAnimInt = info->runAnimInt;
  aimAnimInt = info->aimAnimInt;
  shootAnimInt = info->shootAnimInt;
  idleAnimInt = info->idleAnimInt;
  deathAnimInt = info->deathAnimInt;
  walkAnimations = info->walkAnimations;
  runAnimations = info->runAnimations;
  aimAnimations = info->aimAnimations;
  shootAnimations = info->shootAndAttackAnimations;
  idleAnimations = info->idleAnimations;
  deathAnimations = info->deathAnimations;
  deathSpawnItems = info->deathSpawnItems;
  gunfireSound = info->gunfireSound;
  enemyAlertSound = info->enemyAlertSound;
  enemyDeathSound = info->enemyDeathSound;

  // Components already on the body are reused with their other settings, and missing ones are
  // added. The same goes for the sound source and Animation below.
  agent = GetComponent<NavMeshAgent>();
  if (!agent) agent = gameObject()->AddComponent<NavMeshAgent>();
  agent->angularSpeed = 360;
  agent->speed = info->walkSpeed;
  agent->autoBraking = false;
  // Matches the arrival test in Update, which takes a remaining distance of 1 or less as having
  // reached the waypoint.
  agent->stoppingDistance = 1;

  maxAttackDistance = info->maxAttackDistance;
  minAttackDistance = info->minAttackDistance;

  mSource = GetComponent<AudioSource>();
  if (!mSource) mSource = gameObject()->AddComponent<AudioSource>();
  mSource->volume = info->aiVolume;

  if (info->enemyBehavior == AIData::EnemyType::Standing) {
    enemyType = 2;
    // With an empty list GotoNextPoint starts no walk, and resetPatrol sends the enemy back to
    // defaultPos after a chase.
    patrolPoints.clear();
  } else {
    enemyType = 1;
  }
  // The place where the body stands at Start is the post it returns to when it has no waypoints.
  defaultPos = transform()->position();
  positionToInvestigate = defaultPos;
  isWaiting = false;
  // Drawn once per enemy, so several of them do not all stop at the same range. With limits 4 and
  // 8 one may attack from 5 and another from 7; changing the limits later does not draw again.
  distanceToAttackFrom = random().Range(minAttackDistance, maxAttackDistance);

  anim = GetComponent<Animation>();
  if (!anim) anim = gameObject()->AddComponent<Animation>();
  // No Animator is added when there is none; Play then does nothing and the enemy works without
  // animation.
  animator = GetComponent<Animator>();
  triggerType = info->triggerType;
  // Must follow the assignments of animator, triggerType and the animation names, all of which
  // Play reads.
  Play(Action::Idle);
}

// Runs one frame of decisions. Since the reset test stands before the test that sets patrolReset,
// a chase that has become too long is still carried on this frame and dropped in the next.
void EnemyAI::Update() {
  // A player removed from the level leaves nothing to hunt.
  if (!Needed(*this, player, "player")) return;
  // Kept as the rig has always done it: the radar's local rotation takes the
  // rig root's world rotation, so it turns with the body on top of that.
  if (GameObject* r = sightObject.Get()) r->transform()->SetLocalRotation(info->transform()->rotation());

  // These are read again each frame, so edits to the rig take effect during play.
  gunfireSound = info->gunfireSound;
  walkSpeed = info->walkSpeed;
  runSpeed = info->runSpeed;
  maxPatrolWaitTime = info->maxPatrolWaitTime;
  maxAttackDistance = info->maxAttackDistance;
  minAttackDistance = info->minAttackDistance;
  randomPatroler = info->randomPatroler;
  switchOffRadarDistance = info->switchOffRadarDistance;
  // Raised only when it lies below both senses, and then to the larger one. With sight 12 and
  // hearing 15, a value of 10 becomes 15, while 13 stays as it is.
  if (switchOffRadarDistance < info->sightDistance && switchOffRadarDistance < info->hearingRadius)
    switchOffRadarDistance = std::max(info->sightDistance, info->hearingRadius);
  retreatDistance = info->retreatDistance;
  hasDeathAnim = info->hasDeathAnim;

  currentPlayerHealth = PlayerHealthManager::currentPlayerHealth(world());
  // Written as a negated comparison so that NaN counts as dead too. The flag is used further down
  // in the same frame to call off the hunt.
  if (!(currentPlayerHealth > 0)) {
    playerIsDead = true;
    PlayerHealthManager::ResetHealth(world());
  }

  // hasKilledEnemy, set in KillEnemy, limits the sound and the death handling to one run although
  // health stays at or below 0.
  if (currentEnemyHealth <= 0 && !hasKilledEnemy) {
    // Played where the enemy falls, apart from its own source, so neither the
    // kill's Stop nor the rig's removal cuts it off.
    if (enemyDeathSound)
      AudioSource::PlayClipAtPoint(world(), enemyDeathSound.Get(), transform()->position(), mSource->volume);
    KillEnemy();
  }
  // A dead enemy (lying in its death animation) neither patrols nor hunts.
  if (hasKilledEnemy) return;

  // isWaiting keeps a new pause from starting each frame while the enemy stands at its waypoint.
  if (!playerDetected && !isWaiting && agent->remainingDistance() <= 1) GotoNextPoint();

  if (playerIsDead || patrolReset) {
    playerDetected = false;
    resetPatrol();
  }

  // Measured along the path still to walk, not in a straight line. With a sightDistance of 12 the
  // limit is 16, so a path of 17 ends the chase.
  if (playerDetected && agent->remainingDistance() > retreatDistance) patrolReset = true;

  // Far from the player the radar is off. Nearby it comes back on, except during the blind time
  // after the player's death, when enemyRetreating holds it off.
  if (getDistanceToPlayer() >= switchOffRadarDistance)
    sightObject->SetActive(false);
  else if (!enemyRetreating)
    sightObject->SetActive(true);

  // Seeking follows the player's current position, not the spot where it began. It also ends when
  // the player is detected or the patrol is reset.
  if (isSeeking) {
    positionToInvestigate = player->transform()->position();
    agent->SetDestination(positionToInvestigate);
    // The distance is compared squared, so 1e-10 stands for 0.00001 units.
    if ((transform()->position() - positionToInvestigate).SqrMagnitude() < 1e-10f) {
      GotoNextPoint();
      isSeeking = false;
    }
  }

  if (!playerDetected) return;

  // One alert per chase: the flag stays set until resetPatrol clears it.
  if (enemyAlertSound && !hasPlayedDetectSound) mSource->PlayOneShot(enemyAlertSound);
  hasPlayedDetectSound = true;
  isSeeking = false;
  isAttacking = true;

  const Vector3 target = player->transform()->position();
  agent->SetDestination(target);
  // Replaces the patrol value of 1, so the agent halts at its attack range instead of walking into
  // the player. resetPatrol and waypointPause set it back.
  agent->stoppingDistance = distanceToAttackFrom;
  // Running depends on the straight line and shooting on the path. At a range of 6, a player 5
  // units away with a 9-unit path round a wall meets neither test, so the enemy walks on with the
  // animation it has.
  if (Vector3::Distance(transform()->position(), target) > distanceToAttackFrom) {
    Play(Action::Run);
    agent->speed = runSpeed;
  }
  if (agent->remainingDistance() <= distanceToAttackFrom) {
    Play(Action::Shoot);
    // The target takes the enemy's own height, so the body turns only about the vertical axis and
    // does not tilt towards a player above or below.
    transform()->LookAt(Vector3(target.x, transform()->position().y, target.z));
    // hasFiredOne allows one shot at a time from here. The handle is kept so that KillEnemy can
    // stop a shot still waiting.
    if (!playerIsDead && !hasFiredOne) volley = StartCoroutine(addShootingRandomness());
  }
}

// Does nothing without waypoints, which is how a standing enemy stays put.
void EnemyAI::GotoNextPoint() {
  if (!patrolPoints.empty()) StartCoroutine(waypointPause());
}

// Starts the same delayed shot as Update, but with none of its tests for detection, range or a
// shot already under way.
void EnemyAI::attackFromElsewhere() { volley = StartCoroutine(addShootingRandomness()); }

// The player must exist; Update makes sure of that before it calls this.
float EnemyAI::getDistanceToPlayer() const {
  return Vector3::Distance(transform()->position(), player->transform()->position());
}

int EnemyAI::RandomOtherWaypoint() const {
  const int count = static_cast<int>(patrolPoints.size());
  // With a single waypoint there is no other one to pick: stay on it.
  if (count < 2) return destPoint;
  // Draws until the index differs, which needs at least two waypoints to come to an end. With
  // three waypoints and destPoint 1 the result is 0 or 2; count itself is not drawn.
  int next = destPoint;
  while (next == destPoint) next = random().Range(0, count);
  return next;
}

// Stands idle for a while, then walks to the waypoint at destPoint. That index names the next
// goal, so it is used first and moved on afterwards.
Routine EnemyAI::waypointPause() {
  agent->stoppingDistance = 1;
  isWaiting = true;
  Play(Action::Idle);
  float wait = random().Range(maxPatrolWaitTime - 3, maxPatrolWaitTime);
  // A short maximum can make the draw negative: with 2 the range is -1 to 2, and a draw of 0 or
  // less becomes one second.
  if (!(wait > 0)) wait = 1;
  co_await WaitForSeconds(wait);
  // Tested again because the list may have changed during the wait; an empty one would also make
  // the modulo below divide by zero.
  if (patrolPoints.empty()) co_return;
  if (destPoint >= static_cast<int>(patrolPoints.size())) destPoint = 0;
  // A waypoint that no longer exists is passed over, but the index still moves on, so the patrol
  // does not get stuck on it.
  if (Transform* point = patrolPoints[destPoint].Get()) agent->SetDestination(point->position());
  if (randomPatroler)
    destPoint = RandomOtherWaypoint();
  else
    destPoint = (destPoint + 1) % static_cast<int>(patrolPoints.size());
  Play(Action::Walk);
  isWaiting = false;
}

// Ends a chase and sends the enemy back to its patrol or its post, clearing the flags that would
// otherwise start the attack or this reset again next frame.
void EnemyAI::resetPatrol() {
  hasPlayedDetectSound = false;
  // Must be read before it is cleared below. Only a dead player costs the enemy its sight for a
  // while; an escaped one can be detected again at once.
  if (playerIsDead) {
    sightObject->SetActive(false);
    StartCoroutine(reEnableSight());
  }
  isAttacking = false;
  playerIsDead = false;
  playerDetected = false;
  patrolReset = false;
  isSeeking = false;
  agent->speed = walkSpeed;
  agent->stoppingDistance = 1;
  Play(Action::Walk);
  if (enemyType == 1 && !patrolPoints.empty())
    goToNextPointDirect();
  else
    agent->SetDestination(defaultPos);
}

// Takes the same step as waypointPause without the idle time, so the enemy leaves the place of the
// chase immediately. Both branches walk to destPoint and differ only in how they choose the one
// after it.
void EnemyAI::goToNextPointDirect() {
  const int count = static_cast<int>(patrolPoints.size());
  if (destPoint >= count) destPoint = 0;
  if (randomPatroler && count > 0) {
    if (Transform* point = patrolPoints[destPoint].Get()) agent->SetDestination(point->position());
    destPoint = RandomOtherWaypoint();
  } else if (enemyType == 1 && count > 0) {
    if (Transform* point = patrolPoints[destPoint].Get()) agent->SetDestination(point->position());
    destPoint = (destPoint + 1) % count;
  } else {
    agent->SetDestination(defaultPos);
  }
  Play(Action::Walk);
}

// Keeps the radar off for ten seconds. enemyRetreating must be set for that whole time, or Update
// would switch the radar on again as soon as the player is near.
Routine EnemyAI::reEnableSight() {
  enemyRetreating = true;
  co_await WaitForSeconds(10);
  sightObject->SetActive(true);
  enemyRetreating = false;
}

// One shot with a random delay before it, so the rhythm varies. hasFiredOne is held until the
// damage is sent, which puts at least 0.8 seconds between shots started by Update.
Routine EnemyAI::addShootingRandomness() {
  hasFiredOne = true;
  co_await WaitForSeconds(random().Range(0.8f, 1.6f));
  if (gunfireSound && !hasPlayedShootingSound) mSource->PlayOneShot(gunfireSound);
  hasPlayedShootingSound = true;
  // The player is looked up after the wait because it may have been removed meanwhile. The flags
  // below are cleared either way.
  if (GameObject* target = player.Get()) target->SendMessage("PlayerTakeDamage", Arg(ammountOfPlayerDamage));
  hasFiredOne = false;
  hasPlayedShootingSound = false;
}

// Has two endings: with a death animation the body stays as a corpse and the method returns early;
// otherwise the whole rig is removed and its items are spawned in its place.
void EnemyAI::KillEnemy() {
  hasKilledEnemy = true;
  mSource->Stop();
  // The clips are not played here. The list only has to be non-empty for this ending, and the
  // animation itself comes from the Animator through Play.
  if (hasDeathAnim && !deathAnimations.empty()) {
    Play(Action::Death);
    // It lies where it fell: no more shots, no more walking, no more senses.
    if (volley) StopCoroutine(volley);
    // A stopped coroutine never reaches the line that clears this flag, so it is cleared here.
    hasFiredOne = false;
    agent->SetIsStopped(true);
    agent->SetEnabled(false);
    if (GameObject* r = sightObject.Get()) r->SetActive(false);
    LayCorpse();
    return;
  }
  GameObject* root = info->gameObject();
  const Vector3 p = transform()->position();
  // Removes the root, and with it the waypoints and this body. The loop below still reads this
  // object's item list, so it relies on Destroy not freeing the object at once.
  Destroy(root);
  for (const Ref<GameObject>& item : deathSpawnItems) {
    GameObject* original = item.Get();
    // Empty entries in the list are skipped.
    if (!original) continue;
    GameObject* copy = Instantiate(original, p, Quaternion::identity);
    // What the player can pick up stays until it is picked up; the rest
    // (sparks, smoke) goes after the rig's delay.
    if (copy && !copy->GetComponent<EnemyDrop>()) copy->AddComponent<TimedDestroy>();
  }
}

// Works on the colliders of the body object itself; the radar child has already been deactivated
// by KillEnemy.
void EnemyAI::LayCorpse() {
  // The body falls in its animation; its upright collider would stand on as an
  // invisible wall and keep catching shots.
  for (Collider* c : GetComponents<Collider>()) c->SetEnabled(false);
  // Whatever glows on it (eyes: a light and the mesh it lights) goes out.
  for (Light* light : GetComponentsInChildren<Light>(true)) {
    light->SetEnabled(false);
    // Only a mesh on the same object as the light is hidden, so the rest of the body stays
    // visible.
    if (auto* renderer = light->gameObject()->GetComponent<MeshRenderer>()) renderer->SetEnabled(false);
  }
}

// Switches the state machine to one action, using whichever kind of parameter the rig is set to.
void EnemyAI::Play(Action action) {
  Animator* machine = animator.Get();
  if (!machine) return;
  // Holds references to this object's members, so no strings are copied on a call that can come
  // every frame.
  struct Names {
    const std::string& trigger;
    const std::string& boolean;
    const IntTrigger& integer;
  };
  const Names idle{idleAnimTrigger, idleBoolParam, idleAnimInt}, walk{walkAnimTrigger, walkBoolParam, walkAnimInt},
      run{runAnimTrigger, runBoolParam, runAnimInt}, aim{aimAnimTrigger, aimBoolParam, aimAnimInt},
      shoot{shootAnimTrigger, shootBoolParam, shootAnimInt}, death{deathAnimTrigger, deathBoolParam, deathAnimInt};
  // Indexed by the value of Action, so the order here must match that enum; a new action needs the
  // same position in both.
  const Names* all[] = {&idle, &walk, &run, &aim, &shoot, &death};
  const Names& chosen = *all[static_cast<int>(action)];
  switch (triggerType) {
    case VorlicTriggerType::Trigger:
      machine->SetTrigger(chosen.trigger);
      // Clears triggers left over from earlier actions, which could otherwise fire later. Names
      // are compared, not entries: if walk and run shared one trigger, clearing walk's would undo
      // the one just set for run.
      for (const Names* n : all)
        if (n->trigger != chosen.trigger) machine->ResetTrigger(n->trigger);
      break;
    case VorlicTriggerType::Bool:
      machine->SetBool(chosen.boolean, true);
      // The same rule by name, leaving just the chosen parameter true.
      for (const Names* n : all)
        if (n->boolean != chosen.boolean) machine->SetBool(n->boolean, false);
      break;
    case VorlicTriggerType::Int:
      // Nothing is cleared here: where actions share one parameter, the new value replaces the
      // old.
      machine->SetInteger(chosen.integer.triggerName, chosen.integer.intValue);
      break;
  }
}

}  // namespace Tarnel::Kestra::Enemy

// Publishes the controller's state and operations by name. Most entries are marked RunTime, since
// Awake, Start or Update fills them; the Field entries are four state flags and the enemy's
// health.
void RegisterEnemyAI(Registry& r) {
  using Tarnel::Kestra::Enemy::EnemyAI;
  r.Class<EnemyAI, Behaviour>("Tarnel.Kestra.Enemy.EnemyAI")
      .RunTime("patrolPoints", &EnemyAI::patrolPoints)
      .RunTime("player", &EnemyAI::player)
      .RunTime("gunfireSound", &EnemyAI::gunfireSound)
      .RunTime("enemyAlertSound", &EnemyAI::enemyAlertSound)
      .RunTime("enemyDeathSound", &EnemyAI::enemyDeathSound)
      .RunTime("walkSpeed", &EnemyAI::walkSpeed)
      .RunTime("runSpeed", &EnemyAI::runSpeed)
      .RunTime("maxPatrolWaitTime", &EnemyAI::maxPatrolWaitTime)
      .RunTime("maxAttackDistance", &EnemyAI::maxAttackDistance)
      .RunTime("minAttackDistance", &EnemyAI::minAttackDistance)
      .RunTime("enemyType", &EnemyAI::enemyType)
      .RunTime("agent", &EnemyAI::agent)
      .RunTime("defaultPos", &EnemyAI::defaultPos)
      .RunTime("enemySize", &EnemyAI::enemySize)
      .RunTime("playerSize", &EnemyAI::playerSize)
      .RunTime("positionToInvestigate", &EnemyAI::positionToInvestigate)
      .RunTime("anim", &EnemyAI::anim)
      .RunTime("animator", &EnemyAI::animator)
      .RunTime("mSource", &EnemyAI::mSource)
      .RunTime("playerLookAt", &EnemyAI::playerLookAt)
      .RunTime("sightObject", &EnemyAI::sightObject)
      .RunTime("deathSpawnItems", &EnemyAI::deathSpawnItems)
      .RunTime("destPoint", &EnemyAI::destPoint)
      .RunTime("distanceToAttackFrom", &EnemyAI::distanceToAttackFrom)
      .RunTime("ammountOfPlayerDamage", &EnemyAI::ammountOfPlayerDamage)
      .RunTime("ammountOfEnemyDamage", &EnemyAI::ammountOfEnemyDamage)
      .RunTime("switchOffRadarDistance", &EnemyAI::switchOffRadarDistance)
      .RunTime("retreatDistance", &EnemyAI::retreatDistance)
      .RunTime("delayBeforeDestroy", &EnemyAI::delayBeforeDestroy)
      .RunTime("difficulty", &EnemyAI::difficulty)
      .RunTime("hasFiredOne", &EnemyAI::hasFiredOne)
      .RunTime("isWaiting", &EnemyAI::isWaiting)
      .RunTime("isAttacking", &EnemyAI::isAttacking)
      .RunTime("hasDeathAnim", &EnemyAI::hasDeathAnim)
      .RunTime("waypointCount", &EnemyAI::waypointCount)
      .RunTime("animationType", &EnemyAI::animationType)
      .RunTime("triggerType", &EnemyAI::triggerType)
      .RunTime("enableCrossFade", &EnemyAI::enableCrossFade)
      .RunTime("walkAnimTrigger", &EnemyAI::walkAnimTrigger)
      .RunTime("runAnimTrigger", &EnemyAI::runAnimTrigger)
      .RunTime("aimAnimTrigger", &EnemyAI::aimAnimTrigger)
      .RunTime("shootAnimTrigger", &EnemyAI::shootAnimTrigger)
      .RunTime("idleAnimTrigger", &EnemyAI::idleAnimTrigger)
      .RunTime("deathAnimTrigger", &EnemyAI::deathAnimTrigger)
      .RunTime("walkBoolParam", &EnemyAI::walkBoolParam)
      .RunTime("runBoolParam", &EnemyAI::runBoolParam)
      .RunTime("aimBoolParam", &EnemyAI::aimBoolParam)
      .RunTime("shootBoolParam", &EnemyAI::shootBoolParam)
      .RunTime("idleBoolParam", &EnemyAI::idleBoolParam)
      .RunTime("deathBoolParam", &EnemyAI::deathBoolParam)
      .RunTime("walkAnimInt", &EnemyAI::walkAnimInt)
      .RunTime("runAnimInt", &EnemyAI::runAnimInt)
      .RunTime("aimAnimInt", &EnemyAI::aimAnimInt)
      .RunTime("shootAnimInt", &EnemyAI::shootAnimInt)
      .RunTime("idleAnimInt", &EnemyAI::idleAnimInt)
      .RunTime("deathAnimInt", &EnemyAI::deathAnimInt)
      .RunTime("walkAnimations", &EnemyAI::walkAnimations)
      .RunTime("runAnimations", &EnemyAI::runAnimations)
      .RunTime("aimAnimations", &EnemyAI::aimAnimations)
      .RunTime("shootAnimations", &EnemyAI::shootAnimations)
      .RunTime("idleAnimations", &EnemyAI::idleAnimations)
      .RunTime("deathAnimations", &EnemyAI::deathAnimations)
      .Field("playerIsDead", &EnemyAI::playerIsDead)
      .Field("playerDetected", &EnemyAI::playerDetected)
      .Field("patrolReset", &EnemyAI::patrolReset)
      .Field("isSeeking", &EnemyAI::isSeeking)
      .RunTime("enemyRetreating", &EnemyAI::enemyRetreating)
      .RunTime("hasKilledEnemy", &EnemyAI::hasKilledEnemy)
      .RunTime("currentPlayerHealth", &EnemyAI::currentPlayerHealth)
      .Field("currentEnemyHealth", &EnemyAI::currentEnemyHealth)
      .RunTime("randomPatroler", &EnemyAI::randomPatroler)
      .RunTime("hasPlayedDetectSound", &EnemyAI::hasPlayedDetectSound)
      .RunTime("hasPlayedShootingSound", &EnemyAI::hasPlayedShootingSound)
      .RunTime("info", &EnemyAI::info)
      .Op("GotoNextPoint", &EnemyAI::GotoNextPoint)
      .Op("attackFromElsewhere", &EnemyAI::attackFromElsewhere)
      .Op("setPlayerDetected", &EnemyAI::setPlayerDetected)
      .Op("setPlayerNotDetected", &EnemyAI::setPlayerNotDetected)
      .Op("setResetPatrolBool", &EnemyAI::setResetPatrolBool)
      .Op("enemyTakeDamage", &EnemyAI::enemyTakeDamage);
}
