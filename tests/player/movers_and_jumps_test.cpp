/*
 * Runs a set of small movement components in a stepped world and checks how far, how fast and when
 * they move their objects. The fixture's scene holds several movers placed well apart, so each can
 * be tested without touching the others. Sticks are driven by calling their pointer handlers and
 * keys through tw->Key, and the result is read from transforms, velocities and the log after
 * stepping. Some tests load a scene of their own in place of the shared one, and from then on they
 * must not use the walker and stick pointers that SetUp took from it.
 */
#include "platform/anim/animation.h"
#include "platform/input/input.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/virtual_joystick.h"
#include "player/jumping.h"
#include "player/rigidbody_players.h"
#include "player/touch_look.h"
#include "player_test.h"

namespace {

// Walker on a "Ground" floor with its stick (centred at 150, 150, 200 wide)
// and a floating LetsJump body.
const char* kMovers = R"({"objects": [
  {"id": 1, "name": "Floor", "tag": "Ground", "position": [0, -0.5, 0], "components": [{"component": "BoxCollider", "size": [100, 1, 100]}]},
  {"id": 2, "name": "Walker", "position": [0, 0.5, 0], "components": [
    {"component": "Rigidbody", "constraints": ["FreezeRotation"]}, {"component": "BoxCollider"},
    {"component": "PlayerController", "joystick": {"ref": 5}, "Ruki": {"ref": 3}}]},
  {"id": 3, "name": "Ruki", "parent": 2, "components": [{"component": "Animation", "clip": "player/anim/walker_walk.anim.json", "playAutomatically": false}]},
  {"id": 4, "name": "Canvas", "rect": {}, "components": [{"component": "Canvas", "referenceResolution": [1280, 720]}]},
  {"id": 5, "name": "Stick", "parent": 4, "rect": {"anchorMin": [0, 0], "anchorMax": [0, 0], "anchoredPosition": [150, 150], "sizeDelta": [200, 200]},
   "components": [{"component": "Image"}, {"component": "VirtualJoystick"}]},
  {"id": 6, "name": "Jumper", "position": [20, 5, 0], "components": [
    {"component": "Rigidbody", "useGravity": false}, {"component": "SphereCollider"}, {"component": "LetsJump"}]},
  {"id": 7, "name": "Pad", "position": [-20, 0.5, 0], "components": [
    {"component": "BoxCollider", "isTrigger": true, "size": [2, 1, 2]}, {"component": "JumpPadController"}]},
  {"id": 8, "name": "Runner", "tag": "Player", "position": [-20, 1.5, -4], "components": [{"component": "CharacterController"}]},
  {"id": 9, "name": "Block", "position": [10, 0.5, 10], "components": [{"component": "BoxCollider"}, {"component": "JumpBoost"}]},
  {"id": 10, "name": "Ball", "position": [10, 1.6, 10], "components": [{"component": "Rigidbody"}, {"component": "SphereCollider", "radius": 0.25}]}
]})";

class Movers : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    ASSERT_TRUE(Load(kMovers));
    // Gives the contacts time to register, as the walker knows it is on the ground only by
    // touching something tagged Ground.
    tw->StepSeconds(0.3);
    walker = Find("Walker")->GetComponent<PlayerController>();
    stick = Find("Canvas/Stick")->GetComponent<VirtualJoystick>();
  }
  PlayerController* walker = nullptr;
  VirtualJoystick* stick = nullptr;
};

TEST_F(Movers, TheWalkerStepsOnlyPastHalfStick) {
  struct Case {
    float h, v;
    float dx, dz;  // per frame, in speeds
  };
  // A push beyond half counts as a full step on that axis, and the two axes are judged separately:
  // 0.6, 0.6 moves one whole speed along both, with no shortening of the diagonal. The last case
  // lies exactly on half and still steps.
  for (Case c : {Case{0.4f, 0.4f, 0, 0}, Case{0.6f, 0.6f, 1, 1}, Case{-0.6f, 0, -1, 0}, Case{0, -0.5f, 0, -1}}) {
    SCOPED_TRACE(testing::Message() << c.h << ", " << c.v);
    // The stick is 200 wide, so 100 from its centre is full deflection: 0.6 presses at 210.
    stick->OnPointerDown(At(150 + c.h * 100, 150 + c.v * 100));
    const Vector3 before = Find("Walker")->transform()->position();
    tw->Step();
    const Vector3 moved = Find("Walker")->transform()->position() - before;
    // The default speed is 7 per second, so one frame covers 7 / 60, about 0.117. The tolerance is
    // well below that, and a missing step cannot pass.
    EXPECT_NEAR(moved.x, c.dx * 7 / 60.0f, 0.02f);
    EXPECT_NEAR(moved.z, c.dz * 7 / 60.0f, 0.02f);
    stick->OnPointerUp(At(150, 150));
  }
}

