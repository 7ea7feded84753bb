/*
 * Runs an enemy's sight and hearing once a frame and passes the outcome to the EnemyAI on the
 * parent object. Update refreshes its settings from the rig's AIData, then whatIsInSight appends
 * what its rays hit to seenObjects, and finding the player in that list sets playerDetected. The
 * list outlives the frame: clearSeenList empties it half a second after a hit started it. canHear
 * works apart from the list and writes isSeeking. Start has to find the rig and the player before
 * the first Update.
 */
#include "enemies/kestra/enemy_radar.h"

#include <algorithm>
#include <cmath>

#include "enemies/kestra/ai_data.h"
#include "enemies/kestra/enemy_ai.h"
#include "platform/audio/audio_source.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/reflect/registration.h"

namespace Tarnel::Kestra::Enemy {

// Takes one root of the product of the squared lengths, in double, then turns the cosine into
// degrees. For (1,0,0) and (0,0,2) lengths is 2, the dot product 0 and the result 90.
float AngleBetween(const Vector3& a, const Vector3& b) {
  const double lengths = std::sqrt(static_cast<double>(a.SqrMagnitude()) * b.SqrMagnitude());
  if (lengths < 1e-15) return 0;
  // Rounding can push the quotient just past 1 for parallel vectors, and acos would then return
  // NaN.
  const double c = std::clamp(static_cast<double>(Vector3::Dot(a, b)) / lengths, -1.0, 1.0);
  return static_cast<float>(std::acos(c) * 57.29578);
}

EnemyAI* EnemyRadar::Controller() const {
  Transform* parent = transform()->parent();
  return parent ? parent->gameObject()->GetComponent<EnemyAI>() : nullptr;
}

void EnemyRadar::OnEnable() {
  seenObjects.clear();
  isClearing = false;
  if (EnemyAI* ai = Controller()) ai->playerDetected = false;
}

void EnemyRadar::Start() {
  if (!lookAtPos) lookAtPos = Find("playerLookAt");
  seenObjects.clear();
  // The rig root, two levels above the radar, carries the AIData; the body between them carries
  // the controller.
  Transform* body = transform()->parent();
  Transform* root = body ? body->parent() : nullptr;
  info = root ? root->gameObject()->GetComponent<AIData>() : nullptr;
  if (info) targetObject = info->player;
  transform()->SetRotation(Quaternion::identity);
}

void EnemyRadar::Update() {
  viewAngle = info->viewAngle;
  sightDistance = info->sightDistance;
  hearingRadius = info->hearingRadius;
  audibilityThreshold = info->audibilityThreshold;
  hearingIsOn = info->canHear;
  drawRays = info->drawRays;
  drawVisionCone = info->drawVisionCone;
  drawHearingRadius = info->drawHearingRadius;
  drawOverlapSphere = info->drawOverlapSphere;

  whatIsInSight(transform(), viewAngle, sightDistance);
  if (EnemyAI* ai = Controller()) {
    GameObject* target = targetObject.Get();
    // Entries last up to half a second, so this can set playerDetected again shortly after the
    // player has left the cone.
    for (const Ref<GameObject>& seen : seenObjects)
      if (target && seen.Get() == target) ai->playerDetected = true;
  }
  if (hearingIsOn) canHear(transform(), audibilityThreshold, hearingRadius);
}

void EnemyRadar::whatIsInSight(Transform* from, float fieldOfViewAngle, float viewDistance) {
  const Vector3 origin = from->position();
  const Vector3 forward = from->forward();
  for (Collider* c : physics().OverlapSphere(origin, viewDistance, kAllLayers)) {
    const Vector3 toward = c->transform()->position() - origin;
    const Vector3 d = toward.Magnitude() > 0.00001f ? toward.Normalized() : Vector3::zero;
    const float a = AngleBetween(d, forward);
    // The view angle spans both sides of forward: 90 degrees admits a collider whose position is
    // less than 45 off.
    if (!(fieldOfViewAngle * 0.5f > a)) continue;
    if (!physics().Raycast(origin, d, hit, sightDistance)) continue;
    // What the ray met is stored, not the collider aimed at, so a wall in front of the player is
    // recorded in the player's place.
    seenObjects.push_back(Ref<GameObject>(hit.gameObject()));
    if (!isClearing) StartCoroutine(clearSeenList());
  }
}

Routine EnemyRadar::clearSeenList() {
  isClearing = true;
  // Real time keeps the delay at half a second even when game time is slowed or paused.
  co_await WaitForSecondsRealtime(0.5);
  seenObjects.clear();
  isClearing = false;
}

void EnemyRadar::canHear(Transform* from, float threshold, float radius) {
  EnemyAI* ai = from->parent() ? from->parent()->gameObject()->GetComponent<EnemyAI>() : nullptr;
  if (!ai) return;
  const std::vector<Collider*> inRange = physics().OverlapSphere(from->position(), radius, kAllLayers);
  if (inRange.empty()) return;
  // Heard: the player's own collider is inside the sphere and one of the
  // player's sources plays above the threshold. The physics engine's order of
  // results must not decide it.
  GameObject* target = targetObject.Get();
  bool playerInRange = false;
  for (Collider* c : inRange)
    if (target && c->gameObject() == target) playerInRange = true;
  bool heard = false;
  // playerInRange implies a non-null target. The comparison is strict, so volume 0.5 against a
  // threshold of 0.5 goes unheard.
  if (playerInRange)
    for (AudioSource* source : target->GetComponents<AudioSource>())
      if (source->isPlaying() && source->volume > threshold) heard = true;
  ai->isSeeking = heard;
}

}  // namespace Tarnel::Kestra::Enemy

void RegisterEnemyRadar(Registry& r) {
  using Tarnel::Kestra::Enemy::EnemyRadar;
  r.Class<EnemyRadar, Behaviour>("Tarnel.Kestra.Enemy.EnemyRadar")
      .RunTime("lookAtPos", &EnemyRadar::lookAtPos)
      .RunTime("targetObject", &EnemyRadar::targetObject)
      .RunTime("seenObjects", &EnemyRadar::seenObjects)
      .RunTime("hearingRadius", &EnemyRadar::hearingRadius)
      .RunTime("audibilityThreshold", &EnemyRadar::audibilityThreshold)
      .RunTime("viewAngle", &EnemyRadar::viewAngle)
      .RunTime("sightDistance", &EnemyRadar::sightDistance)
      .RunTime("isClearing", &EnemyRadar::isClearing)
      .RunTime("hearingIsOn", &EnemyRadar::hearingIsOn)
      .RunTime("drawRays", &EnemyRadar::drawRays)
      .RunTime("drawVisionCone", &EnemyRadar::drawVisionCone)
      .RunTime("drawHearingRadius", &EnemyRadar::drawHearingRadius)
      .RunTime("drawOverlapSphere", &EnemyRadar::drawOverlapSphere)
      .RunTime("info", &EnemyRadar::info)
      .RunTime("returnedObject", &EnemyRadar::returnedObject)
      .RunTime("offset", &EnemyRadar::offset)
      .RunTime("targetTag", &EnemyRadar::targetTag)
      .RunTime("playerSeen", &EnemyRadar::playerSeen);
}
