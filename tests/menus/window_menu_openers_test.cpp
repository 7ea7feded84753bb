#include <gtest/gtest.h>

#include "menus/menu_openers.h"
#include "platform/render/camera.h"
#include "window_menu_test.h"

namespace {

class MenuOpenerTest : public MenuTest {
 protected:
  void Release(KeyCode key) {
    tw->Key(key, true);
    tw->Step();
    tw->Key(key, false);
    tw->Step();
  }
  // Where a world point shows on the screen, in interface pixels (top left).
  Vector2 OnScreen(const Vector3& p) {
    const Vector3 s = MainCamera(world())->WorldToScreenPoint(p);
    return Vector2(s.x, screenHeight - s.y);
  }
};

// Escape (released) opens the window and pauses; the next release closes it
// and resumes. The cursor the level had locked is free while the menu is up.
TEST_F(MenuOpenerTest, EscapeOpensAndPausesThenClosesAndResumes) {
  MenuWindow* w = Window("Pause", {300, 200});
  auto* opener = w->gameObject()->AddComponent<OpenByButton>();
  input().cursorLockState = CursorLockMode::Locked;
  input().cursorVisible = false;
  tw->Step();
  EXPECT_FALSE(w->enabled());  // hidden at start
  EXPECT_EQ(opener->MenuObject.Get(), w);

  tw->Key(KeyCode::Escape, true);
  tw->Step();
  EXPECT_FALSE(w->enabled());  // the press alone does nothing
  tw->Key(KeyCode::Escape, false);
  tw->Step();
  EXPECT_TRUE(w->enabled());
  EXPECT_EQ(time().timeScale, 0);
  EXPECT_EQ(input().cursorLockState, CursorLockMode::None);
  EXPECT_TRUE(input().cursorVisible);

  Release(KeyCode::Escape);
  EXPECT_FALSE(w->enabled());
  EXPECT_EQ(time().timeScale, 1);
  EXPECT_EQ(input().cursorLockState, CursorLockMode::Locked);
  EXPECT_FALSE(input().cursorVisible);

  opener->pauseGame = false;
  Release(KeyCode::Escape);
  EXPECT_TRUE(w->enabled());
  EXPECT_EQ(time().timeScale, 1);
  EXPECT_EQ(input().cursorLockState, CursorLockMode::None);  // freed again at every opening
}

// Resume closes the window by itself, past the opener: time runs again
// and the opener hands the cursor back; the next Escape opens again.
TEST_F(MenuOpenerTest, TheWindowsOwnResumeButtonEndsThePause) {
  MenuWindow* w = Window("Pause", {300, 200}, {Element(Kind::button_Resume, {10, 40}, {120, 30})});
  w->startAnimation = StartAnimation::move_from_top;
  w->gameObject()->AddComponent<OpenByButton>();
  input().cursorLockState = CursorLockMode::Locked;
  tw->Step();
  Release(KeyCode::Escape);
  ASSERT_TRUE(w->enabled());
  tw->Step();
  EXPECT_EQ(w->GetWindowRect(), Rect(0, 0, 300, 200));  // paused: at rest on its first frame
  Click(CenterOf(w, 0));
  tw->Step();
  EXPECT_FALSE(w->enabled());
  EXPECT_EQ(time().timeScale, 1);
  EXPECT_EQ(input().cursorLockState, CursorLockMode::Locked);
  Release(KeyCode::Escape);
  EXPECT_TRUE(w->enabled());
}

TEST_F(MenuOpenerTest, OpenersWithoutAWindowSaySoAndChangeNothing) {
  auto* key = tw->Create("KeyOpener")->AddComponent<OpenByButton>();
  tw->Create("TapOpener")->AddComponent<OpenByRaycastedTrigger>();
  tw->Step();
  EXPECT_TRUE(
      tw->Logged("Sorry but there is no MenuWindow script attached to current object and no assigned to KeyOpener"));
  EXPECT_TRUE(
      tw->Logged("Sorry but there is no MenuWindow script attached to current object and no assigned to TapOpener"));
  Release(key->buttonCode);
  EXPECT_TRUE(
      tw->Logged("Sorry but there's no MenuWindow script attached to current object and no assigned to KeyOpener"));
  EXPECT_EQ(time().timeScale, 1);
}

constexpr const char* kTapScene = R"({"objects": [
  {"id": 1, "name": "Camera", "tag": "MainCamera", "components": [{"component": "Camera"}]},
  {"id": 2, "name": "Lever", "position": [0, 0, 5], "components": [{"component": "BoxCollider"}]},
  {"id": 3, "parent": 2, "name": "Handle", "position": [2, 0, 0], "components": [{"component": "BoxCollider"}]},
  {"id": 4, "name": "Sign", "position": [-2, 0, 5], "components": [{"component": "BoxCollider2D"}]},
  {"id": 5, "name": "Menu", "components": [{"component": "MenuWindow", "size": [200, 100]},
    {"component": "OpenByRaycastedTrigger", "TriggerObject": {"ref": 2}}]},
  {"id": 6, "name": "SpriteMenu", "components": [{"component": "MenuWindow", "size": [200, 100]},
    {"component": "OpenByRaycastedSprite", "triggerObject": {"ref": 4}}]},
  {"id": 7, "name": "UnsetMenu", "components": [{"component": "MenuWindow", "size": [200, 100]},
    {"component": "OpenByRaycastedSprite"}]}
]})";

