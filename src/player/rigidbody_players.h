#pragma once
// Alternative player movers that some scenes use in place of the
// first-person controller, and the follower that paths after the player:
//   PlayerController  stick walker (Shift runs) with a jump button;
//   MyPlayer          physics-step walker following the world's MyJoystick;
//   PlayerControl     sideways-only velocity mover;
//   PlayerMotor       axis-driven CharacterController mover (no gravity);
//   Playerfollow      a NavMeshAgent that heads for Playerpos every frame;
//   PlayerInventory   an empty placeholder scenes still carry.

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/object.h"
#include "platform/core/transform.h"

class Registry;
class Rigidbody;
class CharacterController;
class NavMeshAgent;
class VirtualJoystick;
class Animation;
class MyJoystick;

// Moves by whole steps of the stick (each axis past ±0.5 moves once per
// frame) and plays Ruki's walk clip unless Shift is held.
class PlayerController : public Behaviour {
 public:
  Ref<VirtualJoystick> joystick;
  Ref<GameObject> Ruki;  // carries the walk animation
  float speed = 7;
  float runSpeed = 7;
  float jumpPower = 200;
  bool ground = false;  // standing on something tagged "Ground"

  void Start() override;
  void Update() override;
  void OnCollisionEnter(const Collision& collision) override;
  void OnCollisionExit(const Collision& collision) override;

  void Jump();
  void Jumpstop();

 private:
  friend void RegisterRigidbodyPlayers(Registry& r);
  void GetMobileInput();
  void Step(const Vector3& direction);

  Ref<Animation> Anim;
  Ref<Rigidbody> rb;
  float vertical = 0;
  float horizontal = 0;
};

class MyPlayer : public Behaviour {
 public:
  float speed = 0;
  Ref<MyJoystick> joystick;

  void Start() override;
  void FixedUpdate() override;

 private:
  friend void RegisterRigidbodyPlayers(Registry& r);
  Ref<Rigidbody> rb;
};

class PlayerControl : public Behaviour {
 public:
  float speed = 0;

  void Start() override;
  void FixedUpdate() override;
  void OnTriggerEnter(Collider* other) override;

 private:
  friend void RegisterRigidbodyPlayers(Registry& r);
  Ref<Rigidbody> rigidbody;
};

class PlayerMotor : public Behaviour {
 public:
  float speed = 0;

  void Start() override;
  void Update() override;

 private:
  friend void RegisterRigidbodyPlayers(Registry& r);
  Ref<CharacterController> mController;
};

class Playerfollow : public Behaviour {
 public:
  Ref<Transform> Playerpos;

  void Start() override;
  void Update() override;

 private:
  friend void RegisterRigidbodyPlayers(Registry& r);
  Ref<NavMeshAgent> agent;
};

class PlayerInventory : public Behaviour {};

void RegisterRigidbodyPlayers(Registry& r);
