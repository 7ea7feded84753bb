/*
 * Checks on-screen buttons from two sides: what they report to code that polls them, and what they
 * do to their key, transparency, position and linked object. Some tests send real touches through
 * the event system, while others call the press, drag and release handlers directly to control
 * what falls within one frame. A spy on the canvas polls the button in its Update and adds up what
 * it sees, so a pulse that is lost or repeated shows as a wrong count. Handlers only record input,
 * and most effects are checked after a step.
 */
#include "player/touch_buttons.h"

#include <cmath>

#include "platform/audio/audio_system.h"
#include "platform/input/input.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/rect_transform.h"
#include "player_test.h"

namespace {

// One button of 100×100 pixels in the middle of a 1280×720 screen, holding
// Space while pressed; Prize is what it switches on.
const char* kButton = R"({"objects": [
  {"id": 1, "name": "Canvas", "rect": {},
   "components": [{"component": "Canvas", "referenceResolution": [1280, 720]}]},
  {"id": 2, "name": "Button", "parent": 1, "rect": {"sizeDelta": [100, 100]},
   "components": [{"component": "Image"}, {"component": "CanvasGroup"}, {"component": "EventTrigger"},
                  {"component": "FP_AND", "myCanvas": {"ref": 1}, "activeObject": {"ref": 3}, "key": "Space"}]},
  {"id": 3, "name": "Prize", "active": false},
  {"id": 4, "name": "Clicker", "parent": 1, "rect": {"anchoredPosition": [300, 0], "sizeDelta": [100, 100]},
   "components": [{"component": "Image"}, {"component": "CanvasGroup"}, {"component": "EventTrigger"},
                  {"component": "sound", "myCanvas": {"ref": 1}}]}
]})";

// What game code polling the button sees, one entry per Update.
class ButtonSpy : public Behaviour {
 public:
  Ref<TouchButton> button;
  // Counts rather than flags, so that a pulse seen in two Updates gives 2 and fails the test.
  int presses = 0, releases = 0, spaceDowns = 0, updates = 0;
  bool spaceHeld = false;
  void Update() override {
    ++updates;
    presses += button->OnPress();
    releases += button->OnRelease();
    spaceDowns += input().GetKeyDown(KeyCode::Space);
    spaceHeld = input().GetKey(KeyCode::Space);
  }
};

class TouchButtons : public PlayerTest {
 protected:
  // The base SetUp must come first, as it creates the world. The spy sits on the canvas, so it
  // goes on polling when the button's own object is switched off, and it gets its button before
  // the next step because its Update uses the reference unchecked.
  void SetUp() override {
    PlayerTest::SetUp();
    ASSERT_TRUE(Load(kButton));
    tw->Step();
    button = Find("Canvas/Button")->GetComponent<FP_AND>();
    group = Find("Canvas/Button")->GetComponent<CanvasGroup>();
    spy = Find("Canvas")->AddComponent<ButtonSpy>();
    spy->button = button;
    tw->Step();
  }
  FP_AND* button = nullptr;
  CanvasGroup* group = nullptr;
  ButtonSpy* spy = nullptr;
};

TEST_F(TouchButtons, APressPulsesInExactlyOneUpdateAndHoldsItsKey) {
  Touch(0, TouchPhase::Began, 640, 360);  // dispatched after this frame's Update
  EXPECT_TRUE(button->IsPressed());
  EXPECT_TRUE(button->Toggle());
  // The spy's Update had already run when the touch arrived, so the button is held but its pulse
  // is still to come.
  EXPECT_EQ(spy->presses, 0);
  // More steps than the pulse needs, to show that it doesn't repeat while the finger stays down.
  tw->Step(4);
  EXPECT_EQ(spy->presses, 1);
  EXPECT_EQ(spy->spaceDowns, 1);
  EXPECT_TRUE(spy->spaceHeld);
  EXPECT_FLOAT_EQ(group->alpha, 1);

  Touch(0, TouchPhase::Ended, 640, 360);
  tw->Step(4);
  EXPECT_FALSE(button->IsPressed());
  EXPECT_EQ(spy->releases, 1);
  EXPECT_FALSE(spy->spaceHeld);
  EXPECT_FLOAT_EQ(group->alpha, 0.5f);
  EXPECT_TRUE(button->Toggle());  // only presses flip it
}

// Both handlers run before any Update, so the button is already up when first polled. The press
// and the release must each be remembered, and the key must still go down once and come up again.
TEST_F(TouchButtons, PressAndReleaseInOneFrameStillPulseBoth) {
  const PointerEventData e = At(640, 360);
  button->PressHandler(e);
  button->ReleaseHandler(e);
  tw->Step(3);
  EXPECT_FALSE(button->IsPressed());
  EXPECT_EQ(spy->presses, 1);
  EXPECT_EQ(spy->releases, 1);
  EXPECT_TRUE(button->Toggle());
  EXPECT_EQ(spy->spaceDowns, 1);
  EXPECT_FALSE(spy->spaceHeld);
}

TEST_F(TouchButtons, MoveInputIsTheFingerMovementOfOneFrame) {
  button->PressHandler(At(640, 360));
  tw->Step();
  // A new press has no earlier finger position to measure from.
  EXPECT_EQ(button->MoveInput(), Vector2::zero);  // first frame of a press
  button->DragHandler(At(652, 354));
  tw->Step();
  // From (640, 360) to (652, 354) is 12 right and 6 down.
  EXPECT_NEAR(button->MoveInput().x, 12, 1e-3f);
  EXPECT_NEAR(button->MoveInput().y, -6, 1e-3f);
  tw->Step();
  EXPECT_EQ(button->MoveInput(), Vector2::zero);  // held still
  button->ReleaseHandler(At(652, 354));
  // Zero straight after the release, before any frame has run.
  EXPECT_EQ(button->MoveInput(), Vector2::zero);
  tw->Step();
  EXPECT_EQ(button->MoveInput(), Vector2::zero);
}

