/*
 * Moves each monster towards its target frame by frame and turns contact with an enemy into a
 * scene change. The direct movers make a step of speed times frame time out of the offset to the
 * target, ChasePlayer turns it into a push, and the agent chasers only set a destination and leave
 * the walking to the navigation agent. Catches and level ends are first offered to HandOverCatch
 * or HandOverLevelEnd, and a scene is loaded here only when those return false. Delayed steps go
 * through Invoke, with a flag where a repeat has to be kept out.
 */
#include "enemies/chasers.h"

#include "enemies/monster_catch.h"
#include "enemies/scene_refs.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/math/quaternion.h"
#include "platform/math/random.h"
#include "platform/nav/nav_mesh.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/nav/navigation_system.h"
#include "platform/physics/collider.h"
#include "platform/physics/collision.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/reflect/registration.h"
#include "platform/scene/scene_manager.h"

namespace {

// Drops the height difference, so a pursuer neither climbs nor sinks towards its target.
Vector3 Flat(Vector3 v) {
  v.y = 0;
  return v;
}

// A step given in the monster's own frame: an unrotated monster moves the world way, a
// turned one sideways. The levels were built with unrotated monsters; kept as it is.
void LocalStep(Transform* t, const Vector3& step) { t->Translate(step, Space::Self); }

}  // namespace

// --- SpindraAI ---------------------------------------------------------------------

void SpindraAI::Start() { animator = GetComponent<Animator>(); }

void SpindraAI::Update() {
  if (isAttacking) return;
  Transform* p = Needed(*this, player, "player");
  if (!p) return;
  const Vector3 to = p->position() - transform()->position();
  // Reach is measured with height, while the step below ignores it. With attackDistance 2, a
  // player 3 units higher is out of reach however close on the ground.
  if (to.Magnitude() <= attackDistance) {
    if (Animator* a = animator.Get()) a->SetTrigger("Attack");
    // Nothing in this class clears the flag again, so the monster stands still from here on and
    // the restart is scheduled once.
    isAttacking = true;
    Invoke("RestartLevel", attackDelay);
    return;
  }
  LocalStep(transform(), Flat(to).Normalized() * movementSpeed * time().deltaTime);
}

void SpindraAI::RestartLevel() {
  // The restart is also a registered operation, so it can be called from outside as well as by the
  // Invoke; only the first call gets through.
  if (isLevelRestarting) return;
  isLevelRestarting = true;
  // True means the catch was taken over, and the level must not be loaded on top of that.
  if (HandOverCatch(world())) return;
  scenes().LoadScene(levelToRestart);
}

// --- The translating chasers -------------------------------------------------------

void EN::Update() {
  Transform* p = Needed(*this, player, "player");
  if (!p) return;
  const Vector3 to = p->position() - transform()->position();
  const float d = to.Magnitude();
  // Both tests are strict, so a player exactly at the range changes nothing. With range 10, a
  // distance of 9.9 starts the chase, with the first step in the next frame, and 10.1 still gets
  // one last step before the chase ends.
  if (!isChasing) {
    if (d < detectionRange) isChasing = true;
    return;
  }
  // The direction keeps its height part, so this monster also moves up or down towards the player.
  LocalStep(transform(), to.Normalized() * movementSpeed * time().deltaTime);
  if (d > detectionRange) isChasing = false;
}

void bollo::Start() { audioSource = GetComponent<AudioSource>(); }

void bollo::Update() {
  Transform* p = Needed(*this, player, "player");
  if (!p) return;
  // There is no range and no stopping distance: the chase runs from any distance for as long as
  // the player exists.
  const Vector3 to = p->position() - transform()->position();
  LocalStep(transform(), to.Normalized() * movementSpeed * time().deltaTime);
  AudioSource* s = audioSource.Get();
  // Starting the clip again whenever the source has fallen silent keeps the sound going without
  // cutting it off. Without a source the monster still moves.
  if (s && !s->isPlaying()) {
    s->clip = bolloSound;
    s->Play();
  }
}

