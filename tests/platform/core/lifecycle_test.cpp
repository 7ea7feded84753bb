/*
 * Steps a TestWorld frame by frame and compares the calls its Spy components recorded with the
 * expected text. The log belongs to the world and keeps growing, so a test clears it before the
 * part it measures; without a clear, the expected text covers everything since the world was made.
 * Further tests follow references, parents and lookups through activation and destruction.
 */
#include <gtest/gtest.h>

#include "spy.h"

namespace {

class Lifecycle : public ::testing::Test {
 protected:
  void SetUp() override { RegisterSpyClasses(); }
  TestWorld tw;
};

TEST_F(Lifecycle, FrameRunsCallbacksInTheEngineOrder) {
  tw.dt = 0.02f;  // exactly one fixed step per frame
  GameObject* a = tw.Create("A");
  a->AddComponent<Spy>()->label = "a";
  // Awake and OnEnable ran at once, before the label was set.
  ClearSpyCalls(tw.world());
  tw.Step();
  EXPECT_EQ(SpyCalls(tw.world()), "a.Start a.FixedUpdate a.Update a.LateUpdate");
  ClearSpyCalls(tw.world());
  // Start belongs to the first frame alone, so the second frame's log lacks it.
  tw.Step();
  EXPECT_EQ(SpyCalls(tw.world()), "a.FixedUpdate a.Update a.LateUpdate");
}

TEST_F(Lifecycle, FixedStepsPerFrameAreCappedAndTheRestDropped) {
  GameObject* a = tw.Create("A");
  a->AddComponent<Spy>()->label = "a";
  tw.Step();
  // Counts how often the call occurs in the joined log, restarting each search one character after
  // the last hit.
  auto fixedCalls = [&] {
    std::string calls = SpyCalls(tw.world());
    int n = 0;
    for (size_t at = calls.find("a.FixedUpdate"); at != std::string::npos; at = calls.find("a.FixedUpdate", at + 1))
      ++n;
    return n;
  };
  // An ordinary long frame runs all the steps it needs.
  tw.dt = 0.3f;
  ClearSpyCalls(tw.world());
  tw.Step();
  // 0.3 s at 0.02 s a step makes 15 steps.
  EXPECT_EQ(fixedCalls(), 15);
  EXPECT_FALSE(tw.Logged("physics fell behind"));
  // A tiny step set at run time: the frame ends, once warned.
  tw->time().fixedDeltaTime = 1e-10f;
  // At this step size 0.3 s would need about three billion steps. Each frame stops at 1000 and
  // gives up the rest.
  for (int frame = 0; frame < 3; ++frame) {
    ClearSpyCalls(tw.world());
    tw.Step();
    EXPECT_EQ(fixedCalls(), 1000);
  }
  EXPECT_EQ(tw.LogCount("physics fell behind"), 1);
  // Back to a normal step, nothing is owed from the dropped time.
  tw->time().fixedDeltaTime = 0.02f;
  tw.dt = 0.02f;
  ClearSpyCalls(tw.world());
  tw.Step();
  // Had the dropped time been kept as a debt, this frame would run many more steps than one.
  EXPECT_EQ(fixedCalls(), 1);
}

TEST_F(Lifecycle, AddComponentOnActiveObjectWakesAtOnceAndInactiveWaits) {
  GameObject* on = tw.Create("On");
  on->AddComponent<Spy>();
  EXPECT_EQ(SpyCalls(tw.world()), "spy.Awake spy.OnEnable");

  ClearSpyCalls(tw.world());
  GameObject* off = tw.Create("Off");
  off->SetActive(false);
  Spy* s = off->AddComponent<Spy>();
  // The label can be set before Awake here, because the inactive object holds its callbacks back.
  // On the active object above they ran inside AddComponent and were logged under the default
  // label.
  s->label = "off";
  EXPECT_EQ(SpyCalls(tw.world()), "");
  off->SetActive(true);
  EXPECT_EQ(SpyCalls(tw.world()), "off.Awake off.OnEnable");
  off->SetActive(true);  // already active: nothing
  EXPECT_EQ(SpyCalls(tw.world()), "off.Awake off.OnEnable");
  off->SetActive(false);
  off->SetActive(true);
  // Switching off and on again repeats OnEnable but not Awake.
  EXPECT_EQ(SpyCalls(tw.world()), "off.Awake off.OnEnable off.OnDisable off.OnEnable");
}

TEST_F(Lifecycle, DisabledBehaviourIsAwakeButNotEnabledOrUpdated) {
  GameObject* go = tw.Create("G");
  go->SetActive(false);
  // Adding to an inactive object leaves time to disable the component before it wakes. On an
  // active one OnEnable would already have run.
  Spy* s = go->AddComponent<Spy>();
  s->SetEnabled(false);
  go->SetActive(true);
  tw.Step();
  EXPECT_EQ(SpyCalls(tw.world()), "spy.Awake");
  s->SetEnabled(true);
  tw.Step();
  // Start waited as well: it comes in the first frame in which the behaviour is enabled, not in
  // the first frame of its life.
  EXPECT_EQ(SpyCalls(tw.world()), "spy.Awake spy.OnEnable spy.Start spy.FixedUpdate spy.Update spy.LateUpdate");
}

TEST_F(Lifecycle, DestroyIsDeferredToEndOfFrameTakesChildrenAndKillsRefs) {
  GameObject* parent = tw.Create("Parent");
  GameObject* child = tw.Create("Child", parent->transform());
  Spy* s = child->AddComponent<Spy>();
  tw.Step();
  Ref<GameObject> parentRef(parent);
  Ref<Spy> spyRef(s);
  tw->Destroy(parent);
  EXPECT_TRUE(parentRef);  // still there until the frame ends
  ClearSpyCalls(tw.world());
  tw.Step();
  // The doomed child still gets a full frame of callbacks, then OnDisable and OnDestroy at its
  // end. Start is absent because it ran in the earlier step.
  EXPECT_EQ(SpyCalls(tw.world()), "spy.FixedUpdate spy.Update spy.LateUpdate spy.OnDisable spy.OnDestroy");
  EXPECT_FALSE(parentRef);
  EXPECT_FALSE(spyRef);
  // A reference to a destroyed component tests false, reports itself missing and throws when
  // followed.
  EXPECT_TRUE(spyRef.IsMissing());
  EXPECT_THROW(spyRef->Bump(), MissingReferenceError);
  EXPECT_EQ(tw->Find("Child"), nullptr);
}

TEST_F(Lifecycle, DelayedDestroyWaitsGameTime) {
  GameObject* go = tw.Create("Timed");
  Ref<GameObject> ref(go);
  tw->Destroy(go, 0.5f);
  // 0.45 s falls short of the 0.5 s delay; another 0.1 s makes 0.55 s and passes it.
  tw.StepSeconds(0.45);
  EXPECT_TRUE(ref);
  tw.StepSeconds(0.1);
  EXPECT_FALSE(ref);
}

TEST_F(Lifecycle, DeadReferenceIsLoggedOnceAndOtherBehavioursGoOn) {
  GameObject* a = tw.Create("A");
  Holder* h = a->AddComponent<Holder>();
  GameObject* b = tw.Create("B");
  h->spy = b->AddComponent<Spy>();
  GameObject* c = tw.Create("C");
  Spy* after = c->AddComponent<Spy>();
  after->label = "after";
  tw->Destroy(b);
  tw.Step(3);
  // B lives until the end of the first of these three frames, so Holder.Update throws in the
  // second and third. The log holds one line for both.
  EXPECT_EQ(tw.LogCount("MissingReferenceError in A (Holder.Update)"), 1);
  // The last call recorded is from C, which shows the exception in A did not cut the frame short.
  EXPECT_EQ(tw.world().Shared<SpyLog>().log.calls.back(), "after.LateUpdate");
}

TEST_F(Lifecycle, BeforeDestroyWatcherCanRescueAChild) {
  struct Rescuer : Behaviour {
    Ref<GameObject> hand;
    // Runs while the hand still hangs under the crate. Detaching it now takes it out of the tree
    // about to be destroyed.
    void OnBeforeDestroy(GameObject* dying) override { hand->transform()->SetParent(nullptr); }
  };
  GameObject* crate = tw.Create("Crate");
  GameObject* hand = tw.Create("Hand", crate->transform());
  GameObject* owner = tw.Create("Owner");
  auto* r = owner->AddComponent<Rescuer>();
  r->hand = hand;
  r->WatchDestroy(crate);
  Ref<GameObject> handRef(hand);
  tw->Destroy(crate);
  tw.Step();
  EXPECT_TRUE(handRef);
  EXPECT_EQ(hand->transform()->parent(), nullptr);
}

TEST_F(Lifecycle, SetParentKeepsWorldPoseAndRefusesCycles) {
  GameObject* p = tw.Create("P");
  p->transform()->SetPosition({1, 2, 3});
  p->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
  p->transform()->SetLocalScale({2, 2, 2});
  GameObject* c = tw.Create("C");
  c->transform()->SetPosition({5, 0, 0});
  ASSERT_TRUE(c->transform()->SetParent(p->transform()));
  // The child stays at (5, 0, 0) in the world although its new parent is moved, turned and scaled,
  // so its local pose must have been recomputed. The tolerance allows for float rounding.
  EXPECT_LT(Vector3::Distance(c->transform()->position(), {5, 0, 0}), 1e-4f);
  // P is already the parent of C, so this would close a loop. The call returns false and leaves P
  // at the root.
  EXPECT_FALSE(p->transform()->SetParent(c->transform()));
  EXPECT_EQ(p->transform()->parent(), nullptr);
  EXPECT_TRUE(tw.Logged("SetParent: cannot parent P under P/C"));
  // TransformPoint and its inverse agree under scale and rotation.
  Vector3 local(0.3f, -1, 2);
  EXPECT_LT(Vector3::Distance(c->transform()->InverseTransformPoint(c->transform()->TransformPoint(local)), local),
            1e-4f);
}

TEST_F(Lifecycle, FindAndGetComponentFamily) {
  GameObject* root = tw.Create("Root");
  GameObject* mid = tw.Create("Mid", root->transform());
  GameObject* leaf = tw.Create("Leaf", mid->transform());
  leaf->tag = "Player";
  Spy* s = leaf->AddComponent<Spy>();
  EXPECT_EQ(tw->Find("Leaf"), leaf);
  EXPECT_EQ(tw->Find("Root/Mid/Leaf"), leaf);
  EXPECT_EQ(tw->FindWithTag("Player"), leaf);
  EXPECT_EQ(root->GetComponentInChildren<Spy>(), s);
  // The search upwards begins at the component's own object, so it finds the leaf's transform and
  // not the one of Mid.
  EXPECT_EQ(s->GetComponentInParent<Transform>(), leaf->transform());
  // Leaf is now inactive through its ancestor, though its own flag was not touched. Plain lookups
  // skip it, and passing true includes it.
  mid->SetActive(false);
  EXPECT_EQ(tw->Find("Leaf"), nullptr);
  EXPECT_EQ(root->GetComponentInChildren<Spy>(), nullptr);
  EXPECT_EQ(root->GetComponentInChildren<Spy>(true), s);
  EXPECT_EQ(tw->FindObjectOfType<Spy>(), nullptr);
  EXPECT_EQ(tw->FindObjectOfType<Spy>(true), s);
}

TEST_F(Lifecycle, ClassWideStateIsPerWorld) {
  struct Counter {
    int n = 0;
  };
  TestWorld other;
  tw->Shared<Counter>().n = 5;
  // The other world has its own Counter, still at its initial 0.
  EXPECT_EQ(other->Shared<Counter>().n, 0);
}

}  // namespace
