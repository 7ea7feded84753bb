#pragma once
// Jump devices of the levels:
//   LetsJump           an on-screen jump (StartLetsJump) allowed once per jumpDelay seconds;
//   JumpBoost          a bounce block that kicks whatever body touches it upwards;
//   JumpPadController  a trigger pad that lifts a CharacterController player by jumpForce.

#include "platform/core/component.h"
#include "platform/core/object.h"

class Registry;
class Rigidbody;

class LetsJump : public Behaviour {
 public:
  float jumpSpeed = 3;  // impulse, upwards
  float jumpDelay = 2;  // seconds between jumps

  void Start() override;
  void Update() override;
  void StartLetsJump();

 private:
  friend void RegisterJumping(Registry& r);
  bool canjump = false;
  bool isjumping = false;
  Ref<Rigidbody> rb;
  float countDown = 0;
};

class JumpBoost : public Behaviour {
 public:
  static constexpr float kBoostForce = 450;

  void OnCollisionEnter(const Collision& collision) override;
};

class JumpPadController : public Behaviour {
 public:
  float jumpForce = 10;  // units of instant displacement along the pad's up axis

  void OnTriggerEnter(Collider* other) override;
};

void RegisterJumping(Registry& r);
