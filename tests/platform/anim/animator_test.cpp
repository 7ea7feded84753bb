/*
 * Drives animators, clip players and tweens frame by frame in a test world and checks the states,
 * poses, callbacks and log lines that result. The Anim fixture registers the helper classes before
 * its world exists, then builds a "Door" object whose controller comes from a fixture file.
 * RecordingState and Pinged turn callbacks into data: one appends to the world's shared call log,
 * the other keeps what it heard and when. Most expectations count frames at 60 a second, so the
 * number of steps before a check is part of the check.
 */
#include "platform/anim/animator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/anim/anim_classes.h"
#include "platform/anim/animation.h"
#include "platform/anim/tween.h"
#include "platform/core/transform.h"
#include "platform/reflect/registration.h"
#include "platform/testing/test_world.h"

namespace {

// Writes "label.Enter", "label.Update", "label.Exit" into the world's call log.
class RecordingState : public StateMachineBehaviour {
 public:
  std::string label;
  // Lives on the instance and is not a registered field, so a second entry logging "Enter2" proves
  // that the instance was kept and not made anew.
  int enters = 0;
  void OnStateEnter(Animator* a, const AnimatorStateInfo&, int) override {
    ++enters;
    a->world().Shared<CallLog>().Add(label + ".Enter" + std::to_string(enters));
  }
  void OnStateUpdate(Animator* a, const AnimatorStateInfo&, int) override {
    a->world().Shared<CallLog>().Add(label + ".Update");
  }
  void OnStateExit(Animator* a, const AnimatorStateInfo&, int) override {
    a->world().Shared<CallLog>().Add(label + ".Exit");
  }
};

// Receives clip events.
class Pinged : public Behaviour {
 public:
  // Each clip event's argument, with the world time at which it arrived.
  std::vector<std::pair<std::string, double>> heard;
  void Ping(const std::string& arg) { heard.push_back({arg, world().time().time}); }
};

// Every fixture calls this on the one default registry. The FirstRun guard, keyed by this
// function, keeps the two helper classes from being registered a second time.
void RegisterTestClasses(Registry& r) {
  RegisterAnimClasses(r);
  if (!r.FirstRun(RegisterTestClasses)) return;
  r.Class<RecordingState, StateMachineBehaviour>("RecordingState").Field("label", &RecordingState::label);
  // The operation name is what lets a clip event reach Ping by text.
  r.Class<Pinged, Behaviour>("Pinged").Op("Ping", &Pinged::Ping);
}

void Register() { RegisterTestClasses(Registry::Default()); }

class Anim : public ::testing::Test {
 protected:
  // The comma runs Register before the world is constructed, so the classes are known by the time
  // the world loads anything that names them.
  Anim() : tw((Register(), TestWorld(GAME_FIXTURES_DIR))) {}
  // The "Lid" child and the Pinged component are there for the clips, which switch the lid off and
  // send events. A failed load is reported but does not stop the caller, because a function that
  // returns a value cannot use ASSERT.
  Animator* MakeAnimator(const std::string& controller) {
    GameObject* go = tw.Create("Door");
    tw.Create("Lid", go->transform());
    go->AddComponent<Pinged>();
    auto* a = go->AddComponent<Animator>();
    a->runtimeAnimatorController = tw->assets().Load<AnimatorController>(controller);
    EXPECT_TRUE(a->runtimeAnimatorController);
    return a;
  }
  // Name of the current state on layer 0, or an empty string when the animator has no controller.
  std::string State(Animator* a) { return a->GetCurrentAnimatorStateInfo(0).name; }
  TestWorld tw;
};

TEST(ClipCurves, SamplingHoldsTheEndKeysForAnyTime) {
  ClipCurve c;
  c.property = CurveProperty::ComponentFloat;
  // Values between keys are linear: at 0.5 the curve is halfway from 1 to 3, giving 2. Times
  // outside the keys take the nearest end, and NaN takes the first key.
  c.keys = {{0, {1}}, {1, {3}}, {2, {5}}};
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float time, value;
  };
  for (Case k : {Case{-1, 1}, Case{0.5f, 2}, Case{1.5f, 4}, Case{2, 5}, Case{7, 5}, Case{inf, 5}, Case{-inf, 1},
                 Case{std::nanf(""), 1}}) {
    // Filled with a value no case expects, so an Evaluate that writes nothing fails the check.
    float out[3] = {-9, -9, -9};
    c.Evaluate(k.time, out);
    EXPECT_FLOAT_EQ(out[0], k.value) << k.time;
  }
  // A constant curve holds the last key reached: 1.99 still reads 3 from the key at 1, not nearly
  // 5.
  c.constant = true;
  float out[3] = {};
  c.Evaluate(1.99f, out);
  EXPECT_FLOAT_EQ(out[0], 3);
}

