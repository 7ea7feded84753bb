// The inspector in a running level: it owns the pointer while it is open.

#include <gtest/gtest.h>

#include <chrono>

#include "platform/core/game_object.h"
#include "platform/gui/gui.h"
#include "platform/gui/gui_classes.h"
#include "platform/gui/gui_system.h"
#include "platform/input/input.h"
#include "platform/render/render_classes.h"
#include "platform/testing/test_world.h"

namespace {

// What a first-person controller would read from the frame.
class GameplayReader : public Behaviour {
 public:
  // A running sum over frames, so a test sets it back to 0 before the stretch it wants to measure.
  float look = 0;
  int fired = 0;
  void Update() override {
    look += input().GetAxis("Mouse X");
    if (input().GetMouseButtonDown(0)) ++fired;
  }
};

// The game's own immediate-mode interface, which lays a layer over the screen.
class CornerButton : public Behaviour {
 public:
  void OnGUI() override { GUI::Button(Rect(10, 10, 80, 30), "Pause"); }
};

// The crate is straight ahead of the camera, so the centre of the screen picks it. The lamp stands
// three units to the side, giving the picker a second object it must not choose.
const char* kScene = R"({"objects": [
  {"id": 1, "name": "Main Camera", "tag": "MainCamera", "components": [{"component": "Camera"}]},
  {"id": 2, "name": "Crate", "position": [0, 0, 5],
   "components": [{"component": "MeshFilter", "mesh": "builtin/cube"}, {"component": "MeshRenderer"}]},
  {"id": 3, "name": "Lamp", "position": [3, 0, 5],
   "components": [{"component": "MeshFilter", "mesh": "builtin/cube"}, {"component": "MeshRenderer"}]}
]})";

class InspectorInLevel : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterRenderClasses(Registry::Default());
    RegisterGuiClasses(Registry::Default());
    // Finish follows both registrations, and the world and its scene are made only after it.
    Registry::Default().Finish();
    tw = std::make_unique<TestWorld>(GAME_ASSETS_DIR);
    ASSERT_TRUE(tw->LoadSceneJson(kScene));
    reader = tw->world().Find("Main Camera")->AddComponent<GameplayReader>();
    tw->world().Find("Main Camera")->AddComponent<CornerButton>();
    gui = tw->world().Get<GuiSystem>();
    ASSERT_NE(gui, nullptr);
    tw->Step();
  }
  // One frame: the mouse moves by (dx, 0) to (x, y); the left button optionally clicks.
  void Frame(float x, float y, float dx, bool press) {
    tw->input().QueueMousePosition(Vector2(x, y));
    tw->input().QueueMouseDelta(Vector2(dx, 0));
    if (press) tw->input().QueueMouseButton(0, true);
    tw->Step();
    if (press) {
      tw->input().QueueMouseButton(0, false);
      tw->Step();
    }
  }
  // The result of Find is used unchecked, so the name must be one from the scene above.
  int IdOf(const char* name) { return tw->world().Find(name)->GetInstanceID(); }
  std::unique_ptr<TestWorld> tw;
  GameplayReader* reader = nullptr;
  GuiSystem* gui = nullptr;
};

TEST_F(InspectorInLevel, TakesThePointerFromTheGameAndPicksWhatIsUnderIt) {
  const Vector2 centre = ScreenSize(tw->world()) * 0.5f;
  // With the inspector closed, the same movement and click do reach the game. Without this
  // baseline, the zero look and unchanged shot count further down would prove nothing.
  Frame(centre.x, centre.y, 5, true);
  EXPECT_GT(reader->look, 0);
  EXPECT_EQ(reader->fired, 1);
  EXPECT_FALSE(tw->input().overlayOwnsCursor);

  gui->inspectorOpen = true;
  // Only look is cleared. The shot count stays at 1, so the later checks expect 1 while the
  // inspector is open and 2 after it closes.
  reader->look = 0;
  Frame(centre.x, centre.y, 5, false);
  EXPECT_TRUE(tw->input().overlayOwnsCursor) << "the cursor is freed while the inspector is open";
  // Hovering needs no click: this frame only moved the mouse, and the selection is checked after
  // the next one.
  EXPECT_EQ(gui->hoveredObject(), IdOf("Crate"));
  Frame(centre.x, centre.y, 5, true);
  EXPECT_EQ(gui->selectedObject(), IdOf("Crate"));
  EXPECT_EQ(reader->look, 0) << "the view must not turn under the inspector";
  EXPECT_EQ(reader->fired, 1) << "a click that selects does not fire";

  // Beside everything: nothing under the mouse, and a click there keeps the selection.
  Frame(centre.x, centre.y + centre.y * 0.9f, 0, true);
  // The pointer is at 1.9 times the centre height, 95% of the way up the screen and clear of both
  // cubes. An id of 0 means nothing is hovered, while the selection keeps its earlier id.
  EXPECT_EQ(gui->hoveredObject(), 0);
  EXPECT_EQ(gui->selectedObject(), IdOf("Crate"));

  gui->inspectorOpen = false;
  Frame(centre.x, centre.y, 5, true);
  EXPECT_FALSE(tw->input().overlayOwnsCursor) << "closing gives the game its cursor lock back";
  EXPECT_GT(reader->look, 0);
  EXPECT_EQ(reader->fired, 2);
}

}  // namespace

namespace {

// Spends a few milliseconds of the frame in game logic.
class BusyLogic : public Behaviour {
 public:
  void Update() override {
    // Spinning on a steady clock makes each Update take at least 3 ms of real time, however long
    // the simulated frame is.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(3);
    while (std::chrono::steady_clock::now() < until) {
    }
  }
};

TEST(FrameCounter, ShowsTheFrameTimeAndWhereTheWorkWent) {
  RegisterGuiClasses(Registry::Default());
  Registry::Default().Finish();
  TestWorld tw(GAME_ASSETS_DIR);
  auto* gui = tw->Get<GuiSystem>();
  ASSERT_NE(gui, nullptr);
  tw.Create("Busy")->AddComponent<BusyLogic>();
  tw.Step(30);
  const std::string text = gui->FrameCounterText();
  // rfind with position 0 can match only at the start, so this is a prefix test. The 16.7 ms is
  // 1000 / 60, the length of a frame at 60 fps, and not the 3 ms the behaviour burns.
  EXPECT_EQ(text.rfind("16.7 ms 60 fps | logic ", 0), 0u) << text;
  const auto logic = text.find("logic ");
  ASSERT_NE(logic, std::string::npos);
  // "logic " is six characters long, so the substring starts at the number, and stoi stops at the
  // first character that is not a digit.
  EXPECT_GE(std::stoi(text.substr(logic + 6)), 80) << "the busy behaviour is logic: " << text;
  for (const char* part : {" physics ", " navigation ", " rendering "})
    EXPECT_NE(text.find(part), std::string::npos) << text;
}

}  // namespace
