/*
 * Checks the touch sticks, look pads and the TouchLook body, mostly by asking which finger drives
 * what. Fingers are queued as touches by id and take effect on the next step, while handlers such
 * as OnPointerDown and ActivateTouchpad are called directly to tell a control that it was pressed.
 * The order matters: a finger has to be queued and stepped before a control is told about it.
 * Results are read as stick directions, knob offsets and the rotation or position of the driven
 * transforms, where a turn to the left or upwards shows up just below 360 degrees.
 */
#include "player/touch_look.h"

#include <cmath>

#include "platform/input/input.h"
#include "platform/physics/character_controller.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/virtual_joystick.h"
#include "player/look_settings.h"
#include "player_test.h"

namespace {

// Stick: pivot bottom-right, spanning x 100..300, y 50..250 of the screen.
// Simple: the centred stick, spanning x 900..1200, y 60..360.
// Pad: the right half of the screen; it yaws Player.
const char* kControls = R"({"objects": [
  {"id": 1, "name": "Canvas", "rect": {},
   "components": [{"component": "Canvas", "referenceResolution": [1280, 720]}]},
  {"id": 2, "name": "Stick", "parent": 1,
   "rect": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [1, 0], "anchoredPosition": [300, 50], "sizeDelta": [200, 200]},
   "components": [{"component": "Image"}, {"component": "MyJoystick"}]},
  {"id": 3, "name": "Knob", "parent": 2, "rect": {"sizeDelta": [60, 60]}, "components": [{"component": "Image"}]},
  {"id": 4, "name": "Simple", "parent": 1,
   "rect": {"anchorMin": [0, 0], "anchorMax": [0, 0], "anchoredPosition": [1050, 210], "sizeDelta": [300, 300]},
   "components": [{"component": "Image"}, {"component": "JoyStick"}]},
  {"id": 5, "name": "Knob", "parent": 4, "rect": {"sizeDelta": [60, 60]}, "components": [{"component": "Image"}]},
  {"id": 6, "name": "Field", "parent": 1, "rect": {"sizeDelta": [300, 300]},
   "components": [{"component": "Image"}, {"component": "FixedTouchField"}]},
  {"id": 7, "name": "Pad", "components": [{"component": "MyRotationTouchpad", "RotatableH": {"ref": 8}, "RotatableV": {"ref": 9}}]},
  {"id": 8, "name": "Player"},
  {"id": 9, "name": "Head", "parent": 8}
]})";

// Loads the control scene and looks up its parts once. The pointers refer to objects of the
// current world, so a test that loads another scene has to look them up again.
class TouchControls : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    ASSERT_TRUE(Load(kControls));
    tw->Step();
    stick = Find("Canvas/Stick")->GetComponent<MyJoystick>();
    simple = Find("Canvas/Simple")->GetComponent<JoyStick>();
    field = Find("Canvas/Field")->GetComponent<FixedTouchField>();
    pad = Find("Pad")->GetComponent<MyRotationTouchpad>();
    yaw = Find("Player")->transform();
    pitch = Find("Player/Head")->transform();
  }
  // Knob offset inside its stick. The path must name an object with a rect, because only a
  // RectTransform has an anchored position and the cast result is used unchecked.
  Vector2 Knob(const char* path) { return dynamic_cast<RectTransform*>(Find(path)->transform())->anchoredPosition(); }
  MyJoystick* stick = nullptr;
  JoyStick* simple = nullptr;
  FixedTouchField* field = nullptr;
  MyRotationTouchpad* pad = nullptr;
  Transform* yaw = nullptr;
  Transform* pitch = nullptr;
};

