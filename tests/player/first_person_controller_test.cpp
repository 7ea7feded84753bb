/*
 * Steps a small loaded scene frame by frame and checks what FirstPersonController makes of keys,
 * mouse and body speed. A test queues input or sets the body's velocity, steps the world, then
 * reads the transforms, the sounds played and the controller's own fields by name. Input has to be
 * queued before the step that should see it. The pointers to player, body, camera and tool are
 * filled in by SetUp and belong to the scene it loaded last. Frames last 1/60 s unless a test
 * changes tw->dt, and the frame counts and distances expected below rest on that.
 */
#include "player/first_person_controller.h"

#include <cmath>

#include "platform/audio/audio_system.h"
#include "platform/input/input.h"
#include "platform/physics/rigidbody.h"
#include "player_test.h"

namespace {

// A body without gravity (so velocities stay exactly as set), its main
// camera 0.6 up and the held tool in front of the camera.
const char* kPlayer = R"({"objects": [
  {"id": 1, "name": "Player", "tag": "Player", "position": [0, 1, 0], "components": [
    {"component": "Rigidbody", "useGravity": false},
    {"component": "CapsuleCollider", "radius": 0.4, "height": 1.8},
    {"component": "FirstPersonController", "weaponTransform": {"ref": 3}}]},
  {"id": 2, "name": "Camera", "parent": 1, "tag": "MainCamera", "position": [0, 0.6, 0],
   "components": [{"component": "Camera"}]},
  {"id": 3, "name": "Tool", "parent": 2, "position": [0.3, -0.2, 0.5]}
]})";

// Both rest positions must equal the local positions in kPlayer, since the tests compare against
// them exactly once the bob has ended.
const Vector3 kCameraRest(0, 0.6f, 0);
const Vector3 kToolRest(0.3f, -0.2f, 0.5f);

class FirstPerson : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    ASSERT_TRUE(Load(kPlayer));
    // Start has to run before a test looks: it locks the cursor and records the camera position
    // that the bob returns to.
    tw->Step();
    player = Find("Player")->GetComponent<FirstPersonController>();
    body = Find("Player")->GetComponent<Rigidbody>();
    camera = Find("Player/Camera")->transform();
    tool = Find("Player/Camera/Tool")->transform();
  }
  int Routines() { return tw->world().RunningRoutineCount(player); }
  int StepSounds() {
    int n = 0;
    // The comparison adds 1 for a sound that came from the player and 0 for the rest.
    for (const auto& s : world().Get<AudioSystem>()->sounds()) n += s.source == "Player";
    return n;
  }

  FirstPersonController* player = nullptr;
  Rigidbody* body = nullptr;
  Transform* camera = nullptr;
  Transform* tool = nullptr;
};

TEST_F(FirstPerson, StartFreezesRotationAndLocksTheCursor) {
  // Masked, so that further constraint bits on the body would not fail the test.
  EXPECT_EQ(static_cast<int>(body->constraints()) & static_cast<int>(RigidbodyConstraints::FreezeRotation),
            static_cast<int>(RigidbodyConstraints::FreezeRotation));
  EXPECT_EQ(input().cursorLockState, CursorLockMode::Locked);
  EXPECT_FALSE(input().cursorVisible);
  // The f matters: 0.6f widened to double is not the double 0.6, and the match is exact.
  EXPECT_EQ(FieldOf(player, "originalCameraPosition"), nlohmann::json({0, 0.6f, 0}));
}

