/*
 * Drives the UI controls end to end: a JSON scene is loaded, pointer or touch input is injected at
 * screen pixels, and the resulting values, callbacks and layout are checked. Changes are seen by
 * two routes, listeners added inside a test and scene bindings that call a probe component, so
 * both the control and its wiring are covered. Most tests share one scene and its cached
 * components; the last builds a smaller scene to check the defaults for objects that give no rect.
 */
#include <gtest/gtest.h>

#include <variant>

#include "platform/input/input.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectables.h"
#include "platform/ui/virtual_joystick.h"
#include "ui_test.h"

namespace {

// Screen 1280x720, canvas at reference size: world units are pixels.
const char* kScene = R"({"objects": [
  {"id": 1, "name": "Canvas", "rect": {},
   "components": [{"component": "Canvas", "referenceResolution": [1280, 720]}]},
  {"id": 2, "name": "Counter", "components": [{"component": "UiProbeCounter"}]},
  {"id": 3, "name": "Button", "parent": 1, "rect": {"anchoredPosition": [-400, 200], "sizeDelta": [160, 40]},
   "components": [{"component": "Image"},
                  {"component": "Button", "onClick": [{"target": 2, "component": "UiProbeCounter", "method": "Increment"}]}]},
  {"id": 4, "name": "Slider", "parent": 1, "rect": {"anchoredPosition": [0, 200], "sizeDelta": [200, 20]},
   "components": [{"component": "Image"},
                  {"component": "Slider", "minValue": 0, "maxValue": 10, "value": 40,
                   "onValueChanged": [{"target": 2, "component": "UiProbeCounter", "method": "SetValue"}]}]},
  {"id": 5, "name": "Dropdown", "parent": 1, "rect": {"anchoredPosition": [400, 200], "sizeDelta": [160, 30]},
   "components": [{"component": "Image"}, {"component": "Dropdown", "options": ["Low", {"text": "Medium"}, "High"],
                   "value": 1, "captionText": {"ref": 6}}]},
  {"id": 6, "name": "Caption", "parent": 5, "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
   "components": [{"component": "Text", "raycastTarget": false}]},
  {"id": 7, "name": "Stick", "parent": 1, "rect": {"anchoredPosition": [-400, -200], "sizeDelta": [200, 200]},
   "components": [{"component": "Image"}, {"component": "VirtualJoystick", "deadZone": 0.1}]},
  {"id": 8, "name": "Knob", "parent": 7, "rect": {"sizeDelta": [60, 60]}, "components": [{"component": "Image"}]}
]})";

// Scene positions count from the canvas centre, (640, 360), with y upward, so the Button at (-400,
// 200) is clicked at (240, 560). Moving or resizing a rect in the scene means recomputing the
// literal coordinates in the tests.
class Controls : public UiTest {
 protected:
  // The base SetUp must come first because `tw` is used right after it. A failed ASSERT here makes
  // GoogleTest skip the test body, so the tests need not check the load again.
  void SetUp() override {
    UiTest::SetUp();
    ASSERT_TRUE(tw->LoadSceneJson(kScene));
    // Checked before the first Step, so only warnings logged up to the end of loading count.
    ASSERT_EQ(tw->LogCount("[warning]"), 0);
    tw->Step();
    // Lookups go by object names joined with slashes, so renaming or reparenting an object in the
    // scene breaks these paths.
    counter = Find("Counter")->GetComponent<UiProbeCounter>();
    slider = Find("Canvas/Slider")->GetComponent<Slider>();
    dropdown = Find("Canvas/Dropdown")->GetComponent<Dropdown>();
  }
  // Borrowed from the loaded scene and not deleted here; null until SetUp has run.
  UiProbeCounter* counter = nullptr;
  Slider* slider = nullptr;
  Dropdown* dropdown = nullptr;
};

