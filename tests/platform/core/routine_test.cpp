/*
 * Checks when routines and delayed calls run within a frame and what stops them. A component
 * writes a short mark with the frame number at each step, and the tests step the world by a fixed
 * time and compare the marks or counts. Message sending, the time scale and the limit on long
 * frames are tested on the same fixture.
 */
#include <gtest/gtest.h>

#include "spy.h"

namespace {

// Records, per frame, where in the frame each routine step ran.
class Stepper : public Behaviour {
 public:
  std::vector<std::string> seen;
  void Update() override { seen.push_back("U" + std::to_string(time().frameCount)); }
  void LateUpdate() override { seen.push_back("L" + std::to_string(time().frameCount)); }
  Routine Waits() {
    seen.push_back("r0");
    co_await NextFrame();
    seen.push_back("r1@" + std::to_string(time().frameCount));
    co_await WaitForSeconds(0.1);
    seen.push_back("r2@" + std::to_string(time().frameCount));
    co_await WaitForEndOfFrame();
    seen.push_back("eof@" + std::to_string(time().frameCount));
    co_await WaitForFixedUpdate();
    seen.push_back("fixed@" + std::to_string(time().frameCount));
  }
  Routine Forever() {
    for (;;) {
      // Counts before waiting, so starting the routine already adds one, ahead of any frame.
      ++ticks;
      co_await NextFrame();
    }
  }
  int ticks = 0;
  void Ping() { ++pings; }
  int pings = 0;
};

void RegisterStepper(Registry& r) {
  if (!r.FirstRun(RegisterStepper)) return;
  // Names used with StartCoroutine, Invoke and messages are looked up among these operations, so a
  // method left out could not be reached by name.
  r.Class<Stepper, Behaviour>("Stepper").Op("Ping", &Stepper::Ping).Op("Forever", &Stepper::Forever);
}

class Routines : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterSpyClasses();
    RegisterStepper(Registry::Default());
    go = tw.Create("G");
    s = go->AddComponent<Stepper>();
  }
  TestWorld tw;
  GameObject* go = nullptr;
  Stepper* s = nullptr;
};

std::string Join(const std::vector<std::string>& v) {
  std::string out;
  for (auto& x : v) out += (out.empty() ? "" : " ") + x;
  return out;
}

TEST_F(Routines, ResumeAfterUpdateBeforeLateUpdate) {
  tw.dt = 0.05f;
  tw.Step();  // frame 0
  s->StartCoroutine(s->Waits());
  EXPECT_EQ(Join(s->seen), "U0 L0 r0");  // runs to its first wait at once
  s->seen.clear();
  tw.Step(4);  // frames 1..4
  // Wait a frame: resumes in frame 1 after Update; 0.1 s later (2 frames of
  // 0.05) in frame 3; end of frame the same frame; the fixed step next frame.
  EXPECT_EQ(Join(s->seen), "U1 r1@1 L1 U2 L2 U3 r2@3 L3 eof@3 fixed@4 U4 L4");
}

TEST_F(Routines, StopWithTheirObjectAndByName) {
  s->StartCoroutine(s->Forever());
  tw.Step(3);
  // One tick on starting plus one in each of three frames.
  EXPECT_EQ(s->ticks, 4);
  go->SetActive(false);
  // Turning the object on again does not bring the routine back; it has to be started anew.
  go->SetActive(true);
  tw.Step(3);
  EXPECT_EQ(s->ticks, 4);  // deactivation stopped it
  s->StartCoroutine("Forever");
  tw.Step(2);
  // 4 from before, one at the start and two frames make 7.
  EXPECT_EQ(s->ticks, 7);
  s->StopCoroutine("Forever");
  tw.Step(2);
  EXPECT_EQ(s->ticks, 7);
  EXPECT_EQ(tw->RunningRoutineCount(s), 0);
}

