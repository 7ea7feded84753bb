/*
 * Checks the effects attached to the view, such as zoom, weapon sway and hand lean, and the light
 * and watch tools toggled by keys. One scene holds them all, so a key press reaches every
 * component that listens for it. The tests feed scroll, mouse movement or keys, step the world and
 * compare the transform, camera or light with its resting state. Smoothed effects are given a few
 * seconds to settle before they are read.
 */
#include "platform/input/input.h"
#include "platform/physics/character_controller.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "player/tools.h"
#include "player/view_effects.h"
#include "player_test.h"

namespace {

// Lamp carries two tools that both answer F: Linterna switches the light on Lamp itself,
// Flashlight the one on Torch. Keeping the lights apart lets each test see only its own tool.
const char* kView = R"({"objects": [
  {"id": 1, "name": "Body", "components": [{"component": "CharacterController"}]},
  {"id": 2, "name": "Camera", "parent": 1, "tag": "MainCamera", "position": [0, 0.7, 0],
   "components": [{"component": "Camera", "fieldOfView": 70}, {"component": "Zoom"}]},
  {"id": 3, "name": "Gun", "parent": 2, "position": [0.3, -0.2, 0.5], "components": [{"component": "WeaponSway"}]},
  {"id": 4, "name": "Hands", "parent": 2, "position": [0, -0.3, 0.4],
   "components": [{"component": "HandsSmooth", "CharakterC": {"ref": 1}}]},
  {"id": 5, "name": "Lamp", "components": [
    {"component": "Light", "type": "Spot"},
    {"component": "Linterna", "luzLinterna": {"ref": 5}},
    {"component": "Flashlight", "flashlight": {"ref": 6}}]},
  {"id": 6, "name": "Torch", "components": [{"component": "Light", "type": "Spot"}]},
  {"id": 7, "name": "Wrist", "components": [{"component": "QethWatch", "watch": {"ref": 8}}]},
  {"id": 8, "name": "Watch", "parent": 7}
]})";

class ViewAndTools : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    ASSERT_TRUE(Load(kView));
    tw->Step();
  }
  // One full key press. The frame after the release matters, because a key that stays down gives
  // no new press for the next call.
  void Press(KeyCode k) {
    tw->Key(k, true);
    tw->Step();
    tw->Key(k, false);
    tw->Step();
  }
};

TEST_F(ViewAndTools, ZoomTakesTheCamerasFieldOfViewAndStaysWithinItsRange) {
  Camera* cam = Find("Body/Camera")->GetComponent<Camera>();
  Zoom* zoom = Find("Body/Camera")->GetComponent<Zoom>();
  EXPECT_FLOAT_EQ(zoom->defaultFOV, 70);
  input().QueueScroll(Vector2(0, 1));
  tw->Step();
  // The range runs from 70 down to 15 degrees and one notch is 0.05 of it: 70 - 2.75 = 67.25.
  EXPECT_NEAR(cam->fieldOfView, 70 - 55 * 0.05f, 1e-4f);
  struct Case {
    float scroll, zoom, fov;
  };
  // The cases build on each other: the second scrolls further while already at full zoom, and the
  // last does the same at the wide end. Neither may push the value past its limit.
  for (Case c : {Case{100, 1, 15}, Case{3, 1, 15}, Case{-100, 0, 70}, Case{-1, 0, 70}}) {
    SCOPED_TRACE(c.scroll);
    input().QueueScroll(Vector2(0, c.scroll));
    tw->Step();
    EXPECT_FLOAT_EQ(zoom->currentZoom, c.zoom);
    EXPECT_FLOAT_EQ(cam->fieldOfView, c.fov);
  }
}