TEST_F(Controls, ButtonRunsItsBoundOperationOnClickOnlyWhileInteractable) {
  Click(240, 560);
  EXPECT_EQ(counter->count, 1);
  // The group sits on the Canvas, an ancestor, and must stop the click while the button's own flag
  // is untouched.
  auto* group = Find("Canvas")->AddComponent<CanvasGroup>();
  group->interactable = false;
  Click(240, 560);
  EXPECT_EQ(counter->count, 1);
  // The group is switched back on first, so that only the button's own flag can stop the third
  // click.
  group->interactable = true;
  Find("Canvas/Button")->GetComponent<Button>()->SetInteractable(false);
  Click(240, 560);
  EXPECT_EQ(counter->count, 1);
}

TEST_F(Controls, SliderClampsAndNotifiesOnlyWhenTheValueChanges) {
  EXPECT_EQ(slider->value(), 10);  // the scene's 40, clamped, without a notification
  EXPECT_EQ(counter->lastValue, 0);
  std::vector<float> seen;
  // std::get throws if the argument holds another type, so this also pins the slider to sending a
  // float, even with whole numbers on.
  slider->onValueChanged.AddListener([&](const Arg& a) { seen.push_back(std::get<float>(a)); });
  // The value is already 10, and 12 clamps to 10, so neither call notifies. Then 4.5 notifies
  // once, its repeat does not, and -3 clamps to 0 and notifies.
  slider->SetValue(10);
  slider->SetValue(12);
  slider->SetValue(4.5f);
  slider->SetValue(4.5f);
  slider->SetValue(-3);
  slider->SetWholeNumbers(true);  // 0 stays 0: nothing to say
  // Rounded to 3 before it is stored and sent, because whole numbers are now on.
  slider->SetValue(2.6f);
  slider->SetValueWithoutNotify(7);
  EXPECT_EQ(seen, (std::vector<float>{4.5f, 0, 3}));
  EXPECT_EQ(slider->value(), 7);
  EXPECT_EQ(counter->lastValue, 3);  // the scene binding got the value as its argument
}

TEST_F(Controls, SliderJumpsToThePressAndFollowsTheDrag) {
  // Track 540..740 at y 550..570.
  Mouse(590, 560, 0, true);
  // (590 - 540) / 200 is a quarter of the track, which is 2.5 on the 0..10 range.
  EXPECT_NEAR(slider->value(), 2.5f, 1e-4f);
  // No button is given, so the press from the first call is still held and this move continues the
  // drag.
  Mouse(690, 560);
  Mouse(900, 560);  // beyond the end: clamped
  EXPECT_EQ(slider->value(), 10);
  Mouse(900, 560, 0, false);
  EXPECT_EQ(counter->lastValue, 10);
}

TEST_F(Controls, DropdownClampsNotifiesOnChangeAndShowsItsCaption) {
  Text* caption = Find("Canvas/Dropdown/Caption")->GetComponent<Text>();
  EXPECT_EQ(dropdown->value(), 1);
  EXPECT_EQ(caption->text, "Medium");
  std::vector<int> seen;
  dropdown->onValueChanged.AddListener([&](const Arg& a) { seen.push_back(std::get<int>(a)); });
  // Three options give indices 0..2. Setting 1 changes nothing, 9 clamps to 2, -4 clamps to 0, and
  // the second -4 is no change, which leaves {2, 0}.
  dropdown->SetValue(1);
  dropdown->SetValue(9);
  dropdown->SetValue(-4);
  dropdown->SetValue(-4);
  EXPECT_EQ(seen, (std::vector<int>{2, 0}));
  EXPECT_EQ(caption->text, "Low");
  // Clearing resets the value and the caption but adds nothing to `seen`, as the final comparison
  // shows.
  dropdown->ClearOptions();
  EXPECT_EQ(dropdown->value(), 0);
  EXPECT_EQ(caption->text, "");
  dropdown->SetValue(3);  // nothing to choose from
  dropdown->AddOptions(std::vector<std::string>{"640x480 60Hz", "1280x720 60Hz"});
  // Two options now exist, so 5 clamps to 1. That is the one notification after the clear; the
  // call on the empty list gave none.
  dropdown->SetValue(5);
  EXPECT_EQ(caption->text, "1280x720 60Hz");
  EXPECT_EQ(seen, (std::vector<int>{2, 0, 1}));
}