TEST_F(TouchButtons, APausedFrameHasNoFingerSpeed) {
  button->PressHandler(At(640, 360));
  tw->Step();
  // A time scale of 0 makes the scaled frame time zero, so the 60 px drag has no finite speed per
  // second. The field must read zero instead.
  world().time().timeScale = 0;
  button->DragHandler(At(700, 360));
  tw->Step();
  const nlohmann::json v = FieldOf(button, "touchInput");
  EXPECT_EQ(v, nlohmann::json({0, 0}));
  EXPECT_EQ(button->MoveInput(), Vector2::zero);
}

TEST_F(TouchButtons, TheFirstLitHoldSwitchesTheObjectOnOnce) {
  // Prize starts inactive, so if the lookup by path finds nothing, it is searched for by name
  // among all objects.
  GameObject* prize = world().Find("Prize");
  if (!prize)
    for (GameObject* go : world().AllObjects())
      if (go->name == "Prize") prize = go;
  ASSERT_NE(prize, nullptr);

  button->Interactable = false;
  // 0.7 is neither the pressed value 1 nor the resting 0.5, so a write by the button would show.
  group->alpha = 0.7f;
  button->PressHandler(At(640, 360));
  tw->Step(2);
  EXPECT_FLOAT_EQ(group->alpha, 0.7f);  // held but not interactable: left as it was
  EXPECT_FALSE(prize->activeSelf());
  button->ReleaseHandler(At(640, 360));
  tw->Step();

  // The press made while not interactable must not have used up the one switch-on.
  button->Interactable = true;
  button->PressHandler(At(640, 360));
  tw->Step();
  EXPECT_TRUE(prize->activeSelf());
  button->ReleaseHandler(At(640, 360));
  tw->Step();
  // Switched off by hand: a later press must leave it off, since the button acts on it only once.
  prize->SetActive(false);
  button->PressHandler(At(640, 360));
  tw->Step(2);
  EXPECT_FALSE(prize->activeSelf());
}

TEST_F(TouchButtons, ADynamicButtonFollowsTheFingerAndJumpsHome) {
  auto* rect = dynamic_cast<RectTransform*>(Find("Canvas/Button")->transform());
  const Vector2 home = rect->anchoredPosition();

  button->PressHandler(At(640, 360));
  button->DragHandler(At(400, 200));
  tw->Step();
  EXPECT_EQ(rect->anchoredPosition(), home);  // not dynamic: never moves

  // No new drag follows, so the button has to go to the finger position it remembered from before
  // it became dynamic.
  button->Dynamic = true;
  tw->Step();
  EXPECT_NEAR(rect->position().x, 400, 1e-3f);
  EXPECT_NEAR(rect->position().y, 200, 1e-3f);
  button->ReleaseHandler(At(400, 200));
  tw->Step();
  EXPECT_EQ(rect->anchoredPosition(), home);
}

TEST_F(TouchButtons, SwitchingAButtonOffLetsGoOfEverything) {
  struct Case {
    const char* name;
    bool deactivate;
  };
  // Both cases share one button, so each round must end with it switched on again. The second
  // round's check that Space is held also proves that it recovered from the first.
  for (Case c : {Case{"disabled", false}, Case{"deactivated", true}}) {
    SCOPED_TRACE(c.name);
    button->PressHandler(At(640, 360));
    tw->Step();
    ASSERT_TRUE(spy->spaceHeld);
    button->PressHandler(At(640, 360));  // a second pulse still pending
    if (c.deactivate)
      Find("Canvas/Button")->SetActive(false);
    else
      button->SetEnabled(false);
    // Checked before any step: switching off clears the hold and the pending pulse at once. The
    // spy sees the key released only in the next Update.
    EXPECT_FALSE(button->IsPressed());
    EXPECT_FALSE(button->OnPress());
    EXPECT_FALSE(button->OnRelease());
    tw->Step();
    EXPECT_FALSE(spy->spaceHeld);
    // A press while off is ignored.
    button->PressHandler(At(640, 360));
    EXPECT_FALSE(button->IsPressed());
    if (c.deactivate) {
      for (GameObject* go : world().AllObjects())
        if (go->name == "Button") go->SetActive(true);
    } else {
      button->SetEnabled(true);
    }
    tw->Step();
  }
}

TEST_F(TouchButtons, TheSoundButtonClicksOnEveryPress) {
  auto* clicker = Find("Canvas/Clicker")->GetComponent<sound>();
  clicker->clickSound = Clip("click", 0.05f);
  int clicks = 0;
  for (int i = 0; i < 2; ++i) {
    // The Clicker's centre is 300 to the right of the screen's, at 640 + 300 = 940.
    Touch(0, TouchPhase::Began, 940, 360);
    Touch(0, TouchPhase::Ended, 940, 360);
  }
  // The list covers the whole world, so only sounds from this button's path are counted.
  for (const auto& s : world().Get<AudioSystem>()->sounds()) clicks += s.source == "Canvas/Clicker";
  EXPECT_EQ(clicks, 2);
}

}  // namespace