// Taps (mouse and finger) on the lever's own collider toggle its menu; its
// handle, though a child, has a collider of its own and does not. The sign's
// 2D collider toggles the sprite menu; a sprite opener with no collider set
// opens for nothing, not even for a tap on empty space.
TEST_F(MenuOpenerTest, TapsToggleOnlyOnTheirOwnTarget) {
  ASSERT_TRUE(tw->LoadSceneJson(kTapScene));
  tw->Step(2);
  auto* menu = world().Find("Menu")->GetComponent<MenuWindow>();
  auto* sprite = world().Find("SpriteMenu")->GetComponent<MenuWindow>();
  auto* unset = world().Find("UnsetMenu")->GetComponent<MenuWindow>();
  EXPECT_FALSE(menu->enabled() || sprite->enabled() || unset->enabled());

  const Vector2 lever = OnScreen({0, 0, 5}), handle = OnScreen({2, 0, 5}), sign = OnScreen({-2, 0, 5});
  Click(handle);
  EXPECT_FALSE(menu->enabled());
  Click(lever);
  EXPECT_TRUE(menu->enabled());
  EXPECT_EQ(time().timeScale, 0);
  Tap(lever);
  EXPECT_FALSE(menu->enabled());
  EXPECT_EQ(time().timeScale, 1);

  Tap(sign);
  EXPECT_TRUE(sprite->enabled());
  Click({790, 10});  // nothing there
  EXPECT_TRUE(sprite->enabled());
  EXPECT_FALSE(unset->enabled());
}

// No camera to cast from: taps do nothing.
TEST_F(MenuOpenerTest, TapsWithoutACameraDoNothing) {
  ASSERT_TRUE(tw->LoadSceneJson(R"({"objects": [
    {"id": 2, "name": "Lever", "position": [0, 0, 5], "components": [{"component": "BoxCollider"}]},
    {"id": 4, "name": "Sign", "components": [{"component": "BoxCollider2D"}]},
    {"id": 5, "name": "Menu", "components": [{"component": "MenuWindow", "size": [200, 100]},
      {"component": "OpenByRaycastedTrigger", "TriggerObject": {"ref": 2}},
      {"component": "OpenByRaycastedSprite", "triggerObject": {"ref": 4}}]}]})"));
  tw->Step(2);
  Click({400, 240});
  Tap({400, 240});
  EXPECT_FALSE(world().Find("Menu")->GetComponent<MenuWindow>()->enabled());
  EXPECT_FALSE(tw->Logged("MissingReference"));
}

}  // namespace