TEST_F(Routines, WaitUntilAndNestedRoutine) {
  bool open = false;
  std::vector<std::string> order;
  struct Local {
    static Routine Inner(std::vector<std::string>& o) {
      o.push_back("inner");
      co_await NextFrame();
      o.push_back("inner done");
    }
  };
  // The captures live in the lambda object, not in the coroutine, so it is kept in a variable that
  // outlives the routine.
  auto outer = [&](Stepper* self) -> Routine {
    co_await WaitUntil([&] { return open; });
    order.push_back("opened");
    // The inner routine runs to its first wait at once, and the outer one goes on only when the
    // inner has ended.
    co_await self->StartCoroutine(Local::Inner(order));
    order.push_back("outer done");
  };
  s->StartCoroutine(outer(s));
  tw.Step(3);
  EXPECT_TRUE(order.empty());
  open = true;
  tw.Step(3);
  EXPECT_EQ(Join(order), "opened inner inner done outer done");
}

TEST_F(Routines, InvokeAndInvokeRepeatingByName) {
  tw.dt = 0.1f;
  // With frames of 0.1 s, 0.25 s has not passed after two frames (0.2) but has after the third
  // (0.3), when both copies fire.
  s->Invoke("Ping", 0.25f);
  s->Invoke("Ping", 0.25f);  // several pending copies are allowed
  EXPECT_TRUE(s->IsInvoking("Ping"));
  tw.Step(2);
  EXPECT_EQ(s->pings, 0);
  tw.Step(1);
  EXPECT_EQ(s->pings, 2);
  EXPECT_FALSE(s->IsInvoking());
  s->InvokeRepeating("Ping", 0.1f, 0.2f);
  tw.Step(5);  // due at +0.1, +0.3, +0.5
  // The two earlier calls plus three repeats.
  EXPECT_EQ(s->pings, 5);
  s->CancelInvoke("Ping");
  tw.Step(5);
  EXPECT_EQ(s->pings, 5);
  // An unknown name is logged here, unlike an unknown message, which is silently ignored.
  s->Invoke("NoSuchOperation", 0);
  EXPECT_TRUE(tw.Logged("NoSuchOperation"));
}

TEST_F(Routines, SendAndBroadcastMessageNeedNoReceiver) {
  GameObject* child = tw.Create("Child", go->transform());
  Spy* spy = child->AddComponent<Spy>();
  go->SendMessage("Add", 3);  // nobody on G has Add: nothing happens
  EXPECT_EQ(spy->counter, 0);
  go->BroadcastMessage("Add", 3);
  EXPECT_EQ(spy->counter, 3);
  // 2.7 is cut to 2, so the counter goes from 3 to 5.
  child->SendMessage("Add", 2.7f);  // a float for an int operation converts
  EXPECT_EQ(spy->counter, 5);
  child->SendMessage("Unknown");
  EXPECT_FALSE(tw.Logged("Unknown"));
}

TEST_F(Routines, TimeScaleZeroStopsGameTimeNotRealTime) {
  tw->time().timeScale = 0;
  tw.Step(10);
  EXPECT_DOUBLE_EQ(tw->time().time, 0.0);
  // Ten frames at the default step of 1/60 s: real time moves on while game time stays at 0.
  EXPECT_NEAR(tw->time().realtimeSinceStartup, 10.0 / 60.0, 1e-6);
  EXPECT_NEAR(tw->time().fixedTime, 0.0, 1e-12);
}

TEST_F(Routines, DeltaIsClampedAndFixedDeltaReadInsideFixedUpdate) {
  struct Reader : Behaviour {
    float fixedSeen = 0, updateSeen = 0;
    void FixedUpdate() override { fixedSeen = time().deltaTime; }
    void Update() override { updateSeen = time().deltaTime; }
  };
  auto* r = go->AddComponent<Reader>();
  tw.dt = 1.0f;  // a hitch
  tw.Step();
  // A frame of 1 s is cut to a third of a second for Update, while FixedUpdate sees the fixed step
  // of 0.02 through the same deltaTime.
  EXPECT_FLOAT_EQ(r->updateSeen, 1.0f / 3.0f);
  EXPECT_FLOAT_EQ(r->fixedSeen, 0.02f);
}

}  // namespace