TEST_F(Controls, DropdownListPicksTheTappedRow) {
  // The dropdown spans 1000..1160 x 545..575; rows of 30 hang below it.
  Click(1080, 560);
  ASSERT_TRUE(dropdown->expanded());
  // The first row covers y 545 down to 515 and the second 515 to 485, so y 500 is the middle of
  // the second row, index 1.
  Click(1080, 545 - 45);  // second row
  EXPECT_FALSE(dropdown->expanded());
  EXPECT_EQ(dropdown->value(), 2 - 1 + 0);
  Click(1080, 560);
  Click(100, 100);  // elsewhere: closes, keeps the value
  EXPECT_FALSE(dropdown->expanded());
  EXPECT_EQ(dropdown->value(), 1);
}

TEST_F(Controls, VirtualJoystickReadsTheFingerWithinTheUnitCircle) {
  auto* stick = Find("Canvas/Stick")->GetComponent<VirtualJoystick>();
  auto* knob = dynamic_cast<RectTransform*>(Find("Canvas/Stick/Knob")->transform());
  // Stick centre (240, 160), half size 100.
  tw->input().QueueTouch(2, TouchPhase::Began, Vector2(290, 160));
  tw->Step();
  // 50 pixels right of the centre over a half size of 100 gives 0.5. The 0.1 dead zone only cuts
  // off small offsets; it does not rescale the rest.
  EXPECT_NEAR(stick->Horizontal(), 0.5f, 1e-5f);
  EXPECT_NEAR(stick->Vertical(), 0, 1e-5f);
  // The offset (400, 400) is shortened to length 1, about (0.707, 0.707), which puts the knob near
  // x 70.7. The point lies over the Slider, yet the stick keeps the finger it was pressed with.
  tw->input().QueueTouch(2, TouchPhase::Moved, Vector2(640, 560));  // far outside, up and right
  tw->Step();
  EXPECT_NEAR(stick->Direction().Magnitude(), 1, 1e-5f);
  EXPECT_NEAR(stick->Horizontal(), stick->Vertical(), 1e-5f);
  EXPECT_NEAR(knob->anchoredPosition().x, 100 * stick->Horizontal(), 1e-3f);
  // The offset (5, 2) has a length of about 0.054, below the 0.1 dead zone.
  tw->input().QueueTouch(2, TouchPhase::Moved, Vector2(245, 162));  // inside the dead zone
  tw->Step();
  EXPECT_EQ(stick->Horizontal(), 0);
  tw->input().QueueTouch(2, TouchPhase::Ended);
  tw->Step();
  EXPECT_EQ(stick->Direction(), Vector2());
  EXPECT_EQ(knob->anchoredPosition(), Vector2());
}

TEST_F(Controls, StretchedChildrenFollowTheirParentAndKeepTheirAnchoredPosition) {
  auto* dd = dynamic_cast<RectTransform*>(Find("Canvas/Dropdown")->transform());
  auto* cap = dynamic_cast<RectTransform*>(Find("Canvas/Dropdown/Caption")->transform());
  // The caption's anchors span its whole parent and its sizeDelta is zero, so its size equals the
  // dropdown's. The new size is read below without a Step in between.
  EXPECT_EQ(cap->rect().size(), Vector2(160, 30));
  dd->SetSizeDelta(Vector2(300, 50));
  EXPECT_EQ(cap->rect().size(), Vector2(300, 50));
  Vector3 c[4];
  cap->GetWorldCorners(c);
  // The centre stays at (1040, 560), so half of 300x50 either way gives the lower left corner here
  // and the upper right corner in c[2].
  EXPECT_EQ(Vector2(c[0].x, c[0].y), Vector2(890, 535));
  EXPECT_EQ(Vector2(c[2].x, c[2].y), Vector2(1190, 585));
  // Moving through the Transform API moves the anchored position with it.
  dd->SetPosition(Vector3(100, 100, 0));
  // Anchored positions count from the canvas centre: 100 - 640 = -540 and 100 - 360 = -260.
  EXPECT_EQ(dd->anchoredPosition(), Vector2(-540, -260));
  Vector2 local;
  ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(dd, Vector2(110, 95), nullptr, local));
  EXPECT_EQ(local, Vector2(10, -5));
}