TEST_F(TouchControls, TheStickMapsItsAreaOntoTheUnitCircle) {
  const float d = std::sqrt(0.5f);
  struct Case {
    const char* name;
    float x, y;
    Vector3 expected;
  };
  // The centre is (200, 150) and half the size is 100 px, so x = 250 gives 50 / 100 = 0.5. The
  // corner gives (1, 1), which is scaled back to length one, about 0.707 each. The far point gives
  // 8 and is held to 1. Screen up becomes z, not y.
  const Case cases[] = {
      {"top right corner", 300, 250, {d, 0, d}},          {"left edge, middle", 100, 150, {-1, 0, 0}},
      {"bottom edge, middle", 200, 50, {0, 0, -1}},       {"quarter right", 250, 150, {0.5f, 0, 0}},
      {"far outside to the right", 1000, 150, {1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    stick->OnPointerDown(At(c.x, c.y));
    EXPECT_NEAR((stick->inputDirection() - c.expected).Magnitude(), 0, 1e-4f);
    EXPECT_NEAR(stick->Horizontal(), c.expected.x, 1e-4f);
    // The knob moves 100 px per unit of direction, so it stays on the circle even when the finger
    // is in the corner or far outside.
    EXPECT_NEAR((Knob("Canvas/Stick/Knob") - Vector2(c.expected.x * 100, c.expected.z * 100)).Magnitude(), 0, 1e-3f);
    EXPECT_TRUE(stick->started);
    stick->OnPointerUp(At(c.x, c.y));
    EXPECT_FALSE(stick->started);
    EXPECT_EQ(Knob("Canvas/Stick/Knob"), Vector2::zero);
  }
  EXPECT_EQ(MyJoystick::Shared(world()), stick);
}

TEST_F(TouchControls, AtRestTheStickReadsTheKeyboard) {
  tw->Key(KeyCode::D, true);
  tw->Key(KeyCode::S, true);
  // Keyboard axes need time to build up, hence the half second. Horizontal is compared with the
  // axis itself, so the stick must pass the value on unchanged.
  tw->StepSeconds(0.5);
  EXPECT_FLOAT_EQ(stick->Horizontal(), input().GetAxis("Horizontal"));
  EXPECT_FLOAT_EQ(stick->Vertical(), -1);
  // D and S are still held here, so a result of 1 proves that a finger on the stick takes
  // precedence over the keys.
  stick->OnPointerDown(At(200, 250));  // straight up
  EXPECT_NEAR(stick->Vertical(), 1, 1e-5f);
}

// No handler is called here: press, drag and release have to find the stick through the input
// system and the canvas. The drag ends 100 px above the centre, which is full forward.
TEST_F(TouchControls, RealTouchesReachTheStick) {
  Touch(0, TouchPhase::Began, 250, 150);
  EXPECT_NEAR(stick->Horizontal(), 0.5f, 1e-4f);
  input().QueueTouch(0, TouchPhase::Moved, Vector2(200, 250));
  tw->Step();
  EXPECT_NEAR(stick->Vertical(), 1, 1e-4f);
  Touch(0, TouchPhase::Ended, 200, 250);
  EXPECT_FALSE(stick->started);
}

TEST_F(TouchControls, TheLookPadFollowsTheFingerThatIsNotTheStick) {
  // Stick first: finger 0 holds the stick, finger 1 looks.
  input().QueueTouch(0, TouchPhase::Began, Vector2(200, 150));
  tw->Step();
  stick->OnPointerDown(At(200, 150, 0));
  input().QueueTouch(1, TouchPhase::Began, Vector2(900, 400));
  tw->Step();
  pad->ActivateTouchpad();
  input().QueueTouch(0, TouchPhase::Moved, Vector2(250, 150));
  // Both fingers move in the same frame. Following finger 0 by mistake would turn 50 px × 0.1 = 5
  // degrees instead of 10.
  input().QueueTouch(1, TouchPhase::Moved, Vector2(1000, 400));
  tw->Step();
  EXPECT_NEAR(yaw->localEulerAngles().y, 10, 1e-3f);  // 100 pixels of finger 1 at 0.1 degrees each

  // Pad first: finger 0 looks even once the stick has a finger too.
  stick->OnPointerUp(At(250, 150, 0));
  pad->DeactivateTouchpad();
  input().QueueTouch(0, TouchPhase::Ended);
  input().QueueTouch(1, TouchPhase::Ended);
  // Both fingers must be gone from the touch list before the second half, otherwise the pad could
  // pick up an old one. The yaw is then reset so that the second turn is measured from zero.
  tw->Step(2);
  yaw->SetLocalRotation(Quaternion::identity);
  // Ids 2 and 3 are used with only two fingers down, so an id cannot double as an index into the
  // touch list.
  input().QueueTouch(2, TouchPhase::Began, Vector2(900, 400));
  tw->Step();
  pad->ActivateTouchpad();
  input().QueueTouch(3, TouchPhase::Began, Vector2(200, 150));
  tw->Step();
  stick->OnPointerDown(At(200, 150, 3));
  // The pad got its finger first, and in that order a press on the stick does not set started.
  // Code that reads started must not take false to mean that the stick is untouched.
  EXPECT_FALSE(stick->started);
  input().QueueTouch(2, TouchPhase::Moved, Vector2(850, 400));
  input().QueueTouch(3, TouchPhase::Moved, Vector2(300, 150));
  tw->Step();
  // Finger 2 moved 50 px left, which is -5 degrees and reads as 355. Finger 3 would have given
  // +10.
  EXPECT_NEAR(yaw->localEulerAngles().y, 355, 1e-3f);
}

TEST_F(TouchControls, OneFingerOnTheStickLeavesTheLookStill) {
  input().QueueTouch(0, TouchPhase::Began, Vector2(200, 150));
  tw->Step();
  stick->OnPointerDown(At(200, 150, 0));
  pad->ActivateTouchpad();
  // The pad is active, but the only finger belongs to the stick. Its 60 px would otherwise turn
  // the view by 6 degrees.
  input().QueueTouch(0, TouchPhase::Moved, Vector2(260, 150));
  tw->Step();
  EXPECT_NEAR(yaw->localEulerAngles().y, 0, 1e-3f);
}

TEST_F(TouchControls, PitchTurnsAtMostThreeDegreesAFrameAndStaysWithinItsLimits) {
  // No touches are queued in this test, so the pad follows the mouse position instead. The first
  // step gives it a starting point to measure from.
  input().QueueMousePosition(Vector2(900, 300));
  tw->Step();
  pad->ActivateTouchpad();
  input().QueueMousePosition(Vector2(900, 340));  // 40 pixels up: 4 degrees, held to 3
  tw->Step();
  EXPECT_NEAR(pitch->localEulerAngles().x, 357, 1e-3f);
  // At 3 degrees a frame this would reach 93 degrees up, but the pitch stops at 40, read as 320.
  for (int i = 0; i < 30; ++i) {
    input().QueueMousePosition(Vector2(900, 380 + 40 * i));
    tw->Step();
  }
  EXPECT_NEAR(pitch->localEulerAngles().x, 320, 1e-3f);
  // Starts 40 px below the last position, so the first frame is an ordinary step down. Sixty
  // frames allow 180 degrees of travel, yet the pitch stops at 45: the limits up and down differ.
  for (int i = 0; i < 60; ++i) {
    input().QueueMousePosition(Vector2(900, 1500 - 40 * i));
    tw->Step();
  }
  EXPECT_NEAR(pitch->localEulerAngles().x, 45, 1e-3f);
}

TEST_F(TouchControls, TheSimpleStickReachesLengthOneAtItsCorner) {
  // The corner is 150 px from the centre on both axes, half the size, so the raw direction (1, 1)
  // is shortened to length one. This stick reports up as y, where MyJoystick uses z.
  simple->OnPointerDown(At(1200, 360));
  const float d = std::sqrt(0.5f);
  EXPECT_NEAR((simple->InputDirection - Vector3(d, d, 0)).Magnitude(), 0, 1e-4f);
  EXPECT_NEAR((Knob("Canvas/Simple/Knob") - Vector2(d * 100, d * 100)).Magnitude(), 0, 1e-3f);
  simple->OnPointerUp(At(1200, 360));
  EXPECT_EQ(simple->InputDirection, Vector3::zero);
  EXPECT_EQ(Knob("Canvas/Simple/Knob"), Vector2::zero);
}

// A stick whose area has collapsed to nothing reads no direction (and no NaN).
TEST_F(TouchControls, ACollapsedStickReadsNoDirection) {
  for (const char* path : {"Canvas/Stick", "Canvas/Simple"})
    dynamic_cast<RectTransform*>(Find(path)->transform())->SetSizeDelta(Vector2::zero);
  // Both presses miss the centre of their stick, so dividing the offset by a size of zero would
  // give infinity or NaN rather than a plain zero.
  stick->OnPointerDown(At(250, 120));
  simple->OnPointerDown(At(1100, 300));
  EXPECT_EQ(stick->inputDirection(), Vector3::zero);
  EXPECT_EQ(simple->InputDirection, Vector3::zero);
}

TEST_F(TouchControls, TheTouchFieldFollowsItsOwnFingerWhateverTheListOrder) {
  tw->Step();
  EXPECT_EQ(field->TouchDist, Vector2::zero);
  input().QueueTouch(0, TouchPhase::Began, Vector2(100, 600));
  input().QueueTouch(1, TouchPhase::Began, Vector2(640, 360));
  tw->Step();
  // The field is tied to finger 1, the second in the list. Once finger 0 leaves, a lookup by list
  // position would lose it.
  field->OnPointerDown(At(640, 360, 1));
  input().QueueTouch(0, TouchPhase::Ended);
  tw->Step();  // finger 0 leaves: finger 1 is now first in the list
  input().QueueTouch(1, TouchPhase::Moved, Vector2(650, 355));
  tw->Step();
  // TouchDist is the movement of one frame: 650 - 640 = 10 and 355 - 360 = -5. A frame without
  // movement brings it back to zero.
  EXPECT_EQ(field->TouchDist, Vector2(10, -5));
  tw->Step();
  EXPECT_EQ(field->TouchDist, Vector2::zero);
  field->OnPointerUp(At(650, 355, 1));
  // The finger is still down and moves 50 px, but after OnPointerUp the field must no longer
  // follow it.
  input().QueueTouch(1, TouchPhase::Moved, Vector2(700, 355));
  tw->Step();
  EXPECT_EQ(field->TouchDist, Vector2::zero);
}

// The look pad on the right half of the screen beside a platform stick (no
// MyJoystick tells the fingers apart): it follows the finger that went down on it.
const char* kPadBesideStick = R"({"objects": [
  {"id": 1, "name": "Canvas", "rect": {}, "components": [{"component": "Canvas", "referenceResolution": [1280, 720]}]},
  {"id": 2, "name": "Stick", "parent": 1, "rect": {"anchorMin": [0, 0], "anchorMax": [0, 0], "anchoredPosition": [150, 150], "sizeDelta": [200, 200]},
   "components": [{"component": "Image"}, {"component": "VirtualJoystick"}]},
  {"id": 3, "name": "Pad", "parent": 1, "rect": {"anchorMin": [0.5, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
   "components": [{"component": "Image"}, {"component": "MyRotationTouchpad", "RotatableH": {"ref": 4}}]},
  {"id": 4, "name": "Player"}
]})";

TEST_F(PlayerTest, TheLookPadBesideAPlatformStickFollowsItsOwnFinger) {
  struct Case {
    const char* name;
    bool stickFirst;
  };
  for (Case c : {Case{"stick first", true}, Case{"look first", false}}) {
    SCOPED_TRACE(c.name);
    // Each order gets its own world, so no finger, yaw or pad state carries over from the case
    // before.
    tw = std::make_unique<TestWorld>(GAME_ASSETS_DIR);
    ASSERT_TRUE(Load(kPadBesideStick));
    tw->Step();
    auto* pad = Find("Canvas/Pad")->GetComponent<MyRotationTouchpad>();
    Transform* yaw = Find("Player")->transform();
    // The ids follow the order of touching down, so the look finger is 1 in one case and 0 in the
    // other. A pad that simply took the first or the last finger would fail one of them.
    const int stickId = c.stickFirst ? 0 : 1, lookId = c.stickFirst ? 1 : 0;
    auto lookDown = [&] {
      input().QueueTouch(lookId, TouchPhase::Began, Vector2(900, 400));
      tw->Step();
      // The call names no finger, so the pad has to work out by itself which one went down on it.
      // That needs the touch to be in the input already, hence the step before.
      pad->ActivateTouchpad();
    };
    auto stickDown = [&] {
      input().QueueTouch(stickId, TouchPhase::Began, Vector2(150, 150));
      tw->Step();
    };
    if (c.stickFirst) {
      stickDown();
      lookDown();
    } else {
      lookDown();
      stickDown();
    }
    // This movement of 30 px to the left would turn the view by -3 degrees if the pad listened to
    // the stick finger.
    input().QueueTouch(stickId, TouchPhase::Moved, Vector2(120, 200));
    input().QueueTouch(lookId, TouchPhase::Moved, Vector2(950, 400));
    tw->Step();
    EXPECT_NEAR(yaw->localEulerAngles().y, 5, 1e-3f);  // 50 px of the look finger
    // With the look finger gone the view stays put while the stick moves on.
    input().QueueTouch(lookId, TouchPhase::Ended);
    tw->Step();
    // 130 px to the right would add 13 degrees if the pad switched over to the remaining finger.
    input().QueueTouch(stickId, TouchPhase::Moved, Vector2(250, 100));
    tw->Step(2);
    EXPECT_NEAR(yaw->localEulerAngles().y, 5, 1e-3f);
  }
}

// A CharacterController body on a floor with TouchLook and a stick.
const char* kTouchLook = R"({"objects": [
  {"id": 1, "name": "Floor", "position": [0, -0.5, 0], "components": [{"component": "BoxCollider", "size": [100, 1, 100]}]},
  {"id": 2, "name": "Body", "position": [0, 1.1, 0], "components": [
    {"component": "CharacterController"}, {"component": "TouchLook", "joy": {"ref": 5}}]},
  {"id": 3, "name": "Camera", "parent": 2, "tag": "MainCamera", "position": [0, 0.7, 0], "components": [{"component": "Camera"}]},
  {"id": 4, "name": "Canvas", "rect": {}, "components": [{"component": "Canvas", "referenceResolution": [1280, 720]}]},
  {"id": 5, "name": "Joy", "parent": 4, "rect": {"anchorMin": [0, 0], "anchorMax": [0, 0], "anchoredPosition": [150, 150], "sizeDelta": [200, 200]},
   "components": [{"component": "Image"}, {"component": "VirtualJoystick"}]}
]})";

