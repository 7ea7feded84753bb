/*
 * Drives the immediate-mode interface through a running test world. A test stores a drawing
 * function in the spy behaviour, then calls Frame to queue pointer input and step the world, which
 * runs that function inside OnGUI. Results leave through variables the function captures by
 * reference, so they are read after the step. Other tests here call the skin reader, the image
 * scaling and the inspector's field access directly, without drawing.
 */
#include "platform/gui/gui.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/gui/gui_classes.h"
#include "platform/gui/gui_system.h"
#include "platform/gui/inspector.h"
#include "platform/input/input.h"
#include "platform/reflect/registry.h"
#include "platform/testing/test_world.h"

namespace {

// Runs whatever the test gives it as its OnGUI.
class GuiSpy : public Behaviour {
 public:
  std::function<void()> draw;
  void OnGUI() override {
    // The fixture steps the world before a test has set draw, and calling an empty std::function
    // would throw.
    if (draw) draw();
  }
};

class GuiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterGuiClasses(Registry::Default());
    tw = std::make_unique<TestWorld>(GAME_ASSETS_DIR);
    spy = tw->Create("Spy")->AddComponent<GuiSpy>();
    Frame(5, 5);  // the spy starts; the pointer rests in a corner
  }
  // One frame with the pointer at (x, y) in GUI coordinates (top left).
  void Frame(float x, float y, int button = -1, bool down = false) {
    // GUI coordinates count down from the top while the queued position counts up from the bottom
    // of a screen 720 high: y = 20 is queued as 700.
    tw->input().QueueMousePosition(Vector2(x, 720 - y));
    if (button >= 0) tw->input().QueueMouseButton(button, down);
    tw->Step();
  }
  std::unique_ptr<TestWorld> tw;
  GuiSpy* spy = nullptr;
};

TEST_F(GuiTest, ButtonIsTrueOnceOnReleaseInsideAndRepeatButtonOnEveryHeldPass) {
  // Each pass appends one result, so comparing whole lists also checks that a frame runs the
  // function exactly once.
  std::vector<int> button, repeat;
  spy->draw = [&] {
    button.push_back(GUI::Button(Rect(10, 10, 100, 30), "Go"));
    repeat.push_back(GUI::RepeatButton(Rect(10, 50, 100, 30), "Hold"));
  };
  Frame(5, 5);  // the controls exist before the pointer comes
  auto frames = [&](std::initializer_list<std::tuple<float, float, int, bool>> steps) {
    button.clear();
    repeat.clear();
    for (auto [x, y, b, d] : steps) Frame(x, y, b, d);
  };
  frames({{50, 20, 0, true}, {50, 20, -1, false}, {50, 20, 0, false}, {50, 20, -1, false}});
  // The frames are press, hold, release and idle, and only the release gives 1.
  EXPECT_EQ(button, (std::vector<int>{0, 0, 1, 0}));
  frames({{50, 20, 0, true}, {300, 20, 0, false}});  // released outside
  EXPECT_EQ(button, (std::vector<int>{0, 0}));
  frames({{50, 60, 0, true},
          {50, 60, -1, false},
          {50, 60, -1, false},
          {300, 60, -1, false},
          {50, 60, -1, false},
          {50, 60, 0, false}});
  // Pressed and held gives 1, 1, 1; sliding off to x = 300 gives 0; coming back with the button
  // still down gives 1 again; the release frame is already 0. The other button stays 0 throughout
  // because the press began outside it.
  EXPECT_EQ(repeat, (std::vector<int>{1, 1, 1, 0, 1, 0}));
  EXPECT_EQ(button, (std::vector<int>{0, 0, 0, 0, 0, 0}));
}

TEST_F(GuiTest, HorizontalSliderReturnsItsInputBitForBitUntilTouched) {
  const float inputs[] = {1.0f, 0.01f, 2.01f, 0.3f, 1.0000001f, 1.7320508f};
  std::vector<float> out;
  spy->draw = [&] {
    out.clear();
    for (float v : inputs) out.push_back(GUI::HorizontalSlider(Rect(10, 10, 200, 20), v, 0.01f, 2.01f));
  };
  Frame(100, 300);
  ASSERT_EQ(out.size(), std::size(inputs));
  // Comparing bytes catches a change in the last bit, which a tolerant float comparison would let
  // through. A slider that turned the value into a track position and back could cause one.
  for (size_t i = 0; i < out.size(); ++i) EXPECT_EQ(std::memcmp(&out[i], &inputs[i], sizeof(float)), 0) << inputs[i];

  float value = 1.0f;
  spy->draw = [&] { value = GUI::HorizontalSlider(Rect(10, 10, 200, 20), value, 0, 1); };
  // The track runs from x = 10 to 210, so x = 200 lies at about (200 - 10) / 200 = 0.95 of it,
  // before any allowance for the thumb.
  Frame(200, 20, 0, true);  // a press near the right end of the track jumps there
  EXPECT_GT(value, 0.9f);
  Frame(0, 20);  // dragged past the left end
  EXPECT_EQ(value, 0);
  Frame(0, 20, 0, false);
  // The button is up by now, so moving back over the track must not drag the value along.
  Frame(150, 20);
  EXPECT_EQ(value, 0);
}

