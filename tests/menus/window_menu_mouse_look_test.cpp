#include <gtest/gtest.h>

#include "platform/core/transform.h"
#include "platform/input/input.h"
#include "platform/prefs/prefs.h"
#include "platform/render/camera.h"
#include "window_menu_test.h"

namespace {

constexpr const char* kPlayer = R"({"objects": [
  {"id": 1, "name": "Player", "tag": "Player", "components": [
    {"component": "Rigidbody", "useGravity": false},
    {"component": "CapsuleCollider"},
    {"component": "FirstPersonController", "weaponTransform": {"ref": 3}}]},
  {"id": 2, "parent": 1, "name": "Camera", "tag": "MainCamera", "position": [0, 0.7, 0],
   "components": [{"component": "Camera"}]},
  {"id": 3, "parent": 2, "name": "Tool", "position": [0.3, -0.2, 0.5]}
]})";

class MouseLookTest : public MenuTest {
 protected:
  // Yaw of the body and pitch of the camera after the mouse moved 10 px
  // right and 10 px up in one frame.
  std::pair<float, float> Look() {
    EXPECT_TRUE(tw->LoadSceneJson(kPlayer));
    tw->Step(2);
    input().QueueMouseDelta(Vector2(10, 10));
    tw->Step();
    Transform* body = world().Find("Player")->transform();
    Transform* cam = world().Find("Player/Camera")->transform();
    auto signedAngle = [](float a) { return a > 180 ? a - 360 : a; };
    return {signedAngle(body->localEulerAngles().y), signedAngle(cam->localEulerAngles().x)};
  }
};

// The options menu's sensitivity scales the look and its invert switch
// turns the pitch around; unset, the look is as the level authored it.
TEST_F(MouseLookTest, TheOptionsMenusMouseSettingsSteerTheFirstPersonLook) {
  const auto [yaw, pitch] = Look();
  EXPECT_NEAR(yaw, 2, 1e-3f);
  EXPECT_NEAR(pitch, -2, 1e-3f);  // mouse up looks up

  struct Case {
    float sens;
    int inverted;
    float yaw, pitch;
  };
  for (Case c : {Case{0.5f, 1, 1, -1}, Case{2.0f, -1, 4, 4}, Case{1.0f, 0, 2, 2}, Case{50.0f, 1, 4.02f, -4.02f}}) {
    MakeWorld(800, 480);
    world().prefs().SetFloat("MouseSens", c.sens);
    world().prefs().SetInt("MouseInverted", c.inverted);
    const auto [y, p] = Look();
    EXPECT_NEAR(y, c.yaw, 1e-3f) << c.sens << " " << c.inverted;
    EXPECT_NEAR(p, c.pitch, 1e-3f) << c.sens << " " << c.inverted;
  }
}

TEST_F(MouseLookTest, APausedGameDoesNotLookAround) {
  time().timeScale = 0;
  const auto [yaw, pitch] = Look();
  EXPECT_EQ(yaw, 0);
  EXPECT_EQ(pitch, 0);
}

}  // namespace