// Holds the stick fully forward for the whole test. That alone does not move the body: it walks
// only while a finger is on the left half of the screen, and the stick gives the direction. The
// press is a direct call and queues no touch, so it does not count as such a finger.
class TouchLookTest : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    ASSERT_TRUE(Load(kTouchLook));
    tw->StepSeconds(0.5);
    look = Find("Body")->GetComponent<TouchLook>();
    body = Find("Body")->transform();
    Find("Canvas/Joy")->GetComponent<VirtualJoystick>()->OnPointerDown(At(150, 250));  // full forward
  }
  TouchLook* look = nullptr;
  Transform* body = nullptr;
};

TEST_F(TouchLookTest, StandingDoesNotGatherFallSpeed) {
  tw->StepSeconds(3);
  // Gathering 9.8 a second for three seconds would give about -29, so a value above -1 shows that
  // the fall speed is held while grounded.
  EXPECT_GT(FieldOf(look, "caida")[1].get<float>(), -1);
  EXPECT_TRUE(Find("Body")->GetComponent<CharacterController>()->isGrounded());
}

TEST_F(TouchLookTest, EachLeftHalfFingerWalksOnce) {
  const float z0 = body->position().z;
  input().QueueTouch(0, TouchPhase::Began, Vector2(100, 600));
  tw->Step();
  // A finger that rests without moving still has to count as walking.
  input().QueueTouch(0, TouchPhase::Stationary);
  tw->Step(30);
  const float one = body->position().z - z0;
  input().QueueTouch(1, TouchPhase::Began, Vector2(200, 600));
  tw->Step();
  // Measured after the frame in which the second finger lands, so exactly 30 frames with two
  // fingers are compared. The first distance starts before its finger lands and therefore covers
  // 31 frames, 31 × 5 / 60 = 2.58.
  const float z1 = body->position().z;
  tw->Step(30);
  const float two = body->position().z - z1;
  EXPECT_NEAR(one, 30 * 5 / 60.0f + 5 / 60.0f, 0.05f);
  EXPECT_NEAR(two, 2 * 30 * 5 / 60.0f, 0.05f);
}

