/*
 * Drives a first-person body through on-screen controls and checks what comes out of the world:
 * position, camera offset, pitch, footstep sounds and capsule height. The fixture loads a small
 * scene, lets the body settle on the grass and fills in its footstep sets. The movement tests then
 * press a control or a key, advance simulated frames and read the result, because input only shows
 * in the world after a step. Stick and jump button are pressed by calling their handlers directly,
 * while the look pad also needs a finger in the input queue to follow.
 */
#include "player/touch_controller.h"

#include "platform/audio/audio_system.h"
#include "platform/input/input.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/collider.h"
#include "platform/ui/virtual_joystick.h"
#include "player/touch_buttons.h"
#include "player/touch_look.h"
#include "player_test.h"

namespace {

// A touch player on grass (tagged Ground) with its stick, look pad and jump button.
const char* kTouchPlayer = R"({"objects": [
  {"id": 1, "name": "Grass", "tag": "Ground", "position": [0, -0.5, 0], "components": [{"component": "BoxCollider", "size": [100, 1, 100]}]},
  {"id": 2, "name": "Body", "tag": "Player", "position": [0, 1.05, 0], "components": [
    {"component": "CharacterController"},
    {"component": "TouchFirstPersonController", "headBob": {"MainCamera": {"ref": 3}},
     "inputs": {"moveJoystick": {"ref": 5}, "lookPad": {"ref": 6}, "jumpButton": {"ref": 7}}}]},
  {"id": 3, "name": "Camera", "parent": 2, "tag": "MainCamera", "position": [0, 0.7, 0], "components": [{"component": "Camera"}]},
  {"id": 4, "name": "Canvas", "rect": {}, "components": [{"component": "Canvas", "referenceResolution": [1280, 720]}]},
  {"id": 5, "name": "Stick", "parent": 4, "rect": {"anchorMin": [0, 0], "anchorMax": [0, 0], "anchoredPosition": [150, 150], "sizeDelta": [200, 200]},
   "components": [{"component": "Image"}, {"component": "VirtualJoystick"}]},
  {"id": 6, "name": "Pad", "parent": 4, "rect": {"anchorMin": [0.5, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
   "components": [{"component": "Image"}, {"component": "FixedTouchField"}]},
  {"id": 7, "name": "Jump", "parent": 4, "rect": {"anchorMin": [0, 1], "anchorMax": [0, 1], "anchoredPosition": [100, -100], "sizeDelta": [100, 100]},
   "components": [{"component": "Image"}, {"component": "CanvasGroup"}, {"component": "EventTrigger"}, {"component": "FP_AND", "key": "Space"}]}
]})";

class TouchPlayer : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    ASSERT_TRUE(Load(kTouchPlayer));
    // The body starts slightly above the grass, whose top is at y = 0. Half a second lets it land,
    // so the tests begin from a resting, grounded body.
    tw->StepSeconds(0.5);
    player = Find("Body")->GetComponent<TouchFirstPersonController>();
    Footsteps grass, other;
    grass.SurfaceTag = "Ground";
    grass.stepSounds = {Clip("grass", 0.1f)};
    other.stepSounds = {Clip("concrete", 0.1f)};
    // The set without a tag goes first on purpose: finding grass then takes a real tag match, and
    // the fallback test can remove the other set by erasing the first entry.
    player->footsteps = {other, grass};
  }
  // Collects the clip names of the sounds that came from Body, in the order the audio system lists
  // them, so other sources cannot disturb the footstep checks.
  std::vector<std::string> Steps() {
    std::vector<std::string> clips;
    for (const auto& s : world().Get<AudioSystem>()->sounds())
      if (s.source == "Body") clips.push_back(s.clip);
    return clips;
  }
  TouchFirstPersonController* player = nullptr;
};

TEST_F(TouchPlayer, TheStickWalksWithGroundFootstepsAndABobbingCamera) {
  // The stick is 200 px high around (150, 150), so a press 100 px above its centre is full
  // forward. It stays pressed until OnPointerUp.
  Find("Canvas/Stick")->GetComponent<VirtualJoystick>()->OnPointerDown(At(150, 250));
  float bob = 0;
  for (int i = 0; i < 60; ++i) {
    tw->Step();
    // Keeps the largest offset seen, because a bobbing camera may be close to its rest position on
    // whichever frame is the last.
    bob = std::max(bob, (Find("Body/Camera")->transform()->localPosition() - Vector3(0, 0.7f, 0)).Magnitude());
  }
  EXPECT_GT(bob, 0.02f);
  EXPECT_NEAR(Find("Body")->transform()->position().z, 3.5f, 0.3f);
  const std::vector<std::string> steps = Steps();
  ASSERT_GE(steps.size(), 2u);  // 1.5 strides a second, two steps each
  for (const std::string& clip : steps) EXPECT_EQ(clip, "grass");
  Find("Canvas/Stick")->GetComponent<VirtualJoystick>()->OnPointerUp(At(150, 250));
  tw->StepSeconds(1);
  EXPECT_NEAR((Find("Body/Camera")->transform()->localPosition() - Vector3(0, 0.7f, 0)).Magnitude(), 0, 1e-3f);
  // Sideways on the stick strafes.
  const float x0 = Find("Body")->transform()->position().x;
  Find("Canvas/Stick")->GetComponent<VirtualJoystick>()->OnPointerDown(At(250, 150));
  tw->StepSeconds(1);
  EXPECT_NEAR(Find("Body")->transform()->position().x - x0, 3.5f, 0.3f);
}