TEST_F(Anim, ControllerFollowsItsParameters) {
  Animator* a = MakeAnimator("anim/machine.controller.json");
  tw.Step();
  EXPECT_EQ(State(a), "Idle");
  EXPECT_TRUE(tw.Logged("names a state that does not exist"));

  struct Step {
    std::function<void()> act;
    int frames;
    const char* expect;
  };
  // The rows share one animator, so each starts from the state the row before left, and their
  // order matters. For "Hit", 1 + 30 frames is about half a second, still inside the 1 s state; 35
  // more make 66 frames, or 1.1 s, past its exit time.
  const Step steps[] = {
      {[&] { a->SetBool("Open", true); }, 1, "Open"},
      {[] {}, 30, "Open"},  // a bool holds its state
      {[&] { a->SetBool("Open", false); }, 1, "Idle"},
      {[&] { a->SetTrigger("Hit"); }, 1, "Hit"},  // from any state
      {[] {}, 30, "Hit"},                         // the trigger was used up: no re-entry
      {[] {}, 35, "Idle"},                        // exit time 1 of a 1 s state
      {[&] { a->SetInteger("Mode", 2); }, 2, "Idle"},
      {[&] { a->SetInteger("Mode", 3); }, 1, "Done"},
      {[&] { a->SetFloat("Speed", 0.5f); }, 2, "Done"},  // not greater
      {[&] { a->SetFloat("Speed", 0.6f); }, 1, "Idle"},
  };
  int i = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(i++);
    s.act();
    tw.Step(s.frames);
    EXPECT_EQ(State(a), s.expect);
  }
  // A trigger is reset by the transition that uses it, while an integer keeps its value.
  EXPECT_FALSE(a->GetBool("Hit"));
  EXPECT_EQ(a->GetInteger("Mode"), 3);
}

TEST_F(Anim, UnknownOrMistypedParametersAreIgnoredSilently) {
  Animator* a = MakeAnimator("anim/machine.controller.json");
  // Drops anything logged while loading, so the empty log below speaks for the setters alone.
  tw.log().Clear();
  a->SetBool("", true);
  a->SetBool("NoSuch", true);
  a->SetTrigger("Open");      // a bool, not a trigger: still sets it like a bool
  a->SetFloat("Open", 1);     // wrong type: ignored
  a->SetInteger("Speed", 4);  // wrong type: ignored
  EXPECT_FALSE(a->GetBool("NoSuch"));
  EXPECT_EQ(a->GetFloat("Speed"), 0);
  EXPECT_FALSE(a->HasParameter("NoSuch"));
  EXPECT_TRUE(tw->log().lines().empty());
  tw.Step(2);
  EXPECT_EQ(State(a), "Open");
}

TEST_F(Anim, CrossFadeUpdatesBothStatesAndExitsLast) {
  Animator* a = MakeAnimator("anim/fade.controller.json");
  CallLog& calls = tw->Shared<CallLog>();
  tw.Step(2);
  // The frame that enters a state does not update it; the first Update comes one frame later.
  EXPECT_EQ(calls.Joined(), "A.Enter1 A.Update");
  calls.Clear();
  a->SetTrigger("Go");
  tw.Step(5);  // 0.05 s fade at 60 frames a second: three frames
  // By frame: A updates and B is entered; both update, twice; B updates and A exits; B updates
  // alone.
  EXPECT_EQ(calls.Joined(), "A.Update B.Enter1 A.Update B.Update A.Update B.Update B.Update A.Exit B.Update");
  EXPECT_EQ(State(a), "B");

  // Back and forth again: the same instances, keeping their counts.
  calls.Clear();
  a->SetTrigger("Back");
  tw.Step(2);
  a->SetTrigger("Go");
  tw.Step(1);
  // Going back has no fade, so B exits before A is entered, within one frame.
  EXPECT_EQ(calls.Joined(), "B.Update B.Exit A.Enter2 A.Update A.Update B.Enter2");
  // One instance for each of the two states, although both were entered twice.
  EXPECT_EQ(a->GetBehaviours<RecordingState>().size(), 2u);
}

TEST_F(Anim, ClipEventsCallTheirOperationAtTheirTime) {
  Animator* a = MakeAnimator("anim/machine.controller.json");
  auto* pinged = a->GetComponent<Pinged>();
  tw.Step();
  a->SetBool("Open", true);
  tw.Step();  // enters Open
  double entered = tw->time().time;
  tw.StepSeconds(1.2);
  ASSERT_EQ(pinged->heard.size(), 1u);
  EXPECT_EQ(pinged->heard[0].first, "half");
  // The event can only fire on a frame, so the tolerance is a frame and a half.
  EXPECT_NEAR(pinged->heard[0].second - entered, 0.5, 1.5 / 60);
  // The pose followed the clip: risen to the top, the lid switched off at 0.5 s.
  EXPECT_NEAR(a->transform()->localPosition().y, 2, 1e-4f);
  EXPECT_FALSE(a->transform()->Find("Lid")->gameObject()->activeSelf());
}