// Left of the middle walks, right of it looks, and a finger right on the
// middle line of the 1280 px screen does neither.
TEST_F(TouchLookTest, TheMiddleLineNeitherWalksNorLooks) {
  struct Case {
    float x;
    bool walks, looks;
  };
  for (Case c : {Case{639, true, false}, Case{640, false, false}, Case{641, false, true}}) {
    // Running the setup again loads the scene afresh and renews look and body, so the finger and
    // the pitch of the previous case are gone.
    SetUp();
    SCOPED_TRACE(c.x);
    const float z0 = body->position().z;
    input().QueueTouch(0, TouchPhase::Began, Vector2(c.x, 300));
    tw->Step();
    // Two frames of walking cover 2 × 5 / 60 = 0.17, above the 0.1 limit below, and 6 px upwards
    // turn the view by about 10 degrees, above the limit of 1.
    input().QueueTouch(0, TouchPhase::Moved, Vector2(c.x, 306));
    tw->Step();
    EXPECT_EQ(body->position().z - z0 > 0.1f, c.walks);
    EXPECT_EQ(std::fabs(FieldOf(look, "RotacionX").get<float>()) > 1, c.looks);
  }
}

TEST_F(TouchLookTest, ItFallsUnderItsOwnGravityAndPitchStopsAtNinety) {
  // High enough that half a second of falling, little more than a metre, does not reach the floor
  // and stop the fall speed.
  body->SetPosition(Vector3(0, 30, 0));
  tw->Step();
  const float v0 = FieldOf(look, "caida")[1].get<float>();
  tw->StepSeconds(0.5);
  EXPECT_NEAR(FieldOf(look, "caida")[1].get<float>() - v0, -9.8f * 0.5f, 0.05f);

  input().QueueTouch(0, TouchPhase::Began, Vector2(1000, 600));
  tw->Step();
  input().QueueTouch(0, TouchPhase::Moved, Vector2(1000, 0));  // far more than 90 degrees down
  tw->Step();
  // 600 px at 100 / 60 degrees each would be 1000 degrees. Looking down is positive here.
  EXPECT_FLOAT_EQ(FieldOf(look, "RotacionX").get<float>(), 90);
}

