#pragma once
// The brain of one configurable enemy, on the enemy body inside an AI rig. It
// moves the body with a navigation agent through a flag-driven state machine:
// patrol between the rig's waypoints with random pauses (or stand guard), walk
// to where the player was heard, chase a seen player at run speed, stop at a
// randomly drawn attack distance and shoot at random intervals by sending the
// player "PlayerTakeDamage", give up when the path to the player grows too
// long, fall back to patrol blind for 10 s after the player's health runs out,
// and die when its own health runs out. It builds its radar (EnemyRadar) as a
// child at creation and drives the body's animation state machine by named
// parameters for idle, walk, run, shoot and death.

#include <string>
#include <vector>

#include "enemies/kestra/ai_data.h"
#include "platform/anim/animation.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/transform.h"
#include "platform/math/vector3.h"
#include "platform/nav/nav_mesh_agent.h"

class Registry;
void RegisterEnemyAI(Registry& r);

namespace Tarnel::Kestra::Enemy {

class EnemyAI : public Behaviour {
 public:
  bool playerIsDead = false;
  bool playerDetected = false;  // set by the radar
  bool patrolReset = false;     // abandon the chase at the next frame
  bool isSeeking = false;       // set by the radar: walk to where the player was heard
  float currentEnemyHealth = 100;

  void Awake() override;
  void Start() override;
  void Update() override;

  void GotoNextPoint();
  void attackFromElsewhere();
  float getDistanceToPlayer() const;
  void setPlayerDetected() { playerDetected = true; }
  void setPlayerNotDetected() { playerDetected = false; }
  void setResetPatrolBool() { patrolReset = true; }
  void enemyTakeDamage() { currentEnemyHealth -= ammountOfEnemyDamage; }

  GameObject* radar() const { return sightObject.Get(); }
  float attackDistance() const { return distanceToAttackFrom; }
  int nextWaypoint() const { return destPoint; }
  bool killed() const { return hasKilledEnemy; }
  bool blind() const { return enemyRetreating; }

 private:
  friend void ::RegisterEnemyAI(Registry& r);
  enum class Action { Idle, Walk, Run, Aim, Shoot, Death };

  Routine waypointPause();
  Routine addShootingRandomness();
  Routine reEnableSight();
  void resetPatrol();
  void goToNextPointDirect();
  int RandomOtherWaypoint() const;
  void KillEnemy();
  void LayCorpse();
  void Play(Action action);
  void MakeRadar();
  void MarkPlayer();

  std::vector<Ref<Transform>> patrolPoints;
  Ref<GameObject> player;
  Ref<AudioClip> gunfireSound;
  Ref<AudioClip> enemyAlertSound;
  Ref<AudioClip> enemyDeathSound;
  float walkSpeed = 0;
  float runSpeed = 0;
  float maxPatrolWaitTime = 0;
  float maxAttackDistance = 0;
  float minAttackDistance = 0;
  int enemyType = 0;  // 1 patrolling, 2 standing guard
  Ref<NavMeshAgent> agent;
  Vector3 defaultPos;
  Vector3 enemySize;
  Vector3 playerSize;
  Vector3 positionToInvestigate;
  Ref<Animation> anim;
  Ref<Animator> animator;
  Ref<AudioSource> mSource;
  Ref<GameObject> playerLookAt;
  Ref<GameObject> sightObject;
  std::vector<Ref<GameObject>> deathSpawnItems;
  int destPoint = 0;
  float distanceToAttackFrom = 0;
  float ammountOfPlayerDamage = 0;
  float ammountOfEnemyDamage = 0;
  float switchOffRadarDistance = 0;
  float retreatDistance = 0;
  float delayBeforeDestroy = 0;
  int difficulty = 0;
  bool hasFiredOne = false;
  bool isWaiting = false;
  bool isAttacking = false;
  bool hasDeathAnim = false;
  int waypointCount = 0;
  AnimationType animationType = AnimationType::Vorlic;
  VorlicTriggerType triggerType = VorlicTriggerType::Trigger;
  bool enableCrossFade = false;
  std::string walkAnimTrigger, runAnimTrigger, aimAnimTrigger, shootAnimTrigger, idleAnimTrigger, deathAnimTrigger;
  std::string walkBoolParam, runBoolParam, aimBoolParam, shootBoolParam, idleBoolParam, deathBoolParam;
  IntTrigger walkAnimInt, runAnimInt, aimAnimInt, shootAnimInt, idleAnimInt, deathAnimInt;
  std::vector<Ref<AnimationClip>> walkAnimations, runAnimations, aimAnimations, shootAnimations, idleAnimations,
      deathAnimations;
  bool enemyRetreating = false;
  bool hasKilledEnemy = false;
  float currentPlayerHealth = 0;
  bool randomPatroler = false;
  bool hasPlayedDetectSound = false;
  bool hasPlayedShootingSound = false;
  Ref<AIData> info;
  Coroutine volley;
};

}  // namespace Tarnel::Kestra::Enemy

void RegisterEnemyAI(Registry& r);
