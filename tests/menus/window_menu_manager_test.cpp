#include <gtest/gtest.h>

#include <algorithm>

#include "platform/audio/audio_system.h"
#include "window_menu_test.h"

namespace {

class MenuManagerTest : public MenuTest {
 protected:
  // A manager created before its three windows, so it runs first each frame.
  void Build(bool withSound = false) {
    manager = tw->Create("Menu")->AddComponent<MenuManager>();
    for (int i = 0; i < 3; ++i)
      w[i] = Window("Window" + std::to_string(i), {200, 100}, {Element(Kind::button_Close, {10, 10}, {100, 30})},
                    withSound);
    manager->windows = {w[0], w[1], w[2]};
    tw->Step();
  }
  std::string Open() const {
    std::string s;
    for (int i = 0; i < 3; ++i)
      if (w[i]->enabled()) s += std::to_string(i);
    return s;
  }
  MenuManager* manager = nullptr;
  MenuWindow* w[3] = {};
};

TEST_F(MenuManagerTest, StartOpensTheActiveWindowOnlyAndResumesTime) {
  time().timeScale = 0;
  Build();
  EXPECT_EQ(Open(), "0");
  EXPECT_EQ(time().timeScale, 1);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(w[i]->GetIndex(), i);
    EXPECT_EQ(w[i]->GetParent(), manager);
  }
}

struct ActionCase {
  int from;
  Action action;
  float parameter;
  const char* open;  // windows open afterwards
  int activeWindow;
};

TEST_F(MenuManagerTest, ActionsOpenAndCloseWindowsByTheirPlaceInTheList) {
  const ActionCase cases[] = {
      {1, Action::close, -1, "", 1},
      {1, Action::close_GoToNextWindow, -1, "2", 2},
      {2, Action::close_GoToNextWindow, -1, "", 2},  // the last window: nothing opens
      {1, Action::GoToNextWindow, -1, "12", 2},
      {2, Action::GoToNextWindow, -1, "2", 2},
      {1, Action::close_GoToPreviousWindow, -1, "0", 0},
      {0, Action::close_GoToPreviousWindow, -1, "", 0},
      {1, Action::GoToPreviousWindow, -1, "01", 0},
      {0, Action::GoToPreviousWindow, -1, "0", 0},
      {0, Action::GoToWindow, 2, "02", 2},
      {0, Action::GoToWindow, 2.9f, "02", 2},  // truncated
      {0, Action::GoToWindow, 3, "0", 0},      // beyond the list
      {0, Action::GoToWindow, -1, "0", 0},
      {0, Action::GoToWindow, 1e30f, "0", 0},
      {1, Action::close_GoToWindow, 0, "0", 0},
      {1, Action::close_GoToWindow, 1, "1", 1},  // closes, then opens itself again
      {1, Action::close_GoToWindow, 7, "", 1},   // the closing half still happens
  };
  Build();
  for (const ActionCase& c : cases) {
    for (MenuWindow* x : w) x->SetEnabled(false);
    w[c.from]->SetEnabled(true);
    manager->activeWindow = c.from;
    w[c.from]->SetAction(c.action, c.parameter);
    tw->Step(2);
    const std::string what = std::to_string(c.from) + " asks " + std::to_string(static_cast<int>(c.action));
    EXPECT_EQ(Open(), c.open) << what;
    EXPECT_EQ(manager->activeWindow, c.activeWindow) << what;
    EXPECT_EQ(manager->GetAction(), Action::none) << what;
    EXPECT_EQ(w[c.from]->GetAction(), Action::none) << what;
    EXPECT_EQ(manager->GetLastActive(), c.from) << what;
  }
}

TEST_F(MenuManagerTest, CloseMenuManagerClosesEverythingUntilTheManagerIsEnabledAgain) {
  Build();
  w[2]->SetEnabled(true);
  w[2]->SetAction(Action::close_MenuManager);
  tw->Step(2);
  EXPECT_EQ(Open(), "");
  EXPECT_FALSE(manager->enabled());
  manager->SetEnabled(true);
  EXPECT_EQ(Open(), "0");  // activeWindow was untouched
}

TEST_F(MenuManagerTest, DisablingTheManagerClosesItsActiveWindow) {
  Build();
  manager->SetEnabled(false);
  EXPECT_EQ(Open(), "");
}

// Windows later in the list that have nothing to ask must not wipe out the
// request of an earlier one.
TEST_F(MenuManagerTest, ARequestIsServedWhileLaterWindowsAreOpen) {
  Build();
  for (MenuWindow* x : w) x->SetEnabled(true);
  w[0]->SetAction(Action::close);
  tw->Step(3);
  EXPECT_EQ(Open(), "12");
}