TEST_F(Movers, ShiftRunsWithoutStartingTheWalk) {
  Animation* anim = Find("Walker/Ruki")->GetComponent<Animation>();
  anim->Stop();
  tw->Key(KeyCode::LeftShift, true);
  stick->OnPointerDown(At(150, 250));
  tw->Step(5);
  EXPECT_FALSE(anim->isPlaying());
  // Five frames at 7 per second come to 0.58. The check on distance shows that the clip is silent
  // although the walker does move.
  EXPECT_GT(Find("Walker")->transform()->position().z, 0.4f);
}

// With a run speed of its own the walker walks at speed with its walk clip,
// and runs at runSpeed without it while Shift is held.
TEST_F(Movers, ShiftSwitchesBetweenTheWalkWithItsClipAndTheRun) {
  walker->speed = 2;
  walker->runSpeed = 4;
  Animation* anim = Find("Walker/Ruki")->GetComponent<Animation>();
  for (bool shift : {false, true}) {
    SCOPED_TRACE(shift ? "shift" : "walk");
    // The second pass would otherwise find the walk clip of the first one still playing.
    anim->Stop();
    tw->Key(KeyCode::LeftShift, shift);
    stick->OnPointerDown(At(150, 250));
    // One frame to take up the stick and key, so that the half second measured next is at full
    // speed: 1 unit walking, 2 running.
    tw->Step();
    const float z0 = Find("Walker")->transform()->position().z;
    tw->StepSeconds(0.5);
    EXPECT_NEAR(Find("Walker")->transform()->position().z - z0, (shift ? 4 : 2) * 0.5f, 0.05f);
    EXPECT_EQ(anim->isPlaying(), !shift);
    if (!shift) {
      EXPECT_EQ(anim->playingClip(), "walker_walk");
    }
    stick->OnPointerUp(At(150, 150));
    tw->Step();
  }
}

TEST_F(Movers, JumpNeedsGroundAndWaitsOneSecondForIt) {
  ASSERT_TRUE(walker->ground);  // the floor is tagged Ground
  walker->Jump();
  // Jump clears the flag itself, before any step, so a second call cannot jump again while the
  // contact with the floor still lasts.
  EXPECT_FALSE(walker->ground);
  tw->Step(3);
  EXPECT_GT(Find("Walker")->GetComponent<Rigidbody>()->velocity().y, 1);
  const float y = Find("Walker")->transform()->position().y;
  walker->Jump();  // in the air: nothing
  tw->Step();
  EXPECT_GE(Find("Walker")->transform()->position().y, y);
  tw->StepSeconds(1);
  EXPECT_TRUE(walker->ground);  // Jumpstop, whatever the contacts say
  // Lifted off the floor onto an untagged crate: leaving the ground ends
  // the contact, and the crate is no ground.
  GameObject* crate = tw->Create("Crate");
  crate->transform()->SetPosition(Vector3(40, 1, 0));
  crate->AddComponent<BoxCollider>()->SetSize(Vector3(4, 1, 4));
  // The timer of the jump has already run out and the walker has time to land, so from here on the
  // flag follows the contacts alone.
  tw->StepSeconds(1);
  // The top of the crate is at 1.5 and the walker's underside at 1.7, so it drops the last 0.2 and
  // comes to rest on the crate, above the floor.
  Find("Walker")->GetComponent<Rigidbody>()->SetPosition(Vector3(40, 2.2f, 0));
  tw->StepSeconds(1);
  EXPECT_FALSE(walker->ground);
}

