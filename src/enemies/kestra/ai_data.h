#pragma once
// The settings of one configurable enemy. An enemy is a small object tree, the
// AI rig: the root carries AIData and KestraIdentifier; its direct children are
// the patrol waypoints (marked with WaypointIdentifier, patrol order = child
// order) and the enemy body with the controller (EnemyAI). The controller and
// the radar copy what they need from here, some of it every frame, so a value
// changed while the level runs takes effect at once.

#include <string>
#include <vector>

#include "platform/anim/animation_clip.h"
#include "platform/audio/audio_clip.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/object.h"

class Registry;
void RegisterAIData(Registry& r);

#include "platform/reflect/enum_names.h"

namespace Tarnel::Kestra::Enemy {

enum class AnimationType : int { Vorlic = 0, Legacy = 1 };
enum class VorlicTriggerType : int { Trigger = 0, Bool = 1, Int = 2 };
GAME_ENUM_NAMES_AS(AnimationType, "Tarnel.Kestra.Enemy.AnimationType", Vorlic, Legacy)
GAME_ENUM_NAMES_AS(VorlicTriggerType, "Tarnel.Kestra.Enemy.VorlicTriggerType", Trigger, Bool, Int)

// An integer parameter of the enemy's animation state machine and the value
// one action sets it to.
struct IntTrigger {
  std::string triggerName;
  int intValue = 0;

  IntTrigger() = default;
  IntTrigger(std::string name, int value) : triggerName(std::move(name)), intValue(value) {}
};

// Marks the root object of an AI rig.
class KestraIdentifier : public Behaviour {};

class AIData : public Behaviour {
 public:
  enum class EnemyType : int { Patroling = 0, Standing = 1 };

  Ref<GameObject> player;

  // AI Agent
  float walkSpeed = 1.8f;  // units per second
  float runSpeed = 3.5f;
  float maxPatrolWaitTime = 4;  // seconds; pauses are drawn from [max - 3, max]
  float maxAttackDistance = 8;
  float minAttackDistance = 4;
  float retreatDistance = 0;  // always sightDistance * 4 / 3, recomputed every frame
  EnemyType enemyBehavior = EnemyType::Patroling;
  bool randomPatroler = false;

  // Sensors
  float sightDistance = 12;
  float viewAngle = 90;  // full opening of the view cone, degrees
  bool canHear = true;
  float hearingRadius = 15;
  float audibilityThreshold = 0.35f;

  // Vorlic Animations
  AnimationType animationType = AnimationType::Vorlic;
  VorlicTriggerType triggerType = VorlicTriggerType::Trigger;
  bool enableCrossFade = true;
  std::string walkAnimTrigger = "isWalking";
  std::string runAnimTrigger = "isRunning";
  std::string aimAnimTrigger = "isAiming";
  std::string shootAnimTrigger = "isShooting";
  std::string idleAnimTrigger = "isIdle";
  std::string deathAnimTrigger = "isDead";
  std::string walkBoolParam = "isWalkingBool";
  std::string runBoolParam = "isRunningBool";
  std::string aimBoolParam = "isAimingBool";
  std::string shootBoolParam = "isShootingBool";
  std::string idleBoolParam = "isIdleBool";
  std::string deathBoolParam = "isDeadBool";
  IntTrigger walkAnimInt{"walk", 0};
  IntTrigger runAnimInt{"run", 1};
  IntTrigger aimAnimInt{"aim", 2};
  IntTrigger shootAnimInt{"shoot", 3};
  IntTrigger idleAnimInt{"idle", 4};
  IntTrigger deathAnimInt{"die", 5};

  // Legacy Animations (hidden; only deathAnimations changes anything)
  std::vector<Ref<AnimationClip>> walkAnimations;
  std::vector<Ref<AnimationClip>> runAnimations;
  std::vector<Ref<AnimationClip>> aimAnimations;
  std::vector<Ref<AnimationClip>> shootAndAttackAnimations;
  std::vector<Ref<AnimationClip>> idleAnimations;
  std::vector<Ref<AnimationClip>> deathAnimations;

  // Sounds
  float aiVolume = 0.6f;
  Ref<AudioClip> gunfireSound;
  Ref<AudioClip> enemyAlertSound;
  Ref<AudioClip> enemyDeathSound;

  // Health
  float enemyTakeDamageValue = 25;
  float playerTakeDamageValue = 10;
  bool hasDeathAnim = false;
  std::vector<Ref<GameObject>> deathSpawnItems;
  float delayBeforeDestroy = 3;  // lifetime of spawned death items, seconds

  // Visuals & Performance
  bool drawRays = true;
  bool drawVisionCone = true;
  bool drawHearingRadius = true;
  bool drawOverlapSphere = false;
  float switchOffRadarDistance = 30;

  void Awake() override;
  void Update() override;

  // Class-wide: the delayBeforeDestroy of the rig that wrote it last.
  static float delayB4Destroy(World& world);
  float delayB4DestroyValue() const;

 private:
  void RefreshDerived();
};
GAME_ENUM_NAMES_AS(AIData::EnemyType, "Tarnel.Kestra.Enemy.AIData.EnemyType", Patroling, Standing)

}  // namespace Tarnel::Kestra::Enemy

// Marks an object as a patrol waypoint of the rig whose root is its parent.
class WaypointIdentifier : public Behaviour {};

void RegisterAIData(Registry& r);
