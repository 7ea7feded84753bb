/*
 * Steers several unrelated creatures, which share nothing but the small helpers below and the
 * registration at the end. Components are fetched in Start or Awake; after that a per-frame step
 * measures distance or sight to a referenced object, chooses a behaviour, and carries it out
 * through a nav agent, a rigid body or the transform itself. A step whose required reference is
 * missing returns early instead of acting. Work that spans frames runs in coroutines or through
 * Invoke, with a flag or handle that keeps it from being started twice.
 */
#include "enemies/creatures.h"

#include <cmath>

#include "enemies/scene_refs.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/math/quaternion.h"
#include "platform/math/random.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/physics/collider.h"
#include "platform/physics/collision.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/reflect/registration.h"

namespace {

// Straight-line distance with height included. Both pointers are dereferenced, so callers test
// them for null first.
float Distance(const Transform* a, const Transform* b) { return (a->position() - b->position()).Magnitude(); }

Vector3 Flat(Vector3 v) {
  v.y = 0;
  return v;
}

// A thrown projectile that nothing catches goes after this long.
constexpr float kProjectileLifetime = 5;

}  // namespace

// --- SimpleZombieAI ----------------------------------------------------------------

void SimpleZombieAI::Start() { patrolRoutine_ = StartCoroutine(Patrol()); }

// Sight and patrol take turns at the same body: the patrol routine is stopped before the chase
// steers, otherwise both would set the velocity in one frame. isFollowing remembers the chase, so
// losing the player starts exactly one new patrol rather than one per frame.
void SimpleZombieAI::Update() {
  if (PlayerInSight()) {
    isFollowing = true;
    if (patrolRoutine_) {
      StopCoroutine(patrolRoutine_);
      patrolRoutine_ = {};
    }
    // player is known to resolve here, because PlayerInSight returns false when it doesn't.
    SteerTowards(player->position());
  } else if (isFollowing) {
    isFollowing = false;
    // A fresh patrol around the spot where the player was lost.
    patrolRoutine_ = StartCoroutine(Patrol());
  }
}

// The ray only considers playerLayer and reaches detectionRange, and the object it hits has to be
// the very one that carries the player transform. A collider on some other object, even on that
// layer, does not count as seeing the player.
bool SimpleZombieAI::PlayerInSight() {
  Transform* p = player.Get();
  if (!p) return false;
  const Vector3 from = transform()->position();
  RaycastHit hit;
  if (!physics().Raycast(from, p->position() - from, hit, detectionRange, playerLayer)) return false;
  return hit.gameObject() == p->gameObject();
}

// Sets the body's horizontal velocity straight towards p at attractorSpeed. With speed 5 and an
// offset of (3, 2, 4), the flattened direction is (0.6, 0, 0.8) and the velocity becomes 3 along x
// and 4 along z. It has to be called again each frame to follow a moving goal.
void SimpleZombieAI::SteerTowards(const Vector3& p) {
  Rigidbody* body = Needed(*this, attractor, "attractor");
  if (!body) return;
  targetPosition = p;
  attractorPosition = body->transform()->position();
  x = Flat(p - attractorPosition);
  xNorm = x.Normalized();
  const Vector3 v = body->velocity();
  // The vertical speed is carried over, so falling goes on undisturbed while the body is steered.
  body->SetVelocity(Vector3(xNorm.x * attractorSpeed, v.y, xNorm.z * attractorSpeed));
  isTouchingWall = !physics().OverlapSphere(transform()->position(), 0.2f, wallLayer).empty();
  if (isTouchingWall) {
    // Touching a wall adds a small random sideways push on top of the steering. Each axis gets its
    // own draw in its own statement, since C++ leaves the evaluation order of call arguments open.
    const float a = random().Range(-0.1f, 0.1f);
    const float b = random().Range(-0.1f, 0.1f);
    body->SetVelocity(body->velocity() + Vector3(a, 0, b));
  }
}

// Wanders until it is stopped from Update; the loop has no exit of its own. start is fixed when
// the routine begins, so the points stay in a square around that spot: with patrolDistance 10 and
// a start at x = 3, x runs from -7 to 13.
Routine SimpleZombieAI::Patrol() {
  const Vector3 start = transform()->position();
  auto draw = [&] {
    const float u = random().Range(-patrolDistance, patrolDistance);
    const float v = random().Range(-patrolDistance, patrolDistance);
    return start + Vector3(u, 0, v);
  };
  Vector3 point = draw();
  for (;;) {
    SteerTowards(point);
    // Arrival is judged in three dimensions, and each point has the height of start, so a height
    // difference above 0.5 also counts as not there yet.
    if ((transform()->position() - point).Magnitude() <= 0.5f) point = draw();
    co_await NextFrame();
  }
}