// A list entry whose window is gone (or never set) is skipped, not a crash.
TEST_F(MenuManagerTest, MissingWindowsInTheListAreSkipped) {
  Build();
  GameObject* doomed = w[1]->gameObject();
  world().Destroy(doomed);
  tw->Step();
  manager->windows.push_back({});
  w[0]->SetAction(Action::close_GoToNextWindow);
  tw->Step(3);
  EXPECT_FALSE(w[0]->enabled());
  EXPECT_FALSE(w[2]->enabled());
  auto* again = tw->Create("Menu2")->AddComponent<MenuManager>();
  again->windows = manager->windows;
  tw->Step();
  EXPECT_EQ(again->GetScreenSizeMultiplier(), Vector2(1, 1));
}

// Without a usable reference size nothing is scaled (no infinite sizes).
TEST_F(MenuManagerTest, AZeroReferenceSizeLeavesTheSizesAlone) {
  manager = tw->Create("Menu")->AddComponent<MenuManager>();
  manager->defaultScreenSize = Vector2(0, 0);
  MenuWindow* lone = Window("Lone", {200, 100}, {Element(Kind::label, {10, 10}, {100, 30})});
  manager->windows = {lone};
  tw->Step();
  EXPECT_EQ(manager->GetScreenSizeMultiplier(), Vector2(0, 0));
  EXPECT_EQ(lone->size, Vector2(200, 100));
  EXPECT_EQ(lone->Elements[0].size, Vector2(100, 30));
  EXPECT_TRUE(tw->Logged("defaultScreenSize must be positive"));
}

TEST_F(MenuManagerTest, TwoRequestsInOneFrameAreServedEarliestWindowFirst) {
  Build();
  w[2]->SetEnabled(true);
  w[2]->SetAction(Action::close);
  w[0]->SetAction(Action::GoToNextWindow);
  tw->Step(2);
  EXPECT_EQ(Open(), "012");  // window 0's request came first
  EXPECT_EQ(w[2]->GetAction(), Action::close);
  tw->Step();
  EXPECT_EQ(Open(), "01");
  EXPECT_EQ(manager->GetLastActive(), 2);
}

// A request made straight to the manager before any window asked has no
// window to act on; close_MenuManager needs none.
TEST_F(MenuManagerTest, ManagerRequestsWithoutAWindowOnlyClearThemselves) {
  Build();
  manager->SetAction(Action::GoToNextWindow);
  tw->Step();
  EXPECT_EQ(Open(), "0");
  EXPECT_EQ(manager->GetAction(), Action::none);
  // Once window 1 has asked, the manager's own requests act on it.
  w[1]->SetEnabled(true);
  w[1]->SetAction(Action::GoToPreviousWindow);
  tw->Step(2);
  manager->SetAction(Action::close);
  tw->Step();
  EXPECT_EQ(Open(), "0");
}

TEST_F(MenuManagerTest, AWindowWithoutManagerObeysOnlyClose) {
  MenuWindow* lone = Window("Lone", {200, 100});
  tw->Step();
  lone->SetAction(Action::GoToNextWindow);
  tw->Step(3);
  EXPECT_TRUE(lone->enabled());
  EXPECT_EQ(lone->GetAction(), Action::GoToNextWindow);  // stays pending
  lone->SetAction(Action::close);
  tw->Step();
  EXPECT_FALSE(lone->enabled());
  EXPECT_EQ(lone->GetAction(), Action::none);
  lone->ChangeActive();
  EXPECT_TRUE(lone->enabled());
  lone->ChangeActive();
  EXPECT_FALSE(lone->enabled());
}

// The window plays its sound when a button asks and again when the manager
// takes the request; without an audio source only a request with a
// parameter says so in the log.
TEST_F(MenuManagerTest, EachRoutedRequestSoundsTwiceAndSilentWindowsSaySo) {
  Build(true);
  for (MenuWindow* x : w) x->interactionSound = Clip("click", 0.05f);
  auto clicks = [&] {
    const auto& sounds = world().Get<AudioSystem>()->sounds();
    return std::count_if(sounds.begin(), sounds.end(), [](const auto& s) { return s.clip == "click"; });
  };
  Click(CenterOf(w[0], 0));
  EXPECT_EQ(clicks(), 1);
  tw->Step(2);
  EXPECT_EQ(clicks(), 2);
  EXPECT_EQ(Open(), "");

  MenuWindow* silent = Window("Silent", {200, 100});
  silent->SetAction(Action::close);
  EXPECT_FALSE(tw->Logged("sound feedback"));
  silent->SetAction(Action::close, 0);
  EXPECT_TRUE(tw->Logged(
      "If you want to have  sound feedback - Please ensure that AudioSource component is attached to Silent"));
}

}  // namespace
