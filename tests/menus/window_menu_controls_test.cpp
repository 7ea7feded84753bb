#include <gtest/gtest.h>

#include <functional>

#include "menus/menu_openers.h"
#include "platform/audio/audio_listener.h"
#include "platform/prefs/prefs.h"
#include "platform/render/render_settings.h"
#include "window_menu_test.h"

namespace {

class MenuControlsTest : public MenuTest {};

// Two windows without a manager both have index 0; each still is a window
// of its own: the one on top takes the clicks where they overlap.
TEST_F(MenuControlsTest, WindowsWithTheSameIndexAreTheirOwnOnScreen) {
  {
    MenuWindow* under = Window("Under", {200, 100}, {Element(Kind::button_Close, {10, 40}, {120, 30})});
    MenuWindow* over = Window("Over", {200, 100});
    over->position = Vector2(60, 0);
    over->SetEnabled(false);
    over->SetEnabled(true);
    tw->Step();
    Click({100, 55});  // under's button, beneath over
    tw->Step();
    EXPECT_TRUE(under->enabled());
    Click({30, 55});  // the part of under's button that shows
    tw->Step();
    EXPECT_FALSE(under->enabled());
  }
  MakeWorld(800, 480);
  MenuWindow* a = Window("A", {200, 100}, {Element(Kind::button_Close, {10, 40}, {120, 30})});
  MenuWindow* b = Window("B", {200, 100}, {Element(Kind::button_Close, {10, 40}, {120, 30})});
  b->position = Vector2(300, 0);
  b->SetEnabled(false);
  b->SetEnabled(true);
  tw->Step();
  ASSERT_EQ(a->GetIndex(), b->GetIndex());
  Click(CenterOf(a, 0));
  tw->Step();
  EXPECT_FALSE(a->enabled());
  EXPECT_TRUE(b->enabled());
  Click(CenterOf(b, 0));
  tw->Step();
  EXPECT_FALSE(b->enabled());
}

struct LockedCase {
  Kind kind;
  const char* caption;
  float parameterFloat;
  Vector2 click;  // in the window: on the control (or where its slider would be)
  std::function<bool(MenuControlsTest&)> unchanged;
};

// A locked control is drawn but leaves the game's settings alone when it
// is clicked.
TEST_F(MenuControlsTest, LockedControlsLeaveTheSettingsAlone) {
  const LockedCase cases[] = {
      {Kind::toggle_Sound, "Mute", 0, {60, 55}, [](auto& t) { return AudioListener::volume(t.world()) == 1; }},
      {Kind::toggle_InvertMouse,
       "Invert",
       0,
       {60, 55},
       [](auto& t) { return !t.world().prefs().HasKey("MouseInverted"); }},
      {Kind::toggle_Fullscreen,
       "Full screen",
       0,
       {60, 55},
       [](auto& t) { return !Screen::Of(t.world()).fullScreen(); }},
      {Kind::slider_MouseSens, "Sens", 10, {290, 55}, [](auto& t) { return !t.world().prefs().HasKey("MouseSens"); }},
      {Kind::slider_masterVolume,
       "Volume",
       10,
       {290, 55},
       [](auto& t) { return AudioListener::volume(t.world()) == 1; }},
      {Kind::slider_masterBrightness,
       "Light",
       10,
       {290, 55},
       [](auto& t) { return RenderSettings::Of(t.world()).ambientLight == Color(0, 0, 0, 0.5f); }},
      {Kind::scroll_Resolutions, "", 20, {60, 50}, [](auto& t) { return Screen::Of(t.world()).width() == 800; }},
  };
  for (const LockedCase& c : cases) {
    MakeWorld(800, 480);
    MenuElement e = Element(c.kind, {10, 40}, {300, 30}, c.parameterFloat, c.caption);
    e.locked = true;
    Window("Locked", {400, 300}, {e});
    tw->Step();
    Click(c.click);
    Frame(c.click.x, c.click.y, 0, true);
    Frame(c.click.x, c.click.y);
    Frame(c.click.x, c.click.y, 0, false);
    EXPECT_TRUE(c.unchanged(*this)) << static_cast<int>(c.kind);
  }
}

// A tap opens on the touch, not on its release.
TEST_F(MenuControlsTest, ATapOpensAsTheFingerComesDown) {
  ASSERT_TRUE(tw->LoadSceneJson(R"({"objects": [
    {"id": 1, "name": "Camera", "tag": "MainCamera", "components": [{"component": "Camera"}]},
    {"id": 2, "name": "Lever", "position": [0, 0, 5], "components": [{"component": "BoxCollider"}]},
    {"id": 3, "name": "Menu", "components": [{"component": "MenuWindow", "size": [200, 100]},
      {"component": "OpenByRaycastedTrigger", "TriggerObject": {"ref": 2}}]}]})"));
  tw->Step(2);
  auto* menu = world().Find("Menu")->GetComponent<MenuWindow>();
  input().QueueTouch(0, TouchPhase::Began, Vector2(400, 240));
  tw->Step();
  EXPECT_TRUE(menu->enabled());
  tw->Step(5);  // held
  EXPECT_TRUE(menu->enabled());
  input().QueueTouch(0, TouchPhase::Ended, Vector2(400, 240));
  tw->Step(2);
  EXPECT_TRUE(menu->enabled());
}

}  // namespace