TEST_F(TouchLookTest, RightHalfFingerLooksAtThePlayersTouchSpeedAndInvert) {
  struct Case {
    float speed;
    bool inverted;
  };
  for (Case c : {Case{1, false}, Case{2, false}, Case{0.5f, true}}) {
    SetUp();
    SCOPED_TRACE(c.speed);
    // The preferences are written after the scene has started, so the component must pick up
    // changes while running.
    world().prefs().SetFloat(LookSensKey(LookDevice::Touch), c.speed);
    world().prefs().SetInt(LookInvertedKey(LookDevice::Touch), c.inverted ? -1 : 1);
    input().QueueTouch(0, TouchPhase::Began, Vector2(1000, 300));
    tw->Step();
    input().QueueTouch(0, TouchPhase::Moved, Vector2(1006, 303));
    tw->Step();
    // 100 × deltaTime degrees per pixel at the player's speed 1.
    const float perPixel = 100 / 60.0f * c.speed;
    EXPECT_NEAR(body->eulerAngles().y, 6 * perPixel, 1e-2f);
    const float pitch = c.inverted ? 3 * perPixel : 360 - 3 * perPixel;
    EXPECT_NEAR(Find("Body/Camera")->transform()->localEulerAngles().x, pitch, 1e-2f);
  }
}

}  // namespace
