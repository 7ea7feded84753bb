#include <gtest/gtest.h>

#include "menus/menu_layout.h"
#include "paint_spy.h"
#include "window_menu_test.h"

namespace {

TEST(MenuLayout, AlignmentTablePlacesABoxInItsParent) {
  const Vector2 p(7, 9), box(100, 40), parent(800, 480);
  struct Case {
    Aligments a;
    Vector2 expected;
  };
  const Case cases[] = {
      {Aligments::none, {7, 9}},
      {Aligments::center_center, {350, 220}},
      {Aligments::center_up, {350, 0}},
      {Aligments::center_down, {350, 440}},
      {Aligments::left_center, {0, 220}},
      {Aligments::left_up, {0, 0}},
      {Aligments::left_down, {0, 440}},
      {Aligments::right_center, {700, 220}},
      {Aligments::right_up, {700, 0}},
      {Aligments::right_down, {700, 440}},
      {Aligments::center_x, {350, 9}},
      {Aligments::center_y, {7, 220}},
      {Aligments::left, {0, 9}},
      {Aligments::right, {700, 9}},
      {Aligments::up, {7, 0}},
      {Aligments::down, {7, 440}},
      {static_cast<Aligments>(99), {7, 9}},
  };
  for (const Case& c : cases) EXPECT_EQ(AlignBox(c.a, p, box, parent), c.expected) << static_cast<int>(c.a);
}

// Scenes may name members or give their numbers: the numbers are the
// members' places in their lists.
TEST(MenuLayout, EnumerationsAreRegisteredWithTheirNumbers) {
  RegisterAllClasses(Registry::Default());
  const std::pair<const char*, int> enums[] = {
      {"Aligments", 16}, {"StartAnimation", 5}, {"Action", 9}, {"ElementTypes", 28}};
  for (auto [name, count] : enums) {
    const EnumInfo* e = Registry::Default().FindEnum(name);
    ASSERT_NE(e, nullptr) << name;
    ASSERT_EQ(e->members.size(), static_cast<size_t>(count)) << name;
    for (int i = 0; i < count; ++i) EXPECT_EQ(e->members[i].second, i) << name << " " << e->members[i].first;
  }
  const EnumInfo* kinds = Registry::Default().FindEnum("ElementTypes");
  EXPECT_EQ(kinds->ValueOf("slider_masterVolume"), static_cast<int>(Kind::slider_masterVolume));
  EXPECT_EQ(Registry::Default().FindEnum("Aligments")->ValueOf("down"), static_cast<int>(Aligments::down));
}

TEST(MenuLayout, ParametersThatAreNoIndexTruncateToMinusOne) {
  EXPECT_EQ(TruncateToIndex(2.9f), 2);
  EXPECT_EQ(TruncateToIndex(-0.5f), 0);  // truncation, not floor
  EXPECT_EQ(TruncateToIndex(-1.0f), -1);
  EXPECT_EQ(TruncateToIndex(3e9f), -1);
  EXPECT_EQ(TruncateToIndex(std::nanf("")), -1);
}

class WindowLayoutTest : public MenuTest {};

// Authored for 800 x 480 and shown on 1600 x 960, a managed window doubles
// in size (its position is placed, not scaled) and so do its elements; a
// window that declines the multiplier keeps its own sizes and its elements'.
TEST_F(MenuTest, AWindowPaintsWithItsSkinAndItsIcon) {
  PaintSpy spy(world());
  MenuWindow* w = Window("Options", Vector2(300, 200));
  tw->Step();
  EXPECT_EQ(spy.Count(PaintSpy::kWindow), 0) << "the built-in look paints no picture";
  w->skin = spy.MarkedSkin();
  w->icon = spy.Picture("textures/white.png");
  spy.Clear();
  tw->Step();
  EXPECT_EQ(spy.Count(PaintSpy::kWindow), 1);
  EXPECT_EQ(spy.Count("textures/white.png"), 1);
}

TEST_F(WindowLayoutTest, TheManagerScalesWindowsAndElementsForTheScreen) {
  MakeWorld(1600, 960);
  auto* manager = tw->Create("Menu")->AddComponent<MenuManager>();
  MenuElement centred = Element(Kind::label, {0, 0}, {100, 30});
  centred.globalAligment = Aligments::center_center;
  MenuWindow* scaled = Window("Scaled", {300, 200}, {Element(Kind::label, {10, 20}, {100, 30}), centred});
  scaled->globalAligment = Aligments::center_center;
  MenuWindow* fixed = Window("Fixed", {300, 200}, {Element(Kind::label, {10, 20}, {100, 30})});
  fixed->autoAdjustSize = false;
  manager->windows = {scaled, fixed};
  manager->activeWindow = 0;
  tw->Step();
  EXPECT_EQ(manager->GetScreenSizeMultiplier(), Vector2(2, 2));
  EXPECT_EQ(scaled->size, Vector2(600, 400));
  EXPECT_EQ(scaled->position, Vector2(500, 280));
  EXPECT_EQ(scaled->GetWindowRect(), Rect(500, 280, 600, 400));
  // The manager ran first, so the window's first run had the multiplier.
  EXPECT_EQ(scaled->Elements[0].size, Vector2(200, 60));
  EXPECT_EQ(scaled->Elements[0].position, Vector2(20, 40));
  EXPECT_EQ(scaled->Elements[1].position, Vector2(200, 170));  // placed in the scaled window

  fixed->SetEnabled(true);
  tw->Step();
  EXPECT_EQ(fixed->size, Vector2(300, 200));
  EXPECT_EQ(fixed->Elements[0].size, Vector2(100, 30));
  EXPECT_EQ(fixed->Elements[0].parentSize, Vector2(300, 200));
}

// A window that runs before the manager keeps its elements' authored sizes
// while the window itself is scaled: the order of the scene matters.
TEST_F(WindowLayoutTest, AWindowThatRunsBeforeItsManagerKeepsItsElementsSizes) {
  MakeWorld(1600, 960);
  MenuWindow* w = Window("Early", {300, 200}, {Element(Kind::label, {10, 20}, {100, 30})});
  tw->Step();
  auto* manager = tw->Create("Menu")->AddComponent<MenuManager>();
  manager->windows = {w};
  tw->Step();
  EXPECT_EQ(w->size, Vector2(600, 400));
  EXPECT_EQ(w->Elements[0].size, Vector2(100, 30));
}

struct AnimationCase {
  StartAnimation animation;
  Vector2 start;
  Vector2 afterTenthSecond;
};

// A 400 x 200 window resting at (0, 0) on an 800 x 480 screen, default
// speed (1000 px/s), frames of 0.05 s.
TEST_F(WindowLayoutTest, EntryAnimationsStartOffScreenMoveAtTheirSpeedAndRestExactly) {
  const AnimationCase cases[] = {
      {StartAnimation::none, {0, 0}, {0, 0}},
      {StartAnimation::move_from_left, {-400, 0}, {-300, 0}},
      {StartAnimation::move_from_right, {1200, 0}, {1100, 0}},
      {StartAnimation::move_from_top, {0, -200}, {0, -100}},
      {StartAnimation::move_from_bottom, {0, 680}, {0, 580}},
  };
  tw->dt = 0.05f;
  for (const AnimationCase& c : cases) {
    MenuWindow* w = Window("Sliding", {400, 200});
    w->startAnimation = c.animation;
    w->SetEnabled(false);
    tw->Step();
    w->SetEnabled(true);
    EXPECT_EQ(w->GetWindowRect(), Rect(c.start, Vector2(400, 200))) << static_cast<int>(c.animation);
    tw->Step(2);  // the first run multiplies the speed by 100 and the entry moves in the same frame
    EXPECT_NEAR(w->GetCurrentPosition().x, c.afterTenthSecond.x, 1e-3f) << static_cast<int>(c.animation);
    EXPECT_NEAR(w->GetCurrentPosition().y, c.afterTenthSecond.y, 1e-3f) << static_cast<int>(c.animation);
    tw->Step(30);
    EXPECT_EQ(w->GetWindowRect(), Rect(0, 0, 400, 200));
    EXPECT_EQ(w->GetInitialAnimation(), StartAnimation::none);
    w->gameObject()->SetActive(false);
  }
}

// Half a second at 1000 px/s: 0.4 s brings the 400-wide window in from the
// left; a paused game shows it at once at rest and keeps the entry pending,
// and the elements slide in the same way.
TEST_F(WindowLayoutTest, AnEntryRestsAfterItsDistanceAndPausedWindowsShowAtOnce) {
  tw->dt = 0.1f;
  MenuElement e = Element(Kind::label, {20, 30}, {100, 30});
  e.startAnimation = StartAnimation::move_from_top;
  MenuWindow* w = Window("Sliding", {400, 200}, {e});
  w->startAnimation = StartAnimation::move_from_left;
  w->SetEnabled(false);
  w->SetEnabled(true);
  tw->Step();
  const float x1 = w->GetCurrentPosition().x;
  EXPECT_NEAR(x1, -300, 1e-3f);
  tw->Step(2);
  EXPECT_NEAR(w->GetCurrentPosition().x, -100, 1e-3f);
  tw->Step();
  EXPECT_EQ(w->GetInitialAnimation(), StartAnimation::none);
  EXPECT_EQ(w->GetCurrentPosition(), Vector2(0, 0));
  EXPECT_EQ(w->Elements[0].currentPosition, Vector2(20, 30));

  w->SetEnabled(false);
  tw->Step();
  time().timeScale = 0;
  w->SetEnabled(true);
  EXPECT_EQ(w->Elements[0].currentPosition, Vector2(20, -30));  // restarted at the opening
  tw->Step();
  EXPECT_EQ(w->GetWindowRect(), Rect(0, 0, 400, 200));
  EXPECT_EQ(w->Elements[0].currentPosition, Vector2(20, 30));
  tw->Step(5);
  EXPECT_EQ(w->GetInitialAnimation(), StartAnimation::move_from_left);  // still pending
  EXPECT_EQ(w->Elements[0].initialAnimation, StartAnimation::move_from_top);
  time().timeScale = 1;
  tw->Step();
  EXPECT_EQ(w->GetInitialAnimation(), StartAnimation::none);  // already at rest, so it ends
}

}  // namespace
