#pragma once
// Independent brains, each the whole of one creature: a physics zombie that wanders
// and follows the player by sight (SimpleZombieAI); a soldier that patrols ground
// points, chases and throws projectiles (EnemyAiTutorial); a patrolling walker or runner
// with a ragdoll death (Enemy); a plain walker that attacks up close (EnemyAI); a
// creature that flees when it sees the player (Escapespa); a watcher (lookedin); a point
// follower (Patrullador); a proximity sound (SoundDetected); and a target-hopping runner
// that shies from obstacles and jumps on "Jump" (timer2).

#include <vector>

#include "platform/core/component.h"
#include "platform/core/layer_mask.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "platform/math/vector3.h"
#include "platform/reflect/enum_names.h"

class Animator;
class AudioSource;
class NavMeshAgent;
class Registry;
class Rigidbody;
class Transform;

enum class EnemyType { walking = 0, runner = 1 };
GAME_ENUM_NAMES(EnemyType, walking, runner)

class SimpleZombieAI : public Behaviour {
 public:
  Ref<Transform> player;
  Ref<Rigidbody> attractor;
  LayerMask groundLayer;  // not read
  LayerMask playerLayer;
  LayerMask wallLayer;
  float attractorSpeed = 5;
  float detectionRange = 10;
  float followDistance = 5;  // not read
  float patrolDistance = 10;

  void Start() override;
  void Update() override;

 private:
  friend void RegisterCreatures(Registry& r);
  bool isGrounded = true;  // not read
  bool isTouchingWall = false;
  bool isFollowing = false;
  Vector3 targetPosition, attractorPosition, x, xNorm;
  Routine Patrol();
  bool PlayerInSight();
  void SteerTowards(const Vector3& p);
  Coroutine patrolRoutine_;  // set while the patrol routine runs
};

class EnemyAiTutorial : public Behaviour {
 public:
  Ref<NavMeshAgent> agent;
  Ref<Transform> player;
  LayerMask whatIsGround;
  LayerMask whatIsPlayer;
  float health = 0;
  Vector3 walkPoint;
  float walkPointRange = 0;
  float timeBetweenAttacks = 0;
  Ref<GameObject> projectile;  // template with a rigid body
  float sightRange = 0;
  float attackRange = 0;
  bool playerInSightRange = false;
  bool playerInAttackRange = false;

  void Awake() override;
  void Start() override;
  void Update() override;
  void TakeDamage(int damage);
  void ResetAttack() { alreadyAttacked = false; }
  void DestroyEnemy();

 private:
  friend void RegisterCreatures(Registry& r);
  bool walkPointSet = false;
  bool alreadyAttacked = false;
  void Patroling();
  void SearchWalkPoint();
  void AttackPlayer();
};

class Enemy : public Behaviour {
 public:
  EnemyType enemyType = EnemyType::walking;
  Ref<Transform> target;
  std::vector<Ref<Transform>> targets;
  int healthPoints = 2;

  void Start() override;
  void Update() override;
  void TargetUpdate();
  void Death();

 private:
  friend void RegisterCreatures(Registry& r);
  Ref<NavMeshAgent> agent;
  int i = 0;
  Ref<Animator> animator;
  float distance = 0;
  std::vector<Ref<Rigidbody>> rigidbodies;
  void Walk();
  void Run();
  void Attack();
  void Move() { enemyType == EnemyType::runner ? Run() : Walk(); }
};

class EnemyAI : public Behaviour {
 public:
  Ref<Transform> target;
  float moveSpeed = 3;
  float attackRange = 1;
  float attackDelay = 1;
  Ref<Animator> anim;

  void Start() override;
  void Update() override;

 private:
  friend void RegisterCreatures(Registry& r);
  bool isAttacking = false;
  bool isMoving = false;
  Routine AttackRoutine();
};

class Escapespa : public Behaviour {
 public:
  Ref<Transform> player;
  float minDistance = 5;
  float runSpeed = 3.5f;

  void Update() override;

 private:
  friend void RegisterCreatures(Registry& r);
  bool isRunning = false;
  float visionRange = 10;
};

class lookedin : public Behaviour {
 public:
  Ref<Transform> player;
  float fieldOfView = 90;  // degrees

  void Start() override;
  void Update() override;

 private:
  Ref<Animator> animator;
};

class Patrullador : public Behaviour {
 public:
  Ref<Transform> puntoDePatrulla;
  float distanciaUmbral = 0.1f;  // arrival threshold
  float velocidad = 2;           // easing rate

  void Start() override;
  void Update() override;

 private:
  friend void RegisterCreatures(Registry& r);
  Vector3 siguientePunto;
};

class SoundDetected : public Behaviour {
 public:
  Ref<Transform> obj1;
  Ref<Transform> obj2;
  float distantion = 0;
  Ref<AudioSource> sfx;

  void Start() override;
  void Update() override;
};

class timer2 : public Behaviour {
 public:
  std::vector<Ref<Transform>> targets;
  float moveSpeed = 3;  // not read
  float rotationSpeed = 3;
  float detectionDistance = 5;
  float runSpeed = 6;
  float jumpForce = 5;

  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  void OnCollisionEnter(const Collision& collision) override;
  void OnTriggerEnter(Collider* other) override;

 private:
  friend void RegisterCreatures(Registry& r);
  bool isGrounded = false;
  Ref<NavMeshAgent> agent;
  Ref<Rigidbody> rb;
  int currentTargetIndex = 0;
  bool jumpPressed_ = false;  // a "Jump" press waiting for the next physics step
};

void RegisterCreatures(Registry& r);