TEST_F(GuiTest, WindowsAreTheirOwnByIdEvenWithTheSameCaption) {
  Rect a(100, 100, 200, 150), b(400, 100, 200, 150);
  // The returned rects are stored and passed in again on the next pass; without that a dragged
  // window would not keep its new place.
  spy->draw = [&] {
    a = GUI::Window(
        1, a, [](int) { GUI::DragWindow(Rect(0, 0, 200, 20)); }, "Options");
    b = GUI::Window(
        2, b, [](int) { GUI::DragWindow(Rect(0, 0, 200, 20)); }, "Options");
  };
  Frame(150, 110);
  Frame(150, 110, 0, true);
  Frame(180, 150);
  Frame(190, 170);
  Frame(190, 170, 0, false);
  // The press at (150, 110) is 10 below the window's top, inside the 20-high drag strip. The
  // pointer ends at (190, 170), a move of (40, 60), which takes (100, 100) to (140, 160).
  EXPECT_EQ(a, Rect(140, 160, 200, 150));
  EXPECT_EQ(b, Rect(400, 100, 200, 150));
}

TEST_F(GuiTest, TheTopmostWindowTakesTheClickAndClosingItDoesNotClickBeneath) {
  bool open = true;
  int closes = 0, beneath = 0;
  spy->draw = [&] {
    if (GUI::Button(Rect(100, 100, 100, 30), "Beneath")) ++beneath;
    if (open)
      GUI::Window(
          7, Rect(50, 50, 300, 200),
          [&](int) {
            // Positions inside a window are relative to it: (50, 50) in a window at (50, 50) is
            // (100, 100) on screen, exactly the rect of the button beneath.
            if (GUI::Button(Rect(50, 50, 100, 30), "Close")) {  // over "Beneath"
              open = false;
              ++closes;
            }
          },
          "Menu");
  };
  Frame(150, 115);
  Frame(150, 115, 0, true);
  Frame(150, 115, 0, false);
  // One more frame after the window has gone, so that a click passed on late to the button beneath
  // would be counted.
  Frame(150, 115);
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(beneath, 0);
  // Where the closed window was, a click reaches only what is really there.
  Frame(150, 115, 0, true);
  Frame(150, 115, 0, false);
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(beneath, 1);
}

TEST_F(GuiTest, NothingToDrawOpensNoInterfaceFrame) {
  auto* gui = tw->world().Get<GuiSystem>();
  ASSERT_NE(gui, nullptr);
  int before = gui->framesOpened;
  tw->Step(3);
  // The spy is alive with an OnGUI, but its draw is empty; having the callback is not enough to
  // open a frame, drawing something is.
  EXPECT_EQ(gui->framesOpened, before);
  spy->draw = [] { GUI::Label(Rect(0, 0, 100, 20), "hello"); };
  tw->Step(2);
  EXPECT_EQ(gui->framesOpened, before + 2);
}

TEST_F(GuiTest, TintsAndEnabledStateResetEachPass) {
  std::vector<bool> clicked;
  spy->draw = [&] {
    // These checks matter on the second pass, because the first one ends with the tint changed and
    // the interface disabled.
    EXPECT_EQ(GUI::color, Color::white);
    EXPECT_TRUE(GUI::enabled);
    GUI::color = Color(1, 1, 1, 3);  // alpha beyond 1 is clamped when drawn
    GUI::enabled = false;
    clicked.push_back(GUI::Button(Rect(10, 10, 100, 30), "Off"));
  };
  Frame(50, 20, 0, true);
  Frame(50, 20, 0, false);
  EXPECT_EQ(clicked, (std::vector<bool>{false, false}));
}