void BOLLO::Update() {
  Transform* t = Needed(*this, target, "target");
  if (!t) return;
  // The distance falls into three bands. With the defaults, below 2 it stands and attacks, from 2
  // up to 5 it turns and approaches, and from 5 on it does nothing.
  const float d = (t->position() - transform()->position()).Magnitude();
  if (d < attackRange) {
    if (!isAttacking) {
      // Keeps one cooldown running at a time; without it each frame in range would schedule
      // another reset. ResetAttack clears it, and a target still in range starts the next attack.
      isAttacking = true;
      Invoke("ResetAttack", attackCooldown);
    }
  } else if (d < detectionRange) {
    // The turn must come before the step: the step runs along the monster's own forward axis,
    // which points at the target only after LookAt.
    transform()->LookAt(t);
    LocalStep(transform(), Vector3::forward * moveSpeed * time().deltaTime);
  }
}

void PRO::Update() {
  Transform* t = Needed(*this, target, "target");
  if (!t) return;
  // Distance, movement and facing all use the flattened offset, so the monster keeps its own
  // height and stays upright.
  const Vector3 h = Flat(t->position() - transform()->position());
  // With minDistance at 0 or more, this also keeps a zero offset away from LookRotation, which
  // needs a direction.
  if (h.Magnitude() <= minDistance) return;
  // Moves in world space, so unlike LocalStep the half-finished turn below does not bend the path.
  transform()->SetPosition(transform()->position() + h.Normalized() * movementSpeed * time().deltaTime);
  // Turns by a share of the remaining angle: a 0.02 s frame gives 0.02 * 10 = 0.2, a fifth of the
  // way, so the turn slows as it nears the target.
  transform()->SetRotation(
      Quaternion::Lerp(transform()->rotation(), Quaternion::LookRotation(h), time().deltaTime * 10));
}

// --- Agent chasers -----------------------------------------------------------------

void boolo::Start() {
  agent = GetComponent<NavMeshAgent>();
  // Update compares against the agent's own value, so changing this component's field after Start
  // has no effect.
  if (NavMeshAgent* a = agent.Get()) a->stoppingDistance = stoppingDistance;
}

void boolo::Update() {
  Transform* t = Needed(*this, target, "target");
  NavMeshAgent* a = agent.Get();
  // An agent that has not set off has nothing remaining, which is never above its
  // stopping distance: this monster waits until something else moves it. Kept as built.
  if (!t || !a || !(a->remainingDistance() > a->stoppingDistance)) return;
  const Vector3 from = transform()->position();
  RaycastHit hit;
  // The target counts as seen only when the ray's hit is the target itself; a wall in between
  // sends the monster wandering instead.
  if (physics().Raycast(from, t->position() - from, hit) && hit.transform == t) {
    a->SetDestination(t->position());
    return;
  }
  NavMeshHit onMesh;
  // A random point up to 10 units away, in height as well, which is why it has to be brought onto
  // the mesh. A new one is drawn in each frame that gets here.
  const Vector3 wander = from + random().insideUnitSphere() * 10;
  // Only a point the mesh really has: a failed sample must not send it to the origin.
  if (NavMeshOf(world()).SamplePosition(wander, onMesh, 10, NavMesh::AllAreas)) a->SetDestination(onMesh.position);
}

void zorv::Start() {
  agent = GetComponent<NavMeshAgent>();
  // Roaming is centred on this point and not on the current position, so the monster does not
  // drift away over time.
  initialPosition = transform()->position();
}

void zorv::Update() {
  NavMeshAgent* a = agent.Get();
  if (!a) return;
  // Detection is final, as nothing here resets it. From then on the sphere search and the patrol
  // are skipped, and without a player reference no new destination is set.
  if (isPlayerDetected) {
    if (Transform* p = Needed(*this, player, "player")) a->SetDestination(p->position());
    return;
  }
  // Detection goes by the tag, while the chase follows the player reference, so both must be set
  // up on the same object. A find takes effect in the next frame; this one still finishes its
  // patrol step.
  for (Collider* c : physics().OverlapSphere(transform()->position(), detectionRadius))
    if (c->CompareTag("Player")) {
      isPlayerDetected = true;
      break;
    }
  // Lets the current walk finish before a new point is chosen. The remaining distance only means
  // something while there is a path.
  if (a->hasPath() && a->remainingDistance() > stoppingDistance) return;
  Vector3 next;
  if (Transform* t = target.Get()) {
    next = t->position();
  } else {
    const Vector3 r = random().insideUnitSphere();
    // The sphere point is used for x and z only. With radius 10, a draw of (0.5, 0.3, -0.2) gives
    // a point 5 along x and -2 along z from the start position.
    next = initialPosition + Vector3(r.x * detectionRadius, 0, r.z * detectionRadius);
  }
  NavMeshPath path;
  // Points that can be reached only in part, or not at all, are dropped, and the next frame tries
  // again with a fresh draw or the target's new position.
  if (a->CalculatePath(next, path) && path.status == NavMeshPathStatus::PathComplete) a->SetDestination(next);
}

