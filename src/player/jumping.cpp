/*
 * Three separate ways of pushing something upwards: an impulse on request with a cooldown, a kick
 * on collision and a one-off move on entering a trigger. For the first, StartLetsJump shuts the
 * gate and Update opens it again once the countdown has run out.
 */
#include "player/jumping.h"

#include "platform/core/world.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/collision.h"
#include "platform/physics/rigidbody.h"
#include "platform/reflect/registration.h"

void LetsJump::Start() {
  canjump = true;
  rb = GetComponent<Rigidbody>();
  countDown = jumpDelay;
}

void LetsJump::StartLetsJump() {
  if (!canjump) return;
  canjump = false;
  isjumping = true;
  rb->AddForce(Vector3(0, jumpSpeed, 0), ForceMode::Impulse);
}

// The else branch also runs on idle frames, so countDown is full again before the next jump. With
// jumpDelay 2 and frames of 0.5 s, four frames count down to 0 and the fifth reopens the gate.
void LetsJump::Update() {
  if (isjumping && countDown > 0) {
    countDown -= time().deltaTime;
  } else {
    canjump = true;
    isjumping = false;
    countDown = jumpDelay;
  }
}

void JumpBoost::OnCollisionEnter(const Collision& collision) {
  if (collision.rigidbody) collision.rigidbody->AddForce(Vector3::up * kBoostForce, ForceMode::Force);
}

void JumpPadController::OnTriggerEnter(Collider* other) {
  if (!other || !other->CompareTag("Player")) return;
  if (auto* controller = other->GetComponent<CharacterController>()) controller->Move(transform()->up() * jumpForce);
}

void RegisterJumping(Registry& r) {
  r.Class<LetsJump, Behaviour>("LetsJump")
      .Field("jumpSpeed", &LetsJump::jumpSpeed)
      .Field("jumpDelay", &LetsJump::jumpDelay)
      .RunTime("canjump", &LetsJump::canjump)
      .RunTime("isjumping", &LetsJump::isjumping)
      .RunTime("rb", &LetsJump::rb)
      .RunTime("countDown", &LetsJump::countDown)
      .Op("StartLetsJump", &LetsJump::StartLetsJump);
  r.Class<JumpBoost, Behaviour>("JumpBoost");
  r.Class<JumpPadController, Behaviour>("JumpPadController").Field("jumpForce", &JumpPadController::jumpForce);
}