TEST_F(Movers, LetsJumpJumpsOncePerDelay) {
  LetsJump* jump = Find("Jumper")->GetComponent<LetsJump>();
  Rigidbody* body = Find("Jumper")->GetComponent<Rigidbody>();
  jump->StartLetsJump();
  tw->Step(3);
  EXPECT_NEAR(body->velocity().y, 3, 1e-3f);
  EXPECT_NEAR(Vector3(body->velocity().x, 0, body->velocity().z).Magnitude(), 0, 1e-4f) << "straight up";
  // Without gravity the speed would stay at 3 by itself. Zeroing it makes a refused jump show as 0
  // and an allowed one as 3.
  body->SetVelocity(Vector3::zero);
  tw->StepSeconds(1);
  jump->StartLetsJump();  // within the delay
  tw->Step(3);
  EXPECT_NEAR(body->velocity().y, 0, 1e-3f);
  tw->StepSeconds(1.2);
  jump->StartLetsJump();
  tw->Step(3);
  EXPECT_NEAR(body->velocity().y, 3, 1e-3f);
  // The delay counts from each jump, not from when the last one was allowed.
  body->SetVelocity(Vector3::zero);
  // With the three frames before it, this makes 1.9 s since the last jump, still too early.
  tw->StepSeconds(1.85);
  jump->StartLetsJump();
  tw->Step(3);
  EXPECT_NEAR(body->velocity().y, 0, 1e-3f);
  // Now 2.15 s since the jump, but only 0.25 s since the refused call. The jump is allowed, so a
  // refused call does not start the delay over.
  tw->StepSeconds(0.2);
  jump->StartLetsJump();
  tw->Step(3);
  EXPECT_NEAR(body->velocity().y, 3, 1e-3f);
}

TEST_F(Movers, TheJumpPadLiftsAPlayerWalkingInAndNoOneElse) {
  for (const char* tag : {"Player", "Untagged", "Enemy"}) {
    // Puts the runner back in front of the pad at its first height for each tag.
    SetUp();
    SCOPED_TRACE(tag);
    Find("Runner")->tag = tag;
    CharacterController* runner = Find("Runner")->GetComponent<CharacterController>();
    const float y0 = Find("Runner")->transform()->position().y;
    // Sixty moves of 0.1 carry the runner from z -4 to 2, right across the pad, which spans -1 to
    // 1. The loop ends early once it is 5 up, so that the height is read straight after the lift
    // of 10.
    for (int i = 0; i < 60 && Find("Runner")->transform()->position().y < y0 + 5; ++i) {
      runner->Move(Vector3(0, 0, 0.1f));
      tw->Step();
    }
    // Comparing with a std::string compares the text. Two char pointers would be compared by
    // address.
    EXPECT_NEAR(Find("Runner")->transform()->position().y, y0 + (tag == std::string("Player") ? 10 : 0), 0.2f);
  }
}

TEST_F(Movers, TheBounceBlockKicksWhatLandsOnIt) {
  float best = 0;
  for (int i = 0; i < 60; ++i) {
    tw->Step();
    // Keeps the highest upward speed, since gravity starts to eat into the kick at once and a
    // single reading could miss it.
    best = std::max(best, Find("Ball")->GetComponent<Rigidbody>()->velocity().y);
  }
  EXPECT_GT(best, 5);  // 450 newtons for one step on one kilogram
}

TEST_F(Movers, MyPlayerWalksWithTheSharedStickAndPlayerMotorWithTheAxes) {
  const char* scene = R"({"objects": [
    {"id": 1, "name": "Canvas", "rect": {}, "components": [{"component": "Canvas", "referenceResolution": [1280, 720]}]},
    {"id": 2, "name": "Stick", "parent": 1,
     "rect": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [1, 0], "anchoredPosition": [300, 50], "sizeDelta": [200, 200]},
     "components": [{"component": "Image"}, {"component": "MyJoystick"}]},
    {"id": 3, "name": "Knob", "parent": 2, "rect": {}, "components": [{"component": "Image"}]},
    {"id": 4, "name": "P", "position": [50, 5, 0], "components": [
      {"component": "Rigidbody", "isKinematic": true}, {"component": "MyPlayer", "speed": 2, "joystick": {"ref": 2}}]},
    {"id": 5, "name": "M", "position": [60, 5, 0], "components": [
      {"component": "CharacterController"}, {"component": "PlayerMotor", "speed": 3}]}
  ]})";
  ASSERT_TRUE(Load(scene));
  tw->Step();
  // The pivot is the lower right corner, so the stick covers x 100 to 300 and y 50 to 250 with its
  // centre at 200, 150. This press is 100 above the centre, full deflection.
  Find("Canvas/Stick")->GetComponent<MyJoystick>()->OnPointerDown(At(200, 250));  // straight up
  const Vector3 p0 = Find("P")->transform()->position();
  tw->StepSeconds(1);
  EXPECT_NEAR(Find("P")->transform()->position().z - p0.z, 2, 0.1f);
  const Vector3 m0 = Find("M")->transform()->position();
  tw->Key(KeyCode::D, true);
  tw->StepSeconds(1);
  // Less than the 3 that full speed would give in a second, because the axis takes a moment to
  // reach 1.
  EXPECT_GT(Find("M")->transform()->position().x - m0.x, 2);
  EXPECT_NEAR(Find("M")->transform()->position().y, m0.y, 1e-3f);  // no gravity of its own
}