void ChasePlayer::Start() { rb = GetComponent<Rigidbody>(); }

void ChasePlayer::Update() {
  Transform* t = Needed(*this, target, "target");
  Rigidbody* body = Needed(*this, rb, "rigid body");
  // The direction is normalised, so the push is as strong far away as it is close by.
  if (t && body) body->AddForce((t->position() - transform()->position()).Normalized() * speed, ForceMode::Force);
}

// The offset is taken the other way round from Update, so entering a trigger gives one push away
// from the other object, whatever that object is.
void ChasePlayer::OnTriggerEnter(Collider* other) {
  if (!other) return;
  Rigidbody* body = rb.Get();
  if (body) body->AddForce((transform()->position() - other->transform()->position()).Normalized() * speed);
}

void EnemyMovement::Start() { agent = GetComponent<NavMeshAgent>(); }

void EnemyMovement::Update() {
  Transform* t = Needed(*this, target, "target");
  NavMeshAgent* a = agent.Get();
  // The destination is set anew each frame, because the target moves and the agent only knows the
  // point it was last given.
  if (t && a) a->SetDestination(t->position());
}

void IAenemy::Update() {
  NavMeshAgent* a = Needed(*this, IA, "IA");
  Transform* t = Needed(*this, objetivo, "objetivo");
  if (!a || !t) return;
  // Written each frame, so a change of Velocidad during play takes effect. Its default is 0, so
  // the scene has to give a speed for the monster to move.
  a->speed = Velocidad;
  a->SetDestination(t->position());
}

// Same steps as IAenemy::Update; a change to one belongs in the other too.
void online::Update() {
  NavMeshAgent* a = Needed(*this, IA, "IA");
  Transform* t = Needed(*this, Objetivo, "Objetivo");
  if (!a || !t) return;
  a->speed = Velocidad;
  a->SetDestination(t->position());
}

// --- Contact and proximity helpers -------------------------------------------------

void EnemyCollision::OnCollisionEnter(const Collision& collision) {
  // Contacts with anything not tagged Enemy, such as floors and walls, are ignored.
  if (!collision.gameObject || !collision.gameObject->CompareTag("Enemy")) return;
  if (!HandOverCatch(world())) scenes().LoadScene(sceneToRestart);
}

void EnemyCollisionHandler::OnCollisionEnter(const Collision& collision) {
  if (!collision.gameObject || !collision.gameObject->CompareTag("Enemy")) return;
  if (GameObject* o = objectToActivate.Get()) o->SetActive(true);
  // Only the enemy is destroyed. This component has to stay alive, since the delayed ChangeScene
  // runs on it.
  Destroy(collision.gameObject);
  Invoke("ChangeScene", sceneChangeDelay);
}

// Here the contact counts as the end of the level and not as a catch, so it leads forward instead
// of restarting.
void EnemyCollisionHandler::ChangeScene() {
  if (HandOverLevelEnd(world())) return;
  // With 5 scenes in the build, index 3 loads 4, while index 4 gives 5 and loads nothing. An index
  // of -1 would give 0 and pass the upper limit, so it needs its own test.
  const int next = scenes().GetActiveScene().buildIndex + 1;
  // The last scene of the build (or one outside the build) has no next one.
  if (scenes().GetActiveScene().buildIndex >= 0 && next < scenes().sceneCountInBuildSettings())
    scenes().LoadScene(next);
}

void EnemyProximityHandler::Update() {
  if (isActivated) return;
  Transform* p = Needed(*this, player, "player");
  // The limit itself counts as near: with activationDistance 5, a player at exactly 5 sets it off.
  if (!p || (p->position() - transform()->position()).Magnitude() > activationDistance) return;
  if (GameObject* o = objectToActivate.Get()) o->SetActive(true);
  // Set even when there is no object to switch on, so the distance check ends either way.
  isActivated = true;
}

