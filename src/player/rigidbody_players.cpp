/*
 * Holds several interchangeable ways to move a player body, plus a follower that steers an agent
 * toward a target. Each behaviour looks up the component it works with in Start and then turns
 * input into motion in Update or FixedUpdate, so Start has to run before the first frame. The
 * movers differ in what they write: two change the transform directly, one sets a rigidbody
 * velocity and one passes a displacement to a character controller. They share no state with each
 * other.
 */
#include "player/rigidbody_players.h"

#include "platform/anim/animation.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/collision.h"
#include "platform/physics/rigidbody.h"
#include "platform/reflect/registration.h"
#include "platform/ui/virtual_joystick.h"
#include "player/touch_look.h"

namespace {
constexpr float kStickStep = 0.5f;  // a stick axis at or past this moves the walker
}

// ---------------------------------------------------------------------------
// PlayerController

void PlayerController::Start() {
  rb = GetComponent<Rigidbody>();
  Anim = Ruki->GetComponent<Animation>();
}

void PlayerController::Update() { GetMobileInput(); }

void PlayerController::GetMobileInput() {
  vertical = joystick->Vertical();
  horizontal = joystick->Horizontal();
  Transform* t = transform();
  if (vertical >= kStickStep) Step(t->forward());
  if (vertical <= -kStickStep) Step(-t->forward());
  if (horizontal <= -kStickStep) Step(-t->right());
  if (horizontal >= kStickStep) Step(t->right());
}

// Shift picks runSpeed and leaves the walk clip alone; otherwise the clip plays and speed applies.
// At speed 7 and a frame of 0.02 seconds one step is 0.14 units.
void PlayerController::Step(const Vector3& direction) {
  float stepSpeed = runSpeed;
  if (!input().GetKey(KeyCode::LeftShift)) {
    // Play keeps a walk that is already running going, so the cycle is not cut every frame.
    Anim->Play();
    stepSpeed = speed;
  }
  Transform* t = transform();
  t->SetLocalPosition(t->localPosition() + direction * stepSpeed * time().deltaTime);
}

void PlayerController::OnCollisionEnter(const Collision& collision) {
  if (collision.gameObject && collision.gameObject->CompareTag("Ground")) ground = true;
}

void PlayerController::OnCollisionExit(const Collision& collision) {
  if (collision.gameObject && collision.gameObject->CompareTag("Ground")) ground = false;
}

// ground is cleared here rather than left to OnCollisionExit, so a second press before the body
// has left the floor is refused. It comes back on touching a "Ground" object or through Jumpstop
// one second later, whichever is first.
void PlayerController::Jump() {
  if (!ground) return;
  ground = false;
  rb->AddForce(Vector3::up * jumpPower, ForceMode::Force);
  // Jumpstop is named as text, so renaming the method means changing this string too.
  Invoke("Jumpstop", 1);
}

void PlayerController::Jumpstop() { ground = true; }

// ---------------------------------------------------------------------------
// MyPlayer, PlayerControl, PlayerMotor

void MyPlayer::Start() { rb = GetComponent<Rigidbody>(); }

void MyPlayer::FixedUpdate() {
  MyJoystick* stick = joystick.operator->();
  const float dt = time().deltaTime;
  Transform* t = transform();
  t->SetPosition(t->position() + t->forward() * dt * speed * stick->Vertical());
  // Reads the position again after the forward move, so the sideways move adds to it instead of
  // replacing it.
  t->SetPosition(t->position() + t->right() * dt * speed * stick->Horizontal());
}

void PlayerControl::Start() { rigidbody = GetComponent<Rigidbody>(); }

void PlayerControl::FixedUpdate() {
  Rigidbody* body = rigidbody.operator->();
  // Keeps the current vertical velocity so falling carries on, and pins z to 0 so the body stays
  // in its plane.
  body->SetVelocity(Vector3(input().GetAxis("Horizontal") * speed, body->velocity().y, 0));
}

void PlayerControl::OnTriggerEnter(Collider*) { log().Info("I'm the Player, I enter to a trigger"); }

void PlayerMotor::Start() { mController = GetComponent<CharacterController>(); }

void PlayerMotor::Update() {
  const float dt = time().deltaTime;
  // The displacement is along the world axes, whichever way the body faces. At speed 6, full axis
  // and 0.02 seconds it is 0.12 units.
  mController->Move(Vector3(input().GetAxis("Horizontal") * speed * dt, 0, input().GetAxis("Vertical") * speed * dt));
}

// ---------------------------------------------------------------------------
// Playerfollow

void Playerfollow::Start() { agent = GetComponent<NavMeshAgent>(); }

// Sent again each frame because the target can move after a destination is set.
void Playerfollow::Update() { agent->SetDestination(Playerpos->position()); }

// The classes name this function a friend, which is what lets it take the address of their private
// members.
void RegisterRigidbodyPlayers(Registry& r) {
  r.Class<PlayerController, Behaviour>("PlayerController")
      .Field("joystick", &PlayerController::joystick)
      .Field("Ruki", &PlayerController::Ruki)
      .RunTime("Anim", &PlayerController::Anim)
      .RunTime("rb", &PlayerController::rb)
      .RunTime("vertical", &PlayerController::vertical)
      .RunTime("horizontal", &PlayerController::horizontal)
      .Field("speed", &PlayerController::speed)
      .Field("runSpeed", &PlayerController::runSpeed)
      .Field("jumpPower", &PlayerController::jumpPower)
      .Field("ground", &PlayerController::ground)
      .Op("Jump", &PlayerController::Jump)
      .Op("Jumpstop", &PlayerController::Jumpstop);
  r.Class<MyPlayer, Behaviour>("MyPlayer")
      .Field("speed", &MyPlayer::speed)
      .RunTime("rb", &MyPlayer::rb)
      .Field("joystick", &MyPlayer::joystick);
  r.Class<PlayerControl, Behaviour>("PlayerControl")
      .Field("speed", &PlayerControl::speed)
      .RunTime("rigidbody", &PlayerControl::rigidbody);
  r.Class<PlayerMotor, Behaviour>("PlayerMotor")
      .RunTime("mController", &PlayerMotor::mController)
      .Field("speed", &PlayerMotor::speed);
  r.Class<Playerfollow, Behaviour>("Playerfollow")
      .Field("Playerpos", &Playerfollow::Playerpos)
      .RunTime("agent", &Playerfollow::agent);
  r.Class<PlayerInventory, Behaviour>("PlayerInventory");
}