TEST_F(FirstPerson, WalkBobsThenStopEasesTheCameraBackInHalfASecond) {
  tw->Key(KeyCode::W, true);
  tw->StepSeconds(1);
  EXPECT_TRUE(BoolOf(player, "isMoving"));
  EXPECT_GT(Find("Player")->transform()->position().z, 3.5f);
  // The figure-of-eight of the bob, at game time T: sideways sin(T) × 0.05,
  // up cos(2T) × 0.025 with the defaults; the tool follows the same path.
  const float t = static_cast<float>(tw->world().time().time);
  const Vector3 bob(std::sin(t) * 0.05f, std::cos(2 * t) * 0.025f, 0);
  EXPECT_NEAR((camera->localPosition() - (kCameraRest + bob)).Magnitude(), 0, 1e-5f);
  EXPECT_NEAR((tool->localPosition() - (kToolRest + bob)).Magnitude(), 0, 1e-5f);

  tw->Key(KeyCode::W, false);
  // The cap of 120 frames makes a player who never stops fail the checks below instead of looping
  // forever.
  int frames = 0;
  while (BoolOf(player, "isMoving") && frames++ < 120) tw->Step();
  // First standing frame: one ease-back routine, the tool snapped home, the camera on its way.
  EXPECT_TRUE(BoolOf(player, "isResetting"));
  EXPECT_EQ(Routines(), 1);
  EXPECT_EQ(tool->localPosition(), kToolRest);
  const Vector3 partway = camera->localPosition();
  EXPECT_NE(partway, kCameraRest);

  // Half of the ease-back has passed here. The 0.3 s further down bring it to 0.55 s, just over
  // the half second it takes.
  tw->StepSeconds(0.25);
  EXPECT_TRUE(BoolOf(player, "isResetting"));
  EXPECT_LT((camera->localPosition() - kCameraRest).Magnitude(), (partway - kCameraRest).Magnitude());
  tw->StepSeconds(0.3);
  EXPECT_FALSE(BoolOf(player, "isResetting"));
  EXPECT_EQ(Routines(), 0);
  EXPECT_EQ(camera->localPosition(), kCameraRest);
}

TEST_F(FirstPerson, EaseBackRoutineWinsOverTheBobAndTwoStopsRunTwoRoutines) {
  // Taps W for one frame, then waits for isMoving to rise and fall again, so it returns in the
  // first standing frame, where a new ease-back starts.
  auto walkBriefly = [&] {
    tw->Key(KeyCode::W, true);
    tw->Step();
    tw->Key(KeyCode::W, false);
    while (!BoolOf(player, "isMoving")) tw->Step();
    while (BoolOf(player, "isMoving")) tw->Step();
  };
  tw->Key(KeyCode::W, true);
  tw->StepSeconds(0.5);
  tw->Key(KeyCode::W, false);
  while (BoolOf(player, "isMoving")) tw->Step();
  ASSERT_EQ(Routines(), 1);

  // Moving again while the routine runs: the routine resumes after Update,
  // so the camera is where the routine put it, not on the bob path.
  tw->Key(KeyCode::W, true);
  tw->Step(2);
  EXPECT_TRUE(BoolOf(player, "isMoving"));
  // Walking clears the flag but does not end the routine. That is why the next stop can start a
  // second one beside it.
  EXPECT_FALSE(BoolOf(player, "isResetting"));
  EXPECT_EQ(Routines(), 1);
  EXPECT_NE(camera->localPosition(), kCameraRest + player->GetHeadBobOffset());
  tw->Key(KeyCode::W, false);
  while (BoolOf(player, "isMoving")) tw->Step();
  EXPECT_EQ(Routines(), 2);
  walkBriefly();
  // Longer than one ease-back, so even the routine begun by the last stop has finished, and
  // however many overlapped, the camera ends exactly at rest.
  tw->StepSeconds(0.6);
  EXPECT_EQ(Routines(), 0);
  EXPECT_EQ(camera->localPosition(), kCameraRest);
}

TEST_F(FirstPerson, MovingMeansFasterThanOneTenth) {
  struct Case {
    float vy;
    bool moving;
  };
  // The limit itself still counts as standing, and the direction does not matter. The speed here
  // is purely vertical, so rising or falling counts as moving too.
  for (Case c : {Case{0.1f, false}, Case{-0.1f, false}, Case{0.1001f, true}, Case{-3, true}}) {
    SCOPED_TRACE(c.vy);
    body->SetVelocity(Vector3(0, c.vy, 0));
    tw->Step();
    EXPECT_EQ(BoolOf(player, "isMoving"), c.moving);
  }
}