// Field entries are the public settings and RunTime entries the private state, which is why the
// classes name this function a friend. RestartLevel, ResetAttack and ChangeScene are also passed
// to Invoke as strings, so a rename must change both places.
void RegisterChasers(Registry& r) {
  r.Class<SpindraAI, Behaviour>("SpindraAI")
      .Field("player", &SpindraAI::player)
      .Field("movementSpeed", &SpindraAI::movementSpeed)
      .Field("attackDistance", &SpindraAI::attackDistance)
      .Field("attackDelay", &SpindraAI::attackDelay)
      .Field("levelToRestart", &SpindraAI::levelToRestart)
      .RunTime("isAttacking", &SpindraAI::isAttacking)
      .RunTime("isLevelRestarting", &SpindraAI::isLevelRestarting)
      .Op("RestartLevel", &SpindraAI::RestartLevel);
  r.Class<EN, Behaviour>("EN")
      .Field("player", &EN::player)
      .Field("movementSpeed", &EN::movementSpeed)
      .Field("detectionRange", &EN::detectionRange)
      .RunTime("isChasing", &EN::isChasing);
  r.Class<bollo, Behaviour>("bollo")
      .Field("player", &bollo::player)
      .Field("movementSpeed", &bollo::movementSpeed)
      .Field("bolloSound", &bollo::bolloSound)
      .RunTime("audioSource", &bollo::audioSource);
  r.Class<BOLLO, Behaviour>("BOLLO")
      .Field("moveSpeed", &BOLLO::moveSpeed)
      .Field("detectionRange", &BOLLO::detectionRange)
      .Field("attackRange", &BOLLO::attackRange)
      .Field("attackCooldown", &BOLLO::attackCooldown)
      .Field("target", &BOLLO::target)
      .RunTime("isAttacking", &BOLLO::isAttacking)
      .RunTime("attackTimer", &BOLLO::attackTimer)
      .Op("ResetAttack", &BOLLO::ResetAttack);
  r.Class<PRO, Behaviour>("PRO")
      .Field("target", &PRO::target)
      .Field("movementSpeed", &PRO::movementSpeed)
      .Field("minDistance", &PRO::minDistance);
  r.Class<boolo, Behaviour>("boolo")
      .Field("target", &boolo::target)
      .Field("stoppingDistance", &boolo::stoppingDistance)
      .RunTime("agent", &boolo::agent);
  r.Class<zorv, Behaviour>("zorv")
      .Field("detectionRadius", &zorv::detectionRadius)
      .Field("stoppingDistance", &zorv::stoppingDistance)
      .Field("player", &zorv::player)
      .Field("target", &zorv::target)
      .RunTime("agent", &zorv::agent)
      .RunTime("isPlayerDetected", &zorv::isPlayerDetected)
      .RunTime("initialPosition", &zorv::initialPosition);
  r.Class<ChasePlayer, Behaviour>("ChasePlayer")
      .Field("target", &ChasePlayer::target)
      .Field("speed", &ChasePlayer::speed)
      .Field("attackDistance", &ChasePlayer::attackDistance)
      .Field("attackDamage", &ChasePlayer::attackDamage)
      .RunTime("rb", &ChasePlayer::rb);
  r.Class<EnemyMovement, Behaviour>("EnemyMovement").Field("target", &EnemyMovement::target);
  r.Class<IAenemy, Behaviour>("IAenemy")
      .Field("objetivo", &IAenemy::objetivo)
      .Field("Velocidad", &IAenemy::Velocidad)
      .Field("IA", &IAenemy::IA);
  r.Class<online, Behaviour>("online")
      .Field("Objetivo", &online::Objetivo)
      .Field("Velocidad", &online::Velocidad)
      .Field("IA", &online::IA);
  r.Class<EnemyCollision, Behaviour>("EnemyCollision").Field("sceneToRestart", &EnemyCollision::sceneToRestart);
  r.Class<EnemyCollisionHandler, Behaviour>("EnemyCollisionHandler")
      .Field("objectToActivate", &EnemyCollisionHandler::objectToActivate)
      .Field("sceneChangeDelay", &EnemyCollisionHandler::sceneChangeDelay)
      .Op("ChangeScene", &EnemyCollisionHandler::ChangeScene);
  r.Class<EnemyProximityHandler, Behaviour>("EnemyProximityHandler")
      .Field("player", &EnemyProximityHandler::player)
      .Field("activationDistance", &EnemyProximityHandler::activationDistance)
      .Field("objectToActivate", &EnemyProximityHandler::objectToActivate)
      .RunTime("isActivated", &EnemyProximityHandler::isActivated);
}