// --- EnemyAiTutorial ---------------------------------------------------------------

void EnemyAiTutorial::Awake() {
  // A found "PlayerObj" replaces a player set by the scene; when none is found, the scene's
  // reference stays. The agent on the next line is replaced in either case.
  if (GameObject* p = Find("PlayerObj")) player = p->transform();
  agent = GetComponent<NavMeshAgent>();
}

void EnemyAiTutorial::Start() {
  // A player later in the scene file is not awake yet when this one wakes: look again.
  if (player.Get()) return;
  if (GameObject* p = Find("PlayerObj"))
    player = p->transform();
  else
    log().Warning(Path() + ": EnemyAiTutorial finds no object named \"PlayerObj\"; it only patrols");
}

// Chooses between patrol, chase and attack from two spheres around the same centre. The branches
// expect sightRange to be at least attackRange: a player inside the attack sphere but outside the
// sight sphere matches none of them.
void EnemyAiTutorial::Update() {
  if (!Needed(*this, agent, "agent")) return;
  const Vector3 at = transform()->position();
  playerInSightRange = !physics().OverlapSphere(at, sightRange, whatIsPlayer).empty();
  playerInAttackRange = !physics().OverlapSphere(at, attackRange, whatIsPlayer).empty();
  // Without a player there is nothing to chase or attack.
  if (!player.Get()) playerInSightRange = playerInAttackRange = false;
  if (!playerInSightRange && !playerInAttackRange) {
    Patroling();
  } else if (playerInSightRange && !playerInAttackRange) {
    agent->SetDestination(player->position());
  } else if (playerInSightRange && playerInAttackRange) {
    AttackPlayer();
  }
}

// Keeps one walk point until the creature is within 1 unit of it, then clears the flag so that the
// next call searches again.
void EnemyAiTutorial::Patroling() {
  if (!walkPointSet) SearchWalkPoint();
  if (walkPointSet) agent->SetDestination(walkPoint);
  if ((transform()->position() - walkPoint).Magnitude() < 1) walkPointSet = false;
}

// Tries one random point per call. walkPoint is overwritten even when no ground lies within 2
// units below it, but walkPointSet then stays false, so Patroling ignores the point and tries
// again next frame.
void EnemyAiTutorial::SearchWalkPoint() {
  const float dz = random().Range(-walkPointRange, walkPointRange);
  const float dx = random().Range(-walkPointRange, walkPointRange);
  walkPoint = transform()->position() + Vector3(dx, 0, dz);
  if (physics().Raycast(walkPoint, -transform()->up(), 2, whatIsGround)) walkPointSet = true;
}

// Holds position and faces the player on every call, also between shots; only the throw waits for
// alreadyAttacked to clear.
void EnemyAiTutorial::AttackPlayer() {
  // Its own position as destination ends the chase path, so it stands still while attacking.
  agent->SetDestination(transform()->position());
  transform()->LookAt(player.Get());
  if (alreadyAttacked) return;
  if (GameObject* original = projectile.Get()) {
    GameObject* shot = Instantiate(original, transform()->position(), Quaternion());
    if (auto* body = shot->GetComponent<Rigidbody>()) {
      // An impulse changes velocity by its size divided by the mass: a body of mass 1 leaves at 32
      // forward and 8 upward, one of mass 2 at half that.
      body->AddForce(transform()->forward() * 32, ForceMode::Impulse);
      body->AddForce(transform()->up() * 8, ForceMode::Impulse);
    }
    Destroy(shot, kProjectileLifetime);
  }
  // The pause starts even when there is no projectile to throw. ResetAttack clears the flag after
  // timeBetweenAttacks seconds.
  alreadyAttacked = true;
  Invoke("ResetAttack", timeBetweenAttacks);
}

// Reaching exactly zero is fatal: health 30 less damage 30 schedules the removal. The object stays
// for another half second, and its Update goes on during that time.
void EnemyAiTutorial::TakeDamage(int damage) {
  health -= static_cast<float>(damage);
  if (health <= 0) Invoke("DestroyEnemy", 0.5f);
}

void EnemyAiTutorial::DestroyEnemy() { Destroy(gameObject()); }

// --- Enemy -------------------------------------------------------------------------