TEST_F(FirstPerson, FallingWithoutInputBobsAndSteps) {
  player->footstepSounds = {Clip("step", 0.2f)};
  body->SetVelocity(Vector3(0, -3, 0));
  tw->Step();
  EXPECT_TRUE(BoolOf(player, "isMoving"));
  EXPECT_EQ(camera->localPosition(), kCameraRest + player->GetHeadBobOffset());
  EXPECT_EQ(StepSounds(), 1);
}

TEST_F(FirstPerson, PitchStopsAtExactlyNinetyDegrees) {
  input().QueueMouseDelta(Vector2(0, -100));  // 10 units × 2 degrees down, a pure pitch
  tw->Step();
  const float a = 20 * 3.14159265f / 180;
  EXPECT_NEAR((camera->forward() - Vector3(0, -std::sin(a), std::cos(a))).Magnitude(), 0, 1e-4f);
  EXPECT_NEAR((camera->right() - Vector3(1, 0, 0)).Magnitude(), 0, 1e-4f);
  // 100000 is 10000 units of axis, or 20000 degrees upwards, far beyond the limit. The comparisons
  // are exact because the clamp stores the limit itself. Looking up is negative.
  input().QueueMouseDelta(Vector2(0, 100000));  // mouse up looks up
  tw->Step();
  EXPECT_EQ(FloatOf(player, "verticalRotation"), -90);
  input().QueueMouseDelta(Vector2(0, -300000));
  tw->Step();
  EXPECT_EQ(FloatOf(player, "verticalRotation"), 90);
  EXPECT_NEAR(camera->localEulerAngles().x, 90, 1e-3f);
}

// Amplitude and frequency of both bobs follow their own settings.
TEST_F(FirstPerson, TheBobsFollowTheirSpeedAndAmount) {
  player->headBobbingSpeed = 3;
  player->headBobbingAmount = 0.2f;
  player->weaponBobbingSpeed = 0.5f;
  player->weaponBobbingAmount = 0.08f;
  tw->Key(KeyCode::W, true);
  // The bob depends on game time, not on how long the player has walked, so it must be on the path
  // from the first frame.
  for (int i = 0; i < 40; ++i) {
    tw->Step();
    const float t = static_cast<float>(tw->world().time().time);
    const Vector3 head(std::sin(3 * t) * 0.2f, std::cos(6 * t) * 0.1f, 0);
    const Vector3 held(std::sin(0.5f * t) * 0.08f, std::cos(t) * 0.04f, 0);
    ASSERT_NEAR((camera->localPosition() - (kCameraRest + head)).Magnitude(), 0, 1e-5f) << "at " << t;
    ASSERT_NEAR((tool->localPosition() - (kToolRest + held)).Magnitude(), 0, 1e-5f) << "at " << t;
  }
}

// After a turn the keys walk along the body's own axes, not the world's.
TEST_F(FirstPerson, WalkingFollowsTheBodyAfterATurn) {
  struct Case {
    KeyCode key;
    Vector3 along;  // world direction after a 90 degree turn right
  };
  for (Case c :
       {Case{KeyCode::W, Vector3(1, 0, 0)}, Case{KeyCode::D, Vector3(0, 0, -1)}, Case{KeyCode::S, Vector3(-1, 0, 0)}}) {
    // Loads the scene anew so that each case turns from zero. Carried over, the second turn would
    // end at 180 degrees instead of 90.
    SetUp();
    SCOPED_TRACE(static_cast<int>(c.key));
    input().QueueMouseDelta(Vector2(450, 0));  // 45 units × 2 degrees
    tw->Step();
    tw->Key(c.key, true);
    tw->StepSeconds(1);
    const Vector3 v = body->velocity();
    EXPECT_NEAR(v.x, c.along.x * 5, 0.05f);
    EXPECT_NEAR(v.z, c.along.z * 5, 0.05f);
  }
}

TEST_F(FirstPerson, MouseXTurnsTheBody) {
  input().QueueMouseDelta(Vector2(150, 0));  // 15 units of axis × 2 degrees
  tw->Step();
  EXPECT_NEAR(Find("Player")->transform()->eulerAngles().y, 30, 1e-3f);
}