TEST_F(GuiTest, SkinsLoadFromAssetsAndReportBadEntries) {
  GUISkin* skin = tw->world().assets().Load<GUISkin>("skins/dark.skin.json");
  ASSERT_NE(skin, nullptr);
  EXPECT_EQ(skin->fontSize, 16);
  EXPECT_EQ(skin->button.alignment, TextAnchor::MiddleCenter);
  EXPECT_EQ(skin->button.hover.background, Color(0.32f, 0.08f, 0.08f, 0.95f));
  EXPECT_EQ(skin->label.normal.background, Color::clear);  // untouched styles keep the built-in look
  EXPECT_EQ(tw->LogCount("[warning]"), 0);

  GUISkin bad;
  std::vector<std::string> problems;
  bad.ReadJson(nlohmann::json::parse(R"({"fontSize": -2, "button": {"normal": {"background": 5}, "alignment": "Middle"},
                                          "wibble": {}})"),
               problems);
  // One problem for each bad entry: the negative font size, the number given as a background, the
  // unknown alignment "Middle" and the unknown key "wibble". Reading goes on after each, and the
  // checks below show that rejected values leave the defaults in place.
  EXPECT_EQ(problems.size(), 4u);
  EXPECT_EQ(bad.fontSize, 14);
  EXPECT_EQ(bad.button.alignment, TextAnchor::MiddleCenter);
}

TEST_F(GuiTest, ScaleModesPlaceAPictureInItsRect) {
  Rect screen, uv;
  // The picture is square (aspect 1). Fitted into 200x100 it becomes 100x100, centred with (200 -
  // 100) / 2 = 50 free on either side.
  GUI::ScaledImageRect(Rect(0, 0, 200, 100), 1, ScaleMode::ScaleToFit, screen, uv);
  EXPECT_EQ(screen, Rect(50, 0, 100, 100));
  GUI::ScaledImageRect(Rect(0, 0, 200, 100), 1, ScaleMode::ScaleAndCrop, screen, uv);
  EXPECT_EQ(screen, Rect(0, 0, 200, 100));
  // Filling a 2:1 rect with a square picture shows its full width but half its height, so v runs
  // from 0.25 to 0.75.
  EXPECT_EQ(uv, Rect(0, 0.25f, 1, 0.5f));
  GUI::ScaledImageRect(Rect(0, 0, 200, 100), 1, ScaleMode::StretchToFill, screen, uv);
  EXPECT_EQ(uv, Rect(0, 0, 1, 1));
}

TEST_F(GuiTest, TextFieldTypesKeysUntilTextEventsArriveThenOnlyThem) {
  std::string text;
  spy->draw = [&] { text = GUI::TextField(Rect(10, 10, 200, 30), text); };
  Frame(50, 25);
  Frame(50, 25, 0, true);  // focus the field
  Frame(50, 25, 0, false);
  tw->Key(KeyCode::A, true);
  Frame(50, 25);
  tw->Key(KeyCode::A, false);
  Frame(50, 25);
  EXPECT_EQ(text, "a");  // scripted input: the key types its character
  // The window's text events take over: the key press of the same stroke types nothing more.
  tw->world().Get<GuiSystem>()->AddTextInput("\xc3\xa9");
  // The E key goes down in the same frame as the text event. If both typed, the field would end
  // with an extra "e".
  tw->Key(KeyCode::E, true);
  Frame(50, 25);
  tw->Key(KeyCode::E, false);
  Frame(50, 25);
  EXPECT_EQ(text, "a\xc3\xa9");
  EXPECT_TRUE(tw->world().Get<GuiSystem>()->wantsTextInput());
}

TEST_F(GuiTest, InspectorEditsReflectedFieldsThroughJson) {
  GameObject* go = tw->Create("Box");
  std::string error;
  ASSERT_TRUE(EditField(tw->world(), go->transform(), "localPosition", nlohmann::json::array({1, 2, 3}), error));
  EXPECT_EQ(go->transform()->localPosition(), Vector3(1, 2, 3));
  EXPECT_EQ(InspectField(tw->world(), go->transform(), "localPosition"), nlohmann::json::array({1.0, 2.0, 3.0}));
  // A value of the wrong type is refused whole: the position set earlier must survive the failed
  // edit.
  EXPECT_FALSE(EditField(tw->world(), go->transform(), "localPosition", "up", error));
  EXPECT_EQ(go->transform()->localPosition(), Vector3(1, 2, 3));
  EXPECT_FALSE(EditField(tw->world(), go->transform(), "nothing", 1, error));
}

}  // namespace
