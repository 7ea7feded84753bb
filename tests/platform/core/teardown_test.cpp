// Unloading a scene and closing the world take every tree down in order:
// watchers hear first, each tree disables then destroys top-down, routines
// and delayed calls of the dying stop, and survivors carry on.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "spy.h"

namespace {

// Points to the running test's list. Tellers write to it even while their world is being
// destroyed, so it has to stay set until that world is gone.
std::vector<std::string>* gSeen = nullptr;

class Teller : public Behaviour {
 public:
  std::string label;
  Ref<GameObject> watched;
  // Start and not Awake, because the label and the watched object are assigned after AddComponent
  // returns. By the first frame both are in place.
  void Start() override {
    StartCoroutine(Ticks());
    if (watched) world().WatchDestroy(this, watched.Get());
  }
  void OnDisable() override { gSeen->push_back("disable:" + label); }
  void OnDestroy() override { gSeen->push_back("destroy:" + label); }
  void OnBeforeDestroy(GameObject* dying) override { gSeen->push_back(label + " sees " + dying->name + " go"); }
  void Ping() { gSeen->push_back("ping:" + label); }
  // Waits before its first entry, so starting the routine records nothing.
  Routine Ticks() {
    for (;;) {
      co_await NextFrame();
      gSeen->push_back("tick:" + label);
    }
  }
};

void RegisterTeller(Registry& r) {
  if (!r.FirstRun(RegisterTeller)) return;
  r.Class<Teller, Behaviour>("Teller").Op("Ping", &Teller::Ping);
}

class Teardown : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterSpyClasses();
    RegisterTeller(Registry::Default());
    gSeen = &seen;
  }
  // Each test's world is a local of the test body and has already been destroyed here, so no
  // Teller can still write through the pointer.
  void TearDown() override { gSeen = nullptr; }

  Teller* Tell(GameObject* go) {
    auto* t = go->AddComponent<Teller>();
    t->label = go->name;
    return t;
  }
  // Two trees (A > A1 > A2, B > B1) and a watcher on A2.
  void BuildTrees(TestWorld& tw, GameObject*& watcher) {
    GameObject* a = tw.Create("A");
    GameObject* a1 = tw.Create("A1", a->transform());
    GameObject* a2 = tw.Create("A2", a1->transform());
    GameObject* b = tw.Create("B");
    GameObject* b1 = tw.Create("B1", b->transform());
    for (GameObject* go : {a, a1, a2, b, b1}) Tell(go);
    watcher = tw.Create("Watcher");
    Tell(watcher)->watched = Ref<GameObject>(a2);
    // Half a second is far more than the two frames the tests run before teardown, so this call is
    // still pending when A1 dies.
    a1->GetComponent<Teller>()->Invoke("Ping", 0.5f);
  }
  std::vector<std::string> seen;
};

// One tree finishes before the next begins: all of A is disabled, then all of A destroyed, then
// the same for B. The watcher of A2 hears before even the root A is disabled.
const std::vector<std::string> kTreesGoing = {"Watcher sees A2 go", "disable:A",  "disable:A1", "disable:A2",
                                              "destroy:A",          "destroy:A1", "destroy:A2", "disable:B",
                                              "disable:B1",         "destroy:B",  "destroy:B1"};

TEST_F(Teardown, SceneChangeTakesEveryTreeDownInOrderAndStopsTheirWork) {
  TestWorld tw;
  ASSERT_TRUE(tw.LoadSceneJson(R"({"objects": []})", "First"));
  GameObject* watcher = nullptr;
  BuildTrees(tw, watcher);
  // Takes the watcher out of the scene's fate, so it can report A2 and still be there afterwards.
  tw->DontDestroyOnLoad(watcher);
  // Start has to run before the scene changes, or the watch would not be set up and no routine
  // would be ticking.
  tw.Step(2);
  seen.clear();
  ASSERT_TRUE(tw.LoadSceneJson(R"({"objects": []})", "Next"));
  // Equality of the whole list also shows that no tick or ping slipped in between the teardown
  // calls.
  EXPECT_EQ(seen, kTreesGoing);
  seen.clear();
  tw.StepSeconds(1);
  // Only the survivor still ticks; the delayed call of A1 never comes.
  for (const std::string& s : seen) EXPECT_EQ(s, "tick:Watcher");
  EXPECT_FALSE(seen.empty());
  EXPECT_EQ(tw->AllObjects().size(), 1u);
  EXPECT_EQ(tw->Find("A1"), nullptr);
}

TEST_F(Teardown, ClosingTheWorldTellsEveryTreeOnce) {
  // Held by pointer so that the test can destroy the world at a chosen moment and then look at the
  // list.
  auto tw = std::make_unique<TestWorld>();
  GameObject* watcher = nullptr;
  BuildTrees(*tw, watcher);
  tw->Step(2);
  seen.clear();
  tw.reset();
  std::vector<std::string> expected = kTreesGoing;
  // Nothing spares the watcher this time. It goes after both trees, in the order the roots were
  // created.
  expected.insert(expected.end(), {"disable:Watcher", "destroy:Watcher"});
  EXPECT_EQ(seen, expected);
}

}  // namespace
