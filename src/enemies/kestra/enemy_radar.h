#pragma once
// The senses of a configurable enemy. The radar sits on a small invisible
// trigger cube named "EnemyRadar" that the controller makes under the enemy
// body. Every frame it looks for the player in a view cone with line-of-sight
// rays and listens for sounds the player object plays, and reports back by
// setting playerDetected (seen) and isSeeking (heard) on the controller of its
// parent. It never clears playerDetected itself except when switched on again;
// the controller decides when a chase ends.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/object.h"
#include "platform/math/vector3.h"
#include "platform/physics/collision.h"

class Registry;
void RegisterEnemyRadar(Registry& r);

namespace Tarnel::Kestra::Enemy {

class AIData;
class EnemyAI;

class EnemyRadar : public Behaviour {
 public:
  void OnEnable() override;
  void Start() override;
  void Update() override;

  // Sight from the given transform: every ray hit inside the cone joins seenObjects.
  void whatIsInSight(Transform* from, float fieldOfViewAngle, float viewDistance);
  // Hearing from the given transform: writes the controller's isSeeking.
  void canHear(Transform* from, float audibilityThreshold, float hearingRadius);

  const std::vector<Ref<GameObject>>& seen() const { return seenObjects; }

 private:
  friend void ::RegisterEnemyRadar(Registry& r);
  Routine clearSeenList();
  EnemyAI* Controller() const;

  Ref<GameObject> lookAtPos;
  Ref<GameObject> targetObject;
  std::vector<Ref<GameObject>> seenObjects;
  RaycastHit hit;
  float hearingRadius = 0;
  float audibilityThreshold = 0;
  float viewAngle = 0;
  float sightDistance = 0;
  bool isClearing = false;
  bool hearingIsOn = false;
  bool drawRays = false;
  bool drawVisionCone = false;
  bool drawHearingRadius = false;
  bool drawOverlapSphere = false;
  Ref<AIData> info;
  // Declared by the rig format; nothing reads them.
  Ref<GameObject> returnedObject;
  Vector3 offset;
  std::string targetTag;
  bool playerSeen = false;
};

// The angle in degrees between two directions, 0 when either is (nearly) zero.
float AngleBetween(const Vector3& a, const Vector3& b);

}  // namespace Tarnel::Kestra::Enemy

void RegisterEnemyRadar(Registry& r);