void Enemy::Start() {
  for (Rigidbody* body : GetComponentsInChildren<Rigidbody>(true)) {
    body->SetIsKinematic(true);
    body->gameObject()->tag = "Enemy";
    rigidbodies.push_back(body);
  }
  agent = GetComponent<NavMeshAgent>();
  animator = GetComponent<Animator>();
}

// Distance picks the mode: beyond 8 it patrols, above 1.6 and up to 8 it chases, and at 1.6 or
// less it attacks. At exactly 8 it already chases.
void Enemy::Update() {
  if (healthPoints <= 0) {
    Death();
    return;
  }
  Transform* player = Needed(*this, target, "target");
  if (!player) return;
  distance = Distance(transform(), player);
  NavMeshAgent* a = agent.Get();
  // The squared distance is compared, so 1e-10 means within 0.00001 units of the path's end. The
  // next patrol target is drawn before the mode is chosen.
  if (a && (transform()->position() - a->pathEndPosition()).SqrMagnitude() < 1e-10f) TargetUpdate();
  if (distance > 8) {
    Move();
    if (targets.empty()) {
      // The key holds the instance id, so each enemy without targets warns once instead of every
      // frame.
      log().Once(Str("enemy-no-targets:", GetInstanceID()), LogLevel::Warning,
                 Path() + ": Enemy has no patrol targets; it waits");
      return;
    }
    // The list can be rewritten while the game runs, as TargetTrigger does, so the index is
    // checked against the present size before use.
    if (i < 0 || i >= static_cast<int>(targets.size())) i = 0;
    if (a && targets[i].Get()) a->SetDestination(targets[i]->position());
  } else if (distance > 1.6f) {
    // Move comes first because Attack switches the agent off; Walk and Run switch it on again
    // before it gets a destination.
    Move();
    if (a) a->SetDestination(player->position());
  } else {
    Attack();
  }
}

// Draws at random, so the same target may come up twice in a row.
void Enemy::TargetUpdate() {
  if (targets.empty()) return;
  i = random().Range(0, static_cast<int>(targets.size()));
}

// Writes all four animator flags, as Run and Attack do, so whichever mode was active before leaves
// none of its flags set.
void Enemy::Walk() {
  if (NavMeshAgent* a = agent.Get()) {
    a->SetEnabled(true);
    a->speed = 0.4f;
  }
  if (Animator* an = animator.Get()) {
    an->SetBool("Idle", false);
    an->SetBool("Run", false);
    an->SetBool("Walk", true);
    an->SetBool("Attack", false);
  }
}

void Enemy::Run() {
  if (NavMeshAgent* a = agent.Get()) {
    a->SetEnabled(true);
    a->speed = 3.5f;
  }
  if (Animator* an = animator.Get()) {
    an->SetBool("Walk", false);
    an->SetBool("Idle", false);
    an->SetBool("Run", true);
    an->SetBool("Attack", false);
  }
}

// The agent is switched off so that it stops moving the creature during the attack; the next Move
// brings it back.
void Enemy::Attack() {
  if (NavMeshAgent* a = agent.Get()) a->SetEnabled(false);
  if (Animator* an = animator.Get()) {
    an->SetBool("Idle", false);
    an->SetBool("Run", false);
    an->SetBool("Attack", true);
    an->SetBool("Walk", false);
  }
}

// Hands the body over to physics: with the animator off nothing poses the limbs, and the
// non-kinematic bodies fall. DeathClip takes the disabled animator as its signal. Gun::Strike
// calls this by name without touching healthPoints, so it must not rely on them being zero.
void Enemy::Death() {
  if (Animator* an = animator.Get()) an->SetEnabled(false);
  if (NavMeshAgent* a = agent.Get()) a->SetEnabled(false);
  for (const Ref<Rigidbody>& body : rigidbodies)
    if (Rigidbody* b = body.Get()) b->SetIsKinematic(false);
  // Disabling the component ends its updates, so Update doesn't run Death again every frame while
  // healthPoints stay at or below zero.
  SetEnabled(false);
}

// --- EnemyAI (the plain walker) ----------------------------------------------------

void EnemyAI::Start() { anim = GetComponent<Animator>(); }