// A known tag returns its own set, an unknown one returns the set still carrying the default tag
// "Untagged", and without such a set the result is null, which callers must handle.
TEST_F(TouchPlayer, FootstepsFallBackToTheUntaggedSet) {
  EXPECT_EQ(player->FootstepsFor("Ground")->SurfaceTag, "Ground");
  EXPECT_EQ(player->FootstepsFor("Metal")->SurfaceTag, "Untagged");
  player->footsteps.erase(player->footsteps.begin());
  EXPECT_EQ(player->FootstepsFor("Metal"), nullptr);
}

TEST_F(TouchPlayer, TheLookPadTurnsAndPitchesWithinTheClamp) {
  auto* pad = Find("Canvas/Pad")->GetComponent<FixedTouchField>();
  input().QueueTouch(0, TouchPhase::Began, Vector2(900, 300));
  tw->Step();
  pad->OnPointerDown(At(900, 300));
  input().QueueTouch(0, TouchPhase::Moved, Vector2(950, 300));
  tw->Step(2);  // the pad measures in its Update, the body reads it the frame after
  EXPECT_NEAR(Find("Body")->transform()->eulerAngles().y, 10, 1e-3f);  // 50 px × 0.2 degrees
  // 4700 px at 0.2 degrees would be 940 degrees, so only the clamp can give 90. Negative pitch is
  // upwards.
  input().QueueTouch(0, TouchPhase::Moved, Vector2(950, 5000));
  tw->Step(2);
  EXPECT_FLOAT_EQ(FloatOf(player, "pitch"), -90);
  EXPECT_NEAR(Find("Body/Camera")->transform()->forward().y, 1, 1e-3f) << "the camera looks straight up";
}

TEST_F(TouchPlayer, TheJumpButtonJumpsFromTheGroundAndHoldsSpace) {
  const float y0 = Find("Body")->transform()->position().y;
  // The button hangs 100 px below the top left corner of a 720 px high canvas, hence y = 620. It
  // is not released in this test, so Space still reads as held a frame later.
  Find("Canvas/Jump")->GetComponent<FP_AND>()->PressHandler(At(100, 620));
  tw->Step();
  EXPECT_TRUE(input().GetKey(KeyCode::Space));
  tw->StepSeconds(0.3);
  EXPECT_GT(Find("Body")->transform()->position().y, y0 + 0.7f);
  tw->StepSeconds(1.5);
  EXPECT_NEAR(Find("Body")->transform()->position().y, y0, 0.05f);
}

// Crouched under a 1.5 m ceiling, letting go of crouch raises the body only
// as far as the ceiling allows; out in the open it stands up fully.
TEST_F(TouchPlayer, StandingUpWaitsForRoomUnderALowCeiling) {
  GameObject* ceiling = tw->Create("Ceiling");
  // The box is 0.5 thick and centred at 1.75, which puts its underside at 1.5. It covers z from 1
  // to 5, so the body at z = 0 starts in the open and can crouch before going in.
  ceiling->transform()->SetPosition(Vector3(0, 1.5f + 0.25f, 3));
  ceiling->AddComponent<BoxCollider>()->SetSize(Vector3(4, 0.5f, 4));
  CharacterController* body = Find("Body")->GetComponent<CharacterController>();
  Transform* cam = Find("Body/Camera")->transform();
  tw->Key(KeyCode::LeftControl, true);
  tw->StepSeconds(1);
  ASSERT_LT(body->height(), 1.2f);
  tw->Key(KeyCode::W, true);
  tw->StepSeconds(1.2);  // crouch speed 1.75: under the middle of the ceiling
  tw->Key(KeyCode::W, false);
  tw->StepSeconds(0.3);
  // 1.2 s at 1.75 is about 2.1 units. Without this check a body stuck outside the ceiling would
  // make the height checks below meaningless.
  ASSERT_GT(Find("Body")->transform()->position().z, 2);
  tw->Key(KeyCode::LeftControl, false);
  tw->StepSeconds(1);
  // Built from position, centre offset and half the height, so it holds whichever of them the
  // controller changes while crouching.
  const float top = Find("Body")->transform()->position().y + body->center().y + body->height() * 0.5f;
  EXPECT_LT(top, 1.5f) << "the head stays below the ceiling";
  EXPECT_GT(body->height(), 1.2f) << "but rises into the room there is";
  EXPECT_LT(Find("Body")->transform()->TransformPoint(cam->localPosition()).y, 1.5f) << "the eye too";
  // Walk out from under it: up to full height.
  tw->Key(KeyCode::W, true);
  tw->StepSeconds(2);
  tw->Key(KeyCode::W, false);
  tw->StepSeconds(1);
  EXPECT_NEAR(body->height(), 2, 1e-2f);
}

}  // namespace
