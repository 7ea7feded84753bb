#pragma once
// The small self-contained monsters: each pursues a player or target set in the scene,
// moving by translation (SpindraAI, EN, bollo, BOLLO, PRO), by a force (ChasePlayer) or
// by a navigation agent (boolo, zorv, EnemyMovement, IAenemy, online). SpindraAI ends the
// level: close to the player it attacks and reloads the level scene after a delay. The
// contact helpers reload or advance the scene when an enemy touches the player, and
// EnemyProximityHandler switches something on once when the player comes near.

#include <string>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/math/vector3.h"

class Animator;
class AudioClip;
class AudioSource;
class NavMeshAgent;
class Registry;
class Rigidbody;
class Transform;

class SpindraAI : public Behaviour {
 public:
  Ref<Transform> player;
  float movementSpeed = 3;
  float attackDistance = 2;
  float attackDelay = 2;  // seconds from the attack to the reload
  std::string levelToRestart = "Level";

  void Start() override;
  void Update() override;
  void RestartLevel();

 private:
  friend void RegisterChasers(Registry& r);
  bool isAttacking = false;
  Ref<Animator> animator;
  bool isLevelRestarting = false;
};

class EN : public Behaviour {
 public:
  Ref<Transform> player;
  float movementSpeed = 3;
  float detectionRange = 10;

  void Update() override;

 private:
  friend void RegisterChasers(Registry& r);
  bool isChasing = false;
};

class bollo : public Behaviour {
 public:
  Ref<Transform> player;
  float movementSpeed = 3;
  Ref<AudioClip> bolloSound;

  void Start() override;
  void Update() override;

 private:
  friend void RegisterChasers(Registry& r);
  Ref<AudioSource> audioSource;
};

class BOLLO : public Behaviour {
 public:
  float moveSpeed = 3;
  float detectionRange = 5;
  float attackRange = 2;
  float attackCooldown = 2;
  Ref<Transform> target;

  void Update() override;
  void ResetAttack() { isAttacking = false; }

 private:
  friend void RegisterChasers(Registry& r);
  bool isAttacking = false;
  float attackTimer = 0;  // kept for the scenes; nothing reads it
};

class PRO : public Behaviour {
 public:
  Ref<Transform> target;
  float movementSpeed = 5;
  float minDistance = 3;

  void Update() override;
};

class boolo : public Behaviour {
 public:
  Ref<Transform> target;
  float stoppingDistance = 2;

  void Start() override;
  void Update() override;

 private:
  friend void RegisterChasers(Registry& r);
  Ref<NavMeshAgent> agent;
};

class zorv : public Behaviour {
 public:
  float detectionRadius = 10;
  float stoppingDistance = 2;
  Ref<Transform> player;
  Ref<Transform> target;

  void Start() override;
  void Update() override;

 private:
  friend void RegisterChasers(Registry& r);
  Ref<NavMeshAgent> agent;
  bool isPlayerDetected = false;
  Vector3 initialPosition;
};

class ChasePlayer : public Behaviour {
 public:
  Ref<Transform> target;
  float speed = 5;
  float attackDistance = 2;  // kept for the scenes; no effect
  float attackDamage = 10;   // kept for the scenes; no effect

  void Start() override;
  void Update() override;
  void OnTriggerEnter(Collider* other) override;

 private:
  friend void RegisterChasers(Registry& r);
  Ref<Rigidbody> rb;
};

class EnemyMovement : public Behaviour {
 public:
  Ref<Transform> target;

  void Start() override;
  void Update() override;

 private:
  Ref<NavMeshAgent> agent;
};

// Follows objetivo on its agent at Velocidad (IAenemy and online are the same brain
// under the two names the levels use).
class IAenemy : public Behaviour {
 public:
  Ref<Transform> objetivo;
  float Velocidad = 0;
  Ref<NavMeshAgent> IA;

  void Update() override;
};

class online : public Behaviour {
 public:
  Ref<Transform> Objetivo;
  float Velocidad = 0;
  Ref<NavMeshAgent> IA;

  void Update() override;
};

class EnemyCollision : public Behaviour {
 public:
  std::string sceneToRestart = "Level";

  void OnCollisionEnter(const Collision& collision) override;
};

class EnemyCollisionHandler : public Behaviour {
 public:
  Ref<GameObject> objectToActivate;
  float sceneChangeDelay = 2;

  void OnCollisionEnter(const Collision& collision) override;
  void ChangeScene();
};

class EnemyProximityHandler : public Behaviour {
 public:
  Ref<Transform> player;
  float activationDistance = 5;
  Ref<GameObject> objectToActivate;

  void Update() override;

 private:
  friend void RegisterChasers(Registry& r);
  bool isActivated = false;
};

void RegisterChasers(Registry& r);