// Walks until the target is within attackRange, then attacks in cycles. Movement is scaled by
// frame time: moveSpeed 3 over a 0.02 second frame gives 0.06 units.
void EnemyAI::Update() {
  Transform* t = Needed(*this, target, "target");
  if (!t) return;
  if (Distance(transform(), t) > attackRange) {
    // It turns to face the target only about the vertical: facing the
    // target's middle would tilt its walk off the ground.
    const Vector3 at = t->position();
    transform()->LookAt(Vector3(at.x, transform()->position().y, at.z));
    transform()->SetPosition(transform()->position() + transform()->forward() * moveSpeed * time().deltaTime);
    isMoving = true;
  } else {
    isMoving = false;
    // isAttacking allows one routine at a time. A target that stays in range sets off a new cycle
    // once the delay has passed; one that leaves does not cut the running cycle short, so both
    // animator flags can be true for a while.
    if (!isAttacking) {
      StartCoroutine(AttackRoutine());
      isAttacking = true;
    }
  }
  if (Animator* a = anim.Get()) {
    a->SetBool("isMoving", isMoving);
    a->SetBool("isAttacking", isAttacking);
  }
}

Routine EnemyAI::AttackRoutine() {
  co_await WaitForSeconds(attackDelay);
  isAttacking = false;
}

// --- Escapespa, lookedin, Patrullador, SoundDetected --------------------------------

void Escapespa::Update() {
  Transform* p = Needed(*this, player, "player");
  // Cleared up front, so each early return below leaves it false.
  isRunning = false;
  if (!p || Distance(transform(), p) >= visionRange) return;
  RaycastHit hit;
  // The first thing on the line to the player has to be tagged "Player"; anything else in between
  // hides the player and the creature stays put.
  if (!physics().Linecast(transform()->position(), p->position(), hit) || !hit.collider ||
      !hit.collider->CompareTag("Player"))
    return;
  const Vector3 away = (transform()->position() - p->position()).Normalized();
  // The goal is worked out anew each frame, so it mainly gives the direction, and fleeing lasts
  // until the player is visionRange away or hidden. With the creature at x = 0 and the player at x
  // = 4, the goal is x = -5, and a 0.02 second frame at speed 3.5 moves it 0.07 towards that.
  const Vector3 goal = transform()->position() + away * minDistance;
  transform()->SetPosition(Vector3::MoveTowards(transform()->position(), goal, runSpeed * time().deltaTime));
  isRunning = true;
}

void lookedin::Start() { animator = GetComponent<Animator>(); }

void lookedin::Update() {
  Transform* p = Needed(*this, player, "player");
  if (!p) return;
  const Vector3 to = p->position() - transform()->position();
  // fieldOfView is the whole cone, so 90 allows 45 degrees to either side of forward.
  if (Vector3::Angle(transform()->forward(), to) > fieldOfView / 2) return;
  RaycastHit hit;
  if (!physics().Raycast(transform()->position(), to, hit) || hit.gameObject() != p->gameObject()) return;
  // Turns by a share of the remaining angle, a tenth for a 0.02 second frame, so it slows as it
  // lines up. Flattening the direction keeps the watcher upright when the player is higher or
  // lower.
  transform()->SetRotation(
      Quaternion::Slerp(transform()->rotation(), Quaternion::LookRotation(Flat(to)), time().deltaTime * 5));
  if (Animator* a = animator.Get()) a->SetBool("IsLookingAtPlayer", true);
}

void Patrullador::Start() {
  if (Transform* point = Needed(*this, puntoDePatrulla, "puntoDePatrulla")) siguientePunto = point->position();
}

// Moves towards a stored copy of the point's position and reads the point again only on arrival,
// so a point that moves is noticed once the old place is reached. distanciaUmbral has to be above
// zero, or the arrival branch never runs.
void Patrullador::Update() {
  Transform* point = Needed(*this, puntoDePatrulla, "puntoDePatrulla");
  if (!point) return;
  if ((transform()->position() - siguientePunto).Magnitude() >= distanciaUmbral) {
    // Each frame covers a share of what is left: velocidad 2 at 0.02 seconds gives 4 percent. The
    // clamp keeps a long frame from overshooting, so 0.6 seconds gives 1 rather than 1.2.
    float f = std::clamp(velocidad * time().deltaTime, 0.0f, 1.0f);
    transform()->SetPosition(Vector3::Lerp(transform()->position(), siguientePunto, f));
  } else {
    siguientePunto = point->position();
  }
}

void SoundDetected::Start() { sfx = GetComponent<AudioSource>(); }