TEST_F(Anim, DisabledAnimatorFreezesAndPlayRestarts) {
  Animator* a = MakeAnimator("anim/machine.controller.json");
  tw.Step();
  a->Play("Done");  // a state nothing leaves on its own
  tw.Step(31);
  float nt = a->GetCurrentAnimatorStateInfo(0).normalizedTime;
  EXPECT_NEAR(nt, 0.5f, 0.02f);
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Base Layer.Done"));
  a->SetEnabled(false);
  tw.Step(20);
  // Compared exactly, since a disabled animator must not advance at all.
  EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, nt);
  a->SetEnabled(true);
  a->Play("Done");  // the same state again: from the start
  tw.Step(2);
  // Two frames of a 1 s state are about 0.033; carrying on from the frozen time would read over
  // 0.5.
  EXPECT_LT(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.05f);
  a->Play("Missing");
  EXPECT_TRUE(tw.Logged("state \"Missing\" could not be found"));
}

TEST_F(Anim, ClipPlayerDoesNotRewindAPlayingClip) {
  GameObject* go = tw.Create("Door");
  tw.Create("Lid", go->transform());
  go->AddComponent<Pinged>();
  auto* anim = go->AddComponent<Animation>();
  anim->clips = {tw->assets().Load<AnimationClip>("anim/rise.anim.json"),
                 tw->assets().Load<AnimationClip>("anim/idle.anim.json")};
  anim->playAutomatically = false;
  tw.Step();
  EXPECT_FALSE(anim->isPlaying());
  ASSERT_TRUE(anim->Play("rise"));
  tw.Step(30);
  float t = anim->time();
  anim->Play("rise");  // already playing: keeps going
  tw.Step();
  // A rewind would leave the time near one frame, well below the 30 frames already played.
  EXPECT_GT(anim->time(), t);
  EXPECT_TRUE(anim->IsPlaying("rise"));
  EXPECT_FALSE(anim->IsPlaying("idle"));
  tw.StepSeconds(1);
  EXPECT_FALSE(anim->isPlaying());  // a clip that does not loop ends
  EXPECT_NEAR(go->transform()->localPosition().y, 2, 1e-4f);
  anim->Play("idle");
  tw.StepSeconds(2.5);
  EXPECT_TRUE(anim->IsPlaying("idle"));
  EXPECT_FALSE(anim->Play("nope"));
}

TEST_F(Anim, BrokenAssetsAreLoggedAndLeaveTheAnimatorIdle) {
  Animator* a = MakeAnimator("anim/machine.controller.json");
  EXPECT_EQ(tw->assets().Load<AnimatorController>("anim/missing.controller.json"), nullptr);
  // A path that climbs out of the asset folder yields null, just like a missing file.
  EXPECT_EQ(tw->assets().Load<AnimatorController>("../escape.controller.json"), nullptr);
  a->runtimeAnimatorController = nullptr;
  tw.Step(3);
  a->SetBool("Open", true);
  EXPECT_EQ(State(a), "");
}

TEST_F(Anim, OnlyRegisteredStateBehavioursAreMadeFromControllersAndNeverAsComponents) {
  Animator* a = MakeAnimator("anim/strays.controller.json");
  tw.Step();
  EXPECT_EQ(State(a), "A");
  ASSERT_EQ(a->GetBehaviours<RecordingState>().size(), 1u);
  EXPECT_EQ(a->GetBehaviours<RecordingState>()[0]->label, "A");
  EXPECT_TRUE(tw.Logged("\"Pinged\" is not a registered state machine behaviour"));
  EXPECT_TRUE(tw.Logged("\"Nope\" is not a registered state machine behaviour"));
  // The unknown field is reported but does not stop the label beside it from being set.
  EXPECT_TRUE(tw.Logged("RecordingState has no field \"colour\""));

  // The load still succeeds: the unusable component is left out and its object is created.
  EXPECT_TRUE(
      tw.LoadSceneJson(R"({"objects": [{"id": 1, "name": "S", "components": [{"component": "RecordingState"}]}]})"));
  EXPECT_TRUE(tw.Logged("unknown component type \"RecordingState\""));
  EXPECT_EQ(tw->Find("S")->components().size(), 1u);  // the transform only
}