TEST_F(Controls, CanvasScalesToTheScreenFromItsReferenceResolution) {
  auto* canvas = Find("Canvas")->GetComponent<Canvas>();
  canvas->referenceResolution = Vector2(640, 480);
  tw->Step();
  // 1280 / 640 is 2 while 720 / 480 is 1.5, so the two axes disagree and the result shows which
  // one decides. The root then measures 1280 / 2 by 720 / 2.
  EXPECT_FLOAT_EQ(canvas->scaleFactor(), 2);  // matched by width
  auto* root = dynamic_cast<RectTransform*>(canvas->transform());
  EXPECT_EQ(root->rect().size(), Vector2(640, 360));
  // The button (anchored 200 reference px above centre) now sits 400 px up.
  Vector3 c[4];
  dynamic_cast<RectTransform*>(Find("Canvas/Button")->transform())->GetWorldCorners(c);
  EXPECT_EQ(Vector2((c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2), Vector2(640 - 800, 360 + 400));
}

}  // namespace

// Interface objects written without "rect" still get a RectTransform, so the
// canvas fits the screen and a press lands on the button beneath it.
class UiWithoutRect : public UiTest {};

TEST_F(UiWithoutRect, ButtonsClickAndACanvasWithoutRaycasterWarnsOnce) {
  const char* scene = R"({"objects": [
    {"id": 1, "name": "Canvas", "components": [{"component": "Canvas", "referenceResolution": [1280, 720]}]},
    {"id": 2, "name": "Counter", "components": [{"component": "UiProbeCounter"}]},
    {"id": 3, "name": "Button", "parent": 1,
     "components": [{"component": "Image"},
                    {"component": "Button", "onClick": [{"target": 2, "component": "UiProbeCounter", "method": "Increment"}]}]}
  ]})";
  ASSERT_TRUE(tw->LoadSceneJson(scene));
  tw->Step();
  EXPECT_NE(dynamic_cast<RectTransform*>(Find("Canvas")->transform()), nullptr);
  EXPECT_NE(dynamic_cast<RectTransform*>(Find("Canvas/Button")->transform()), nullptr);
  EXPECT_EQ(dynamic_cast<RectTransform*>(Find("Counter")->transform()), nullptr);
  // The button is 100x100 around the centre of the screen.
  Click(640, 360);
  // 40 right and 30 up from the centre, still within the half size of 50; the next click is 120
  // away and misses.
  Click(680, 390);
  Click(760, 360);  // beside it
  EXPECT_EQ(Find("Counter")->GetComponent<UiProbeCounter>()->count, 2);
  // Three clicks give one warning, and the first two reached the button although the canvas has no
  // raycaster.
  EXPECT_EQ(tw->LogCount("has no GraphicRaycaster"), 1);

  Find("Canvas")->AddComponent<GraphicRaycaster>();
  // Re-arms the warning, so the unchanged count below is due to the added raycaster and not to the
  // flag left over from before.
  Find("Canvas")->GetComponent<Canvas>()->warnedNoRaycaster = false;
  Click(640, 360);
  EXPECT_EQ(tw->LogCount("has no GraphicRaycaster"), 1);
}