TEST_F(ViewAndTools, SwayIsLimitedAndSettlesBack) {
  Transform* gun = Find("Body/Camera/Gun")->transform();
  const Vector3 rest(0.3f, -0.2f, 0.5f);
  // The movement is far beyond the limit on every frame, and the offset is checked each time, so
  // even a brief overshoot would show. The tiny slack covers float rounding.
  for (int i = 0; i < 120; ++i) {
    input().QueueMouseDelta(Vector2(5000, -5000));
    tw->Step();
    const Vector3 off = gun->localPosition() - rest;
    ASSERT_LE(off.x, 0.06f + 1e-6f);
    ASSERT_GE(off.y, -0.06f - 1e-6f);
  }
  EXPECT_NEAR(gun->localPosition().x - rest.x, 0.06f, 1e-4f);
  EXPECT_NEAR(gun->localPosition().y - rest.y, -0.06f, 1e-4f);
  tw->StepSeconds(3);
  EXPECT_NEAR((gun->localPosition() - rest).Magnitude(), 0, 1e-4f);
}

TEST_F(ViewAndTools, HandsLeanOnlyWhenCrouchLeanIsEnabled) {
  HandsSmooth* hands = Find("Body/Camera/Hands")->GetComponent<HandsSmooth>();
  tw->Key(KeyCode::LeftControl, true);
  tw->StepSeconds(1);
  EXPECT_FLOAT_EQ(hands->CroughRotation, 0);
  EXPECT_NEAR(Find("Body/Camera/Hands")->transform()->localEulerAngles().z, 0, 1e-3f);
  // Crouch is still held from before, so the lean has to start from the switch alone, without a
  // new key press.
  hands->EnabledCroughRotation = true;
  tw->StepSeconds(2);
  EXPECT_NEAR(hands->CroughRotation, 18, 1e-3f);
  EXPECT_NEAR(Find("Body/Camera/Hands")->transform()->localEulerAngles().z, 18, 0.1f);
}

TEST_F(ViewAndTools, WalkingForwardPitchesTheHandsBackwardDoesNot) {
  Transform* hands = Find("Body/Camera/Hands")->transform();
  tw->Key(KeyCode::W, true);
  tw->StepSeconds(3);
  EXPECT_NEAR(hands->localEulerAngles().x, 0.4f, 1e-2f);
  tw->Key(KeyCode::W, false);
  tw->Key(KeyCode::S, true);
  tw->StepSeconds(3);
  EXPECT_NEAR(hands->localEulerAngles().x, 0, 1e-2f);
}

TEST_F(ViewAndTools, LinternaAnswersFOnlyWhileInHand) {
  Linterna* linterna = Find("Lamp")->GetComponent<Linterna>();
  Light* light = Find("Lamp")->GetComponent<Light>();
  // A press while the lamp is not in hand is ignored, not remembered. Otherwise the next press
  // would turn the light off instead of on.
  Press(KeyCode::F);
  EXPECT_FALSE(linterna->activLight);
  EXPECT_TRUE(light->enabled());  // untouched while not in hand
  linterna->linternaEnMano = true;
  Press(KeyCode::F);
  EXPECT_TRUE(linterna->activLight);
  EXPECT_TRUE(light->enabled());
  Press(KeyCode::F);
  EXPECT_FALSE(light->enabled());
}

TEST_F(ViewAndTools, FlashlightStartsOffAndToggles) {
  Light* torch = Find("Torch")->GetComponent<Light>();
  Flashlight* flashlight = Find("Lamp")->GetComponent<Flashlight>();
  EXPECT_FALSE(torch->enabled());
  Press(KeyCode::F);
  EXPECT_TRUE(torch->enabled());
  // The method and the key share one state: after F switched the light on, this call has to switch
  // it off.
  flashlight->ToggleFlashlight();
  EXPECT_FALSE(torch->enabled());
  EXPECT_FALSE(BoolOf(flashlight, "isOn"));
}

TEST_F(ViewAndTools, TheFirstTabShowsTheWatchWhateverItStartedAs) {
  GameObject* watch = Find("Wrist/Watch");
  ASSERT_TRUE(watch->activeSelf());
  // The tool keeps its own shown flag and does not look at the object. The watch starts visible,
  // so the first Tab seems to do nothing and only the second one hides it.
  Press(KeyCode::Tab);
  EXPECT_TRUE(watch->activeSelf());
  Press(KeyCode::Tab);
  EXPECT_FALSE(watch->activeSelf());
  Press(KeyCode::Tab);
  EXPECT_TRUE(watch->activeSelf());
}

}  // namespace