void SoundDetected::Update() {
  Transform* a = Needed(*this, obj1, "obj1");
  Transform* b = Needed(*this, obj2, "obj2");
  if (!a || !b) return;
  distantion = Distance(a, b);
  AudioSource* s = sfx.Get();
  // Testing isPlaying keeps the sound from restarting every frame; while the two stay within 10
  // units it plays again each time it ends.
  if (distantion <= 10 && s && !s->isPlaying()) s->Play();
}

// --- timer2 ------------------------------------------------------------------------

void timer2::Start() {
  agent = GetComponent<NavMeshAgent>();
  rb = GetComponent<Rigidbody>();
  if (NavMeshAgent* a = agent.Get()) a->speed = runSpeed;
  if (targets.empty()) log().Warning(Path() + ": timer2 has no targets; it stays where it is");
}

void timer2::Update() {
  // A press seen in a frame without a physics step waits for the next step; it is
  // consumed there once, so it is neither lost nor counted twice.
  if (input().GetButtonDown("Jump")) jumpPressed_ = true;
}

void timer2::FixedUpdate() {
  if (!targets.empty()) {
    if (currentTargetIndex < 0 || currentTargetIndex >= static_cast<int>(targets.size())) currentTargetIndex = 0;
    Transform* t = targets[currentTargetIndex].Get();
    if (t && Distance(transform(), t) <= detectionDistance) {
      Vector3 sum;
      // Adds up one unit vector away from each obstacle, so near and far ones weigh the same.
      for (Collider* c : physics().OverlapSphere(transform()->position(), detectionDistance))
        if (c->CompareTag("Obstacle")) sum += (transform()->position() - c->transform()->position()).Normalized();
      // With no obstacles, or with opposite ones cancelling out, the sum gives no direction to
      // face, so the rotation is left alone.
      if (sum.SqrMagnitude() >= 1e-10f)
        transform()->SetRotation(Quaternion::Slerp(transform()->rotation(), Quaternion::LookRotation(sum),
                                                   rotationSpeed * time().deltaTime));
    } else if (t) {
      if (NavMeshAgent* a = agent.Get()) a->SetDestination(t->position());
    }
  }
  // The press is used up by this step whether or not a jump follows, so one made in mid-air is
  // dropped instead of firing on landing.
  const bool jump = jumpPressed_;
  jumpPressed_ = false;
  if (isGrounded && jump) {
    if (Rigidbody* body = rb.Get()) body->AddForce(Vector3::up * jumpForce, ForceMode::Impulse);
    // Blocks a second jump until OnCollisionEnter reports "Ground" again. The flag also starts out
    // false, so the first jump needs such a contact too.
    isGrounded = false;
  }
}

void timer2::OnCollisionEnter(const Collision& collision) {
  if (collision.gameObject && collision.gameObject->CompareTag("Ground")) isGrounded = true;
}

void timer2::OnTriggerEnter(Collider* other) {
  if (!other || !other->CompareTag("Target") || targets.empty()) return;
  // Wraps to the start: with three targets, index 2 goes to 0. The empty check above also keeps
  // this from dividing by zero.
  currentTargetIndex = (currentTargetIndex + 1) % static_cast<int>(targets.size());
}