TEST_F(FirstPerson, LongFrameJumpsTheLeanToItsTargetAndRollIsTenTimesIt) {
  tw->dt = 0.1f;
  tw->Key(KeyCode::D, true);
  tw->Step();
  // After one frame the axis is still on its way to 1, so the expected lean is worked out from its
  // actual value. At zero the check would prove nothing.
  const float h = input().GetAxis("Horizontal");
  ASSERT_GT(h, 0);
  EXPECT_FLOAT_EQ(FloatOf(player, "leanAngle"), h * 5 * 0.1f);
  tw->dt = 1.0f / 60;
  tw->StepSeconds(2);
  // The 0.1 in the target is a factor of its own and not the frame time: at 1/60 s the lean still
  // settles at 1 × 5 × 0.1 = 0.5.
  EXPECT_NEAR(FloatOf(player, "leanAngle"), 0.5f, 1e-4f);
  // Ten times 0.5 is a roll of -5 degrees, which reads back as 355.
  EXPECT_NEAR(Find("Player")->transform()->localEulerAngles().z, 355, 1e-2f);
  tw->Key(KeyCode::D, false);
  tw->StepSeconds(2);
  EXPECT_NEAR(FloatOf(player, "leanAngle"), 0, 1e-3f);
}

TEST_F(FirstPerson, TurningWhileLeaningKeepsTheBodyLevel) {
  tw->Key(KeyCode::D, true);
  // Each frame turns 4 units × 2 = 8 degrees, in all 1920, more than five full turns. A yaw about
  // the tilted axis would build up pitch on the way, while only the 5 degrees of lean may remain.
  for (int i = 0; i < 240; ++i) {
    input().QueueMouseDelta(Vector2(40, 0));
    tw->Step();
  }
  const Vector3 e = Find("Player")->transform()->localEulerAngles();
  EXPECT_NEAR(e.x, 0, 1e-3f);
  EXPECT_NEAR(e.z, 355, 1e-2f);
}

TEST_F(FirstPerson, FootstepsChainOnTheClipLength) {
  // Equal lengths keep the spacing the same whichever clip is picked: 0.25 s is 15 frames.
  player->footstepSounds = {Clip("step_a", 0.25f), Clip("step_b", 0.25f)};
  tw->Key(KeyCode::W, true);
  tw->StepSeconds(1.5);
  std::vector<int> frames;
  for (const auto& s : world().Get<AudioSystem>()->sounds())
    if (s.source == "Player") {
      frames.push_back(s.frame);
      EXPECT_FLOAT_EQ(s.volumeScale, 0.5f);
    }
  // Even at 16 frames apart, 90 frames hold more than five steps. The minimum also keeps the loop
  // below from passing with nothing to compare.
  ASSERT_GE(frames.size(), 5u);
  for (size_t i = 1; i < frames.size(); ++i) {
    // A new step starts in the first frame after the previous clip ended.
    EXPECT_GE(frames[i] - frames[i - 1], 15);
    EXPECT_LE(frames[i] - frames[i - 1], 16);
  }
}

TEST_F(FirstPerson, NoClipsMeansSilence) {
  tw->Key(KeyCode::W, true);
  tw->StepSeconds(0.5);
  // Shows that the silence comes from the lack of clips and not from standing still.
  EXPECT_TRUE(BoolOf(player, "isMoving"));
  EXPECT_EQ(StepSounds(), 0);
}

TEST_F(FirstPerson, AMissingToolStopsTheFrameWithoutCrashing) {
  world().Destroy(Find("Player/Camera/Tool"));
  tw->Key(KeyCode::W, true);
  // Half a second is 30 frames, yet the error is expected in the log just once.
  tw->StepSeconds(0.5);
  EXPECT_GT(Find("Player")->transform()->position().z, 0.5f);  // the walk before it still ran
  EXPECT_EQ(tw->LogCount("MissingReferenceError in Player (FirstPersonController.Update)"), 1);
}

}  // namespace