TEST_F(Movers, PlayerControlSlidesAlongWorldXAndReportsTriggers) {
  // Turned a quarter round, so its own right axis is world -z: the walk must still be along world x.
  const char* scene = R"({"objects": [
    {"id": 1, "name": "Slider", "position": [0, 30, 0], "rotation": [0, 90, 0], "components": [
      {"component": "Rigidbody", "useGravity": false, "constraints": ["FreezeRotation"]},
      {"component": "SphereCollider", "radius": 0.3}, {"component": "PlayerControl", "speed": 4}]},
    {"id": 2, "name": "Gate", "position": [2, 30, 0], "components": [{"component": "BoxCollider", "isTrigger": true}]}
  ]})";
  ASSERT_TRUE(Load(scene));
  tw->Step();
  Rigidbody* body = Find("Slider")->GetComponent<Rigidbody>();
  // A sideways walk that wrote the whole velocity would wipe out this fall. With gravity off, -1
  // must come through unchanged.
  body->SetVelocity(Vector3(0, -1, 0));
  tw->Key(KeyCode::D, true);
  tw->StepSeconds(1.5);
  const float h = input().GetAxis("Horizontal");
  EXPECT_NEAR(body->velocity().x, h * 4, 1e-3f);
  EXPECT_NEAR(body->velocity().y, -1, 1e-3f);  // the vertical part is left alone
  EXPECT_NEAR(body->velocity().z, 0, 1e-4f);
  // The gate ends at 2.5 and the sphere's radius is 0.3, so past 3 the slider has gone all the way
  // through. The message must still appear only once, for the entry.
  EXPECT_GT(Find("Slider")->transform()->position().x, 3);
  EXPECT_NEAR(Find("Slider")->transform()->position().z, 0, 1e-3f);
  EXPECT_EQ(tw->LogCount("I'm the Player, I enter to a trigger"), 1);
}

TEST_F(Movers, TheFollowerHeadsForWhereThePlayerIsNow) {
  const char* scene = R"({"objects": [
    {"id": 1, "name": "Yard", "static": true, "position": [100, -0.5, 0], "components": [{"component": "BoxCollider", "size": [30, 1, 30]}]},
    {"id": 2, "name": "Target", "position": [105, 0, 5]},
    {"id": 3, "name": "Dog", "position": [95, 0, -5], "components": [
      {"component": "NavMeshAgent", "speed": 4}, {"component": "Playerfollow", "Playerpos": {"ref": 2}}]}
  ]})";
  ASSERT_TRUE(Load(scene));
  tw->Step();
  NavMeshAgent* agent = Find("Dog")->GetComponent<NavMeshAgent>();
  EXPECT_NEAR((agent->destination() - Vector3(105, 0, 5)).Magnitude(), 0, 0.2f);
  // The target moves after the first destination was set, so a follower that read its position
  // only at the start would keep heading for 105, 5.
  Find("Target")->transform()->SetPosition(Vector3(95, 0, 8));
  // The new place is about 13 units from the dog, or 3.25 s at speed 4, which leaves some time for
  // setting off and turning.
  tw->StepSeconds(4);
  EXPECT_NEAR((agent->destination() - Vector3(95, 0, 8)).Magnitude(), 0, 0.2f);
  EXPECT_LT((Find("Dog")->transform()->position() - Vector3(95, 0, 8)).Magnitude(), 1);
}

}  // namespace
