/*
 * Checks which objects receive pointer events, and in what order, for mouse and touch gestures.
 * Spy components on two panels append "Object:Event" entries to one shared log, and each test
 * compares the joined log with an expected string, so a missing, extra or reordered event fails.
 * The log must be cleared just before the gesture under test, since moving the pointer into place
 * can add entries of its own.
 */
#include <gtest/gtest.h>

#include "platform/input/input.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "ui_test.h"

namespace {

// Spies are created through AddComponent<PointerSpy>(), which passes them no log, so they reach
// the running test's log through this pointer. While it is null, events are dropped.
CallLog* gLog = nullptr;

// Records every pointer event it receives as "Object:Event".
class PointerSpy : public Behaviour,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerClickHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
 public:
  // The event data is ignored by the callers, so the log shows who got an event and when, but not
  // where.
  void Add(const char* what) {
    if (gLog) gLog->Add(gameObject()->name + ":" + what);
  }
  void OnPointerEnter(const PointerEventData&) override { Add("Enter"); }
  void OnPointerExit(const PointerEventData&) override { Add("Exit"); }
  void OnPointerDown(const PointerEventData&) override { Add("Down"); }
  void OnPointerUp(const PointerEventData&) override { Add("Up"); }
  void OnPointerClick(const PointerEventData&) override { Add("Click"); }
  void OnBeginDrag(const PointerEventData&) override { Add("BeginDrag"); }
  void OnDrag(const PointerEventData&) override { Add("Drag"); }
  void OnEndDrag(const PointerEventData&) override { Add("EndDrag"); }
};

// Panel (440..840 x 160..560) holds Child (490..590 x 310..410), which has
// no handler of its own; Other (990..1090 x 310..410) sits to the right.
const char* kScene = R"({"objects": [
  {"id": 1, "name": "Canvas", "rect": {},
   "components": [{"component": "Canvas", "referenceResolution": [1280, 720]}]},
  {"id": 2, "name": "Panel", "parent": 1, "rect": {"sizeDelta": [400, 400]},
   "components": [{"component": "Image"}]},
  {"id": 3, "name": "Child", "parent": 2, "rect": {"anchoredPosition": [-100, 0], "sizeDelta": [100, 100]},
   "components": [{"component": "Image"}]},
  {"id": 4, "name": "Other", "parent": 1, "rect": {"anchoredPosition": [400, 0], "sizeDelta": [100, 100]},
   "components": [{"component": "Image"}]}
]})";

class PointerEvents : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    ASSERT_TRUE(tw->LoadSceneJson(kScene));
    Find("Canvas/Panel")->AddComponent<PointerSpy>();
    Find("Canvas/Other")->AddComponent<PointerSpy>();
    // Set before the first mouse move, so that each event from then on is recorded.
    gLog = &log;
    Mouse(5, 5);  // start outside everything
  }
  // `log` dies with the fixture, so the pointer is cleared to keep a spy that outlives it from
  // writing to a destroyed object.
  void TearDown() override { gLog = nullptr; }
  CallLog log;
};

// One mouse call of a gesture. The defaults let a plain move be written as {700, 360}.
struct Step {
  float x, y;
  int button = -1;  // -1: move only
  bool down = false;
};

struct Case {
  const char* name;
  std::vector<Step> steps;
  const char* expected;
};

TEST_F(PointerEvents, EachObjectReceivesTheEventsOfItsGesture) {
  // In the drag case the 60 pixel move to x 700 gives BeginDrag and Drag together. Over Other,
  // Panel still gets Drag, Up and EndDrag, while Other sees only Enter, and no Click follows. The
  // move by (5, 2) stays a click. In every case Up comes before Click, Exit or EndDrag.
  const Case cases[] = {
      {"press and release inside",
       {{640, 360, 0, true}, {640, 360, 0, false}},
       "Panel:Enter Panel:Down Panel:Up Panel:Click"},
      {"a press on a handlerless child goes to its parent",
       {{540, 360, 0, true}, {540, 360, 0, false}},
       "Panel:Enter Panel:Down Panel:Up Panel:Click"},
      {"release outside: up goes to the pressed object, no click",
       {{640, 360, 0, true}, {200, 360, 0, false}},
       "Panel:Enter Panel:Down Panel:Up Panel:Exit"},
      {"drag captured by the pressed object while over another",
       {{640, 360, 0, true}, {700, 360}, {1040, 360}, {1040, 360, 0, false}},
       "Panel:Enter Panel:Down Panel:BeginDrag Panel:Drag Panel:Exit Other:Enter Panel:Drag Panel:Up Panel:EndDrag"},
      {"a small move is not a drag",
       {{640, 360, 0, true}, {645, 362}, {645, 362, 0, false}},
       "Panel:Enter Panel:Down Panel:Up Panel:Click"},
      {"press outside, release inside", {{200, 360, 0, true}, {640, 360, 0, false}}, "Panel:Enter"},
      {"the right button clicks too; hover is reported once",
       {{1040, 360, 1, true}, {1040, 360, 1, false}},
       "Other:Enter Other:Down Other:Up Other:Click"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cases share one scene, so the pointer is first taken off all objects and the Exit this may
    // cause is cleared away. Swapping these two lines would leak that Exit into the next case.
    Mouse(5, 5);
    log.Clear();
    for (const Step& s : c.steps) Mouse(s.x, s.y, s.button, s.down);
    // Leaving again only adds exits; compare what the gesture produced.
    EXPECT_EQ(log.Joined(), c.expected);
  }
}

TEST_F(PointerEvents, EachFingerIsItsOwnPointerAndLeavesWhenLifted) {
  log.Clear();
  tw->input().QueueTouch(0, TouchPhase::Began, Vector2(640, 360));
  // Both fingers land in the same step, and their events are expected in the order they were
  // queued.
  tw->input().QueueTouch(1, TouchPhase::Began, Vector2(1040, 360));
  tw->Step();
  // Lifting finger 1 must end only its own gesture: Panel gets nothing until finger 0 is lifted.
  // Unlike a mouse release, a lift is also followed by Exit, as that pointer is gone.
  tw->input().QueueTouch(1, TouchPhase::Ended);
  tw->Step();
  tw->input().QueueTouch(0, TouchPhase::Ended);
  tw->Step();
  EXPECT_EQ(
      log.Joined(),
      "Panel:Enter Panel:Down Other:Enter Other:Down Other:Up Other:Click Other:Exit Panel:Up Panel:Click Panel:Exit");
}

TEST_F(PointerEvents, GroupsThatDoNotBlockRaycastsLetThePointerThrough) {
  GameObject* other = Find("Canvas/Other");
  auto* group = Find("Canvas/Panel")->AddComponent<CanvasGroup>();
  group->blocksRaycasts = false;
  log.Clear();
  Click(640, 360);
  EXPECT_EQ(log.Joined(), "");
  group->blocksRaycasts = true;
  // Panel blocks again here, so the second click tests only that an inactive object gets no
  // events. The log is not cleared in between, so the last check covers both clicks.
  other->SetActive(false);
  Click(1040, 360);
  EXPECT_EQ(log.Joined(), "");
}

}  // namespace
