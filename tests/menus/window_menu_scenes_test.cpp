// The shipped menus played as wired: the level list scene and the pause menu
// that every level carries, driven by scripted clicks and taps.

#include <gtest/gtest.h>

#include "platform/input/input.h"
#include "platform/scene/scene_manager.h"
#include "window_menu_test.h"

namespace {

class ShippedMenuTest : public MenuTest {
 protected:
  void Load(const std::string& scene) {
    MakeWorld(1280, 720);
    ASSERT_TRUE(tw->LoadSceneFile(scene));
    world().scenes().sceneLoaded.push_back([this](const Scene& s) { loaded.push_back(s.name); });
    tw->Step(90);  // windows and buttons have slid in
  }
  MenuWindow* WindowOn(const std::string& path) {
    GameObject* go = world().Find(path);
    return go ? go->GetComponent<MenuWindow>() : nullptr;
  }
  // The element of a window with this caption.
  size_t Find(MenuWindow* w, const std::string& caption) {
    for (size_t i = 0; i < w->Elements.size(); ++i)
      if (w->Elements[i].caption == caption) return i;
    ADD_FAILURE() << "no element " << caption << " on " << w->Path();
    return 0;
  }
  Vector2 At(MenuWindow* w, const std::string& caption) { return CenterOf(w, Find(w, caption)); }
  std::vector<std::string> loaded;
};

class PauseMenuTest : public ShippedMenuTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void Escape() {
    tw->Key(KeyCode::Escape, true);
    tw->Step();
    tw->Key(KeyCode::Escape, false);
    tw->Step(2);
  }
};

// In each level: Escape and the on-screen button (mouse or finger) pause and
// resume; Resume ends the pause; nothing of the menu shows at the start.
TEST_P(PauseMenuTest, EscapeAndTheOnScreenButtonPauseAndResume) {
  Load(GetParam());
  MenuWindow* pause = WindowOn("PauseMenu/Pause");
  MenuWindow* button = WindowOn("PauseMenu/PauseButton");
  ASSERT_TRUE(pause && button);
  EXPECT_FALSE(pause->enabled());
  EXPECT_FALSE(WindowOn("PauseMenu/Options")->enabled());
  EXPECT_TRUE(button->enabled());
  EXPECT_EQ(time().timeScale, 1);

  Escape();
  EXPECT_TRUE(pause->enabled());
  EXPECT_EQ(time().timeScale, 0);
  const double frozen = time().time;
  tw->Step(30);
  EXPECT_EQ(time().time, frozen);
  Escape();
  EXPECT_FALSE(pause->enabled());
  EXPECT_EQ(time().timeScale, 1);

  Tap(CenterOf(button, 0));
  EXPECT_TRUE(pause->enabled());
  EXPECT_EQ(time().timeScale, 0);
  Click(CenterOf(button, 0));
  EXPECT_FALSE(pause->enabled());
  EXPECT_EQ(time().timeScale, 1);

  Escape();
  Click(At(pause, "Resume"));
  tw->Step(2);
  EXPECT_FALSE(pause->enabled());
  EXPECT_EQ(time().timeScale, 1);
  EXPECT_TRUE(loaded.empty());
}

// The pause menu's options replace it and hand back to it, the game
// staying paused; its level list button reaches the level list scene.
TEST_P(PauseMenuTest, OptionsAndTheLevelListFromThePause) {
  Load(GetParam());
  MenuWindow* pause = WindowOn("PauseMenu/Pause");
  MenuWindow* options = WindowOn("PauseMenu/Options");
  Escape();
  Click(At(pause, "Options"));
  tw->Step(3);  // handed to the manager, performed, then the options' first frame
  EXPECT_FALSE(pause->enabled());
  ASSERT_TRUE(options->enabled());
  EXPECT_EQ(time().timeScale, 0);
  EXPECT_EQ(input().cursorLockState, CursorLockMode::None);
  Click(At(options, "Back"));
  tw->Step(3);
  ASSERT_TRUE(pause->enabled());
  EXPECT_EQ(time().timeScale, 0);

  Click(At(pause, "Level list"));
  tw->Step(30);  // the click sounds out, paused or not
  EXPECT_EQ(loaded, std::vector<std::string>{"LevelSelect"});
  tw->Step();
  EXPECT_EQ(time().timeScale, 1);  // the level list's menu runs the game again
}

// Escape (or the phone's back button, or the pad's B) inside the options goes back
// to the pause window rather than opening a second pause on top; once more resumes.
TEST_P(PauseMenuTest, BackInsideTheOptionsReturnsToThePause) {
  Load(GetParam());
  MenuWindow* pause = WindowOn("PauseMenu/Pause");
  MenuWindow* options = WindowOn("PauseMenu/Options");
  for (bool pad : {false, true}) {
    Escape();
    Click(At(pause, "Options"));
    tw->Step(3);
    ASSERT_TRUE(options->enabled());
    if (pad) {
      input().QueueJoystickButton(1, true);
      tw->Step();
      input().QueueJoystickButton(1, false);
      tw->Step(2);
    } else {
      Escape();
    }
    EXPECT_FALSE(options->enabled()) << (pad ? "B" : "Escape");
    EXPECT_TRUE(pause->enabled());
    EXPECT_EQ(time().timeScale, 0);
    Escape();
    EXPECT_FALSE(pause->enabled());
    EXPECT_EQ(time().timeScale, 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, PauseMenuTest,
                         ::testing::Values("SampleScene", "PlayerTestbed", "Level", "Daycare", "DoorsTestbed", "chasis",
                                           "Warehouse", "duct"));

}  // namespace