TEST_F(Anim, TweensEaseToTheirEndOnTheirClock) {
  GameObject* go = tw.Create("Panel");
  int done = 0;
  TweenOptions unscaled;
  unscaled.unscaledTime = true;
  unscaled.ease = Ease::Linear;
  unscaled.onComplete = [&] { ++done; };
  Tween::Move(tw.world(), go->transform(), Vector3(10, 0, 0), 0.5f, unscaled);
  float value = 0;
  // Default options put this tween on the scaled clock, in contrast to the move above.
  Tween::Value(tw.world(), go, 0, 1, 0.5f, [&](float v) { value = v; });
  tw->time().timeScale = 0;
  tw.Step(15);
  // 15 frames are 0.25 s, half of the 0.5 s move. One frame covers about 0.33, so the tolerance
  // allows for one frame more or less.
  EXPECT_NEAR(go->transform()->position().x, 5, 0.4f);
  EXPECT_EQ(value, 0);  // the scaled clock is stopped
  tw.Step(30);
  EXPECT_EQ(go->transform()->position().x, 10);
  EXPECT_EQ(done, 1);
  tw.world().Destroy(go);
  tw.Step(2);
  // The value tween never finished, as its clock stood still; destroying its object is what ends
  // it.
  EXPECT_EQ(Tween::Running(tw.world()), 0);
}

}  // namespace

namespace {

TEST(AnimProbe, DoorSceneOpensOnItsTrigger) {
  // This test does not use the fixture, so it must register the classes itself before making its
  // world.
  Register();
  TestWorld tw(GAME_ASSETS_DIR);
  ASSERT_TRUE(tw.LoadSceneFile("scenes/extra/anim_probe.scene.json"));
  tw.Step(10);
  GameObject* door = tw->Find("Door");
  ASSERT_TRUE(door);
  auto* animator = door->GetComponent<Animator>();
  EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Closed"));
  tw->CallOperation(animator, "SetTrigger", std::string("Open"));
  tw.StepSeconds(1.5);
  EXPECT_EQ(animator->currentStates(), std::vector<std::string>{"Open"});
  EXPECT_NEAR(door->transform()->Find("Panel")->localEulerAngles().y, 90, 0.5f);
  EXPECT_TRUE(tw->Find("Spinner")->GetComponent<Animation>()->isPlaying());
}

}  // namespace

namespace {

// Many animators switched off and on, some destroyed, in any order: each one that is
// on advances exactly once a frame, like one that never left.
TEST_F(Anim, AnimatorsThatLeaveAndComeBackAdvanceOnceAFrame) {
  Animator* steady = MakeAnimator("anim/machine.controller.json");
  std::vector<Animator*> many;
  for (int i = 0; i < 300; ++i) many.push_back(MakeAnimator("anim/machine.controller.json"));
  tw.Step();
  steady->Play("Done");
  for (Animator* a : many) a->Play("Done");
  for (int i = 0; i < 300; ++i)
    if (i % 3 != 0) many[i]->SetEnabled(false);  // 200 leave: enough to tidy the list up
  // Destroys 50 of the 100 still on. From here the pointers at multiples of 6 dangle, so the loops
  // below must skip them.
  for (int i = 0; i < 300; i += 6) tw->Destroy(many[i]->gameObject());
  tw.Step();
  for (int i = 0; i < 300; ++i)
    if (i % 3 == 1) many[i]->SetEnabled(true);
  for (int i = 0; i < 300; ++i)
    if (i % 3 == 1) many[i]->SetEnabled(true);  // twice on is still once
  const float before = steady->GetCurrentAnimatorStateInfo(0).normalizedTime;
  std::vector<float> start(300);
  for (int i = 0; i < 300; ++i)
    if (i % 6 != 0) start[i] = many[i]->GetCurrentAnimatorStateInfo(0).normalizedTime;
  tw.Step(10);
  const float step = steady->GetCurrentAnimatorStateInfo(0).normalizedTime - before;
  ASSERT_GT(step, 0.0f);
  auto moved = [&](int i) { return many[i]->GetCurrentAnimatorStateInfo(0).normalizedTime - start[i]; };
  // One switched back on takes up its state again over its first frame.
  const float comeBack = moved(1);
  EXPECT_GT(comeBack, step * 0.8f);
  // An animator listed twice would move by about two steps and fail here.
  EXPECT_LE(comeBack, step + 1e-4f);
  for (int i = 0; i < 300; ++i) {
    if (i % 6 == 0) continue;
    // Three groups remain: never switched off (a full step), switched back on (the same as number
    // 1), and still off (no movement).
    EXPECT_NEAR(moved(i), i % 3 == 0 ? step : i % 3 == 1 ? comeBack : 0.0f, 1e-4f) << i;
  }
}

}  // namespace