// Classes whose private members are listed here declare this function a friend, which is what lets
// it take their addresses.
void RegisterCreatures(Registry& r) {
  r.Enum<EnemyType>();
  r.Class<SimpleZombieAI, Behaviour>("SimpleZombieAI")
      .Field("player", &SimpleZombieAI::player)
      .Field("attractor", &SimpleZombieAI::attractor)
      .Field("groundLayer", &SimpleZombieAI::groundLayer)
      .Field("playerLayer", &SimpleZombieAI::playerLayer)
      .Field("wallLayer", &SimpleZombieAI::wallLayer)
      .Field("attractorSpeed", &SimpleZombieAI::attractorSpeed)
      .Field("detectionRange", &SimpleZombieAI::detectionRange)
      .Field("followDistance", &SimpleZombieAI::followDistance)
      .Field("patrolDistance", &SimpleZombieAI::patrolDistance)
      .RunTime("isGrounded", &SimpleZombieAI::isGrounded)
      .RunTime("isTouchingWall", &SimpleZombieAI::isTouchingWall)
      .RunTime("isFollowing", &SimpleZombieAI::isFollowing)
      .RunTime("targetPosition", &SimpleZombieAI::targetPosition)
      .RunTime("attractorPosition", &SimpleZombieAI::attractorPosition)
      .RunTime("x", &SimpleZombieAI::x)
      .RunTime("xNorm", &SimpleZombieAI::xNorm);
  // ResetAttack and DestroyEnemy carry the same names here as in the Invoke calls above; keep them
  // in step.
  r.Class<EnemyAiTutorial, Behaviour>("EnemyAiTutorial")
      .Field("agent", &EnemyAiTutorial::agent)
      .Field("player", &EnemyAiTutorial::player)
      .Field("whatIsGround", &EnemyAiTutorial::whatIsGround)
      .Field("whatIsPlayer", &EnemyAiTutorial::whatIsPlayer)
      .Field("health", &EnemyAiTutorial::health)
      .Field("walkPoint", &EnemyAiTutorial::walkPoint)
      .RunTime("walkPointSet", &EnemyAiTutorial::walkPointSet)
      .Field("walkPointRange", &EnemyAiTutorial::walkPointRange)
      .Field("timeBetweenAttacks", &EnemyAiTutorial::timeBetweenAttacks)
      .RunTime("alreadyAttacked", &EnemyAiTutorial::alreadyAttacked)
      .Field("projectile", &EnemyAiTutorial::projectile)
      .Field("sightRange", &EnemyAiTutorial::sightRange)
      .Field("attackRange", &EnemyAiTutorial::attackRange)
      .Field("playerInSightRange", &EnemyAiTutorial::playerInSightRange)
      .Field("playerInAttackRange", &EnemyAiTutorial::playerInAttackRange)
      .Op("TakeDamage", &EnemyAiTutorial::TakeDamage)
      .Op("ResetAttack", &EnemyAiTutorial::ResetAttack)
      .Op("DestroyEnemy", &EnemyAiTutorial::DestroyEnemy);
  // Other code looks these names up as strings: the gun calls "Death" on an "Enemy", and
  // TargetTrigger reads and writes its "targets".
  r.Class<Enemy, Behaviour>("Enemy")
      .Field("enemyType", &Enemy::enemyType)
      .Field("target", &Enemy::target)
      .Field("targets", &Enemy::targets)
      .RunTime("i", &Enemy::i)
      .RunTime("distance", &Enemy::distance)
      .Field("healthPoints", &Enemy::healthPoints)
      .Op("TargetUpdate", &Enemy::TargetUpdate)
      .Op("Death", &Enemy::Death);
  r.Class<EnemyAI, Behaviour>("EnemyAI")
      .Field("target", &EnemyAI::target)
      .Field("moveSpeed", &EnemyAI::moveSpeed)
      .Field("attackRange", &EnemyAI::attackRange)
      .Field("attackDelay", &EnemyAI::attackDelay)
      .Field("anim", &EnemyAI::anim)
      .RunTime("isAttacking", &EnemyAI::isAttacking)
      .RunTime("isMoving", &EnemyAI::isMoving);
  r.Class<Escapespa, Behaviour>("Escapespa")
      .Field("player", &Escapespa::player)
      .Field("minDistance", &Escapespa::minDistance)
      .Field("runSpeed", &Escapespa::runSpeed)
      .RunTime("isRunning", &Escapespa::isRunning)
      .RunTime("visionRange", &Escapespa::visionRange);
  r.Class<lookedin, Behaviour>("lookedin")
      .Field("player", &lookedin::player)
      .Field("fieldOfView", &lookedin::fieldOfView);
  r.Class<Patrullador, Behaviour>("Patrullador")
      .Field("puntoDePatrulla", &Patrullador::puntoDePatrulla)
      .Field("distanciaUmbral", &Patrullador::distanciaUmbral)
      .Field("velocidad", &Patrullador::velocidad)
      .RunTime("siguientePunto", &Patrullador::siguientePunto);
  r.Class<SoundDetected, Behaviour>("SoundDetected")
      .Field("obj1", &SoundDetected::obj1)
      .Field("obj2", &SoundDetected::obj2)
      .Field("distantion", &SoundDetected::distantion)
      .Field("sfx", &SoundDetected::sfx);
  r.Class<timer2, Behaviour>("timer2")
      .Field("targets", &timer2::targets)
      .Field("moveSpeed", &timer2::moveSpeed)
      .Field("rotationSpeed", &timer2::rotationSpeed)
      .Field("detectionDistance", &timer2::detectionDistance)
      .Field("runSpeed", &timer2::runSpeed)
      .Field("jumpForce", &timer2::jumpForce)
      .RunTime("isGrounded", &timer2::isGrounded)
      .RunTime("currentTargetIndex", &timer2::currentTargetIndex);
}
