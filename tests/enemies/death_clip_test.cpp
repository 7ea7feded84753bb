// A rigged monster whose brain dies by switching its animator off plays the
// model's own death and stays down.

#include "enemies/death_clip.h"

#include <gtest/gtest.h>

#include "enemies/creatures.h"
#include "monsters_test.h"
#include "platform/render/skinned_mesh.h"

namespace {

// Builds a sleeper from two objects, a brain with its own animator and a child model with a
// skinned mesh, a second animator and the watcher, then kills the brain by setting its health to
// 0. The brain answers by switching its animator off, and that is the watcher's cue to switch the
// model's animator on and play the death state. The tests read both the state's name and the
// height of the posed mesh.
class DeathClipTest : public MonsterTest {
 protected:
  // The day care's sleeper as its scene builds it: the brain's animator on
  // the body, the model's own animator beside its death watcher (left on
  // here: the watcher switches it off while the brain lives).
  bool LoadSleeper(Json watcher) {
    return Load({Floor(), Target({0, 1, 30}),
                 Obj(10, "Sleeper", {0, 0, 0},
                     {Agent(),
                      {{"component", "Animator"}, {"controller", "enemies/monsters/walker.controller.json"}},
                      {{"component", "Enemy"}, {"target", Ref(50)}, {"healthPoints", 2}}}),
                 Obj(11, "SleeperModel", {0, 0, 0},
                     {{{"component", "MeshFilter"}, {"mesh", "enemies/models/sleeper.gltf"}},
                      {{"component", "MeshRenderer"}, {"materials", {"enemies/models/sleeper.material.json"}}},
                      {{"component", "SkinnedMesh"}},
                      {{"component", "Animator"}, {"controller", "enemies/models/sleeper.controller.json"}},
                      watcher},
                     {{"parent", 10}})});
  }
  float Top() { return Get<SkinnedMesh>("Sleeper/SleeperModel")->posedMesh()->bounds().max().y; }
};

}  // namespace

TEST_F(DeathClipTest, TheModelFallsWhenItsBrainDiesAndStaysDown) {
  ASSERT_TRUE(LoadSleeper({{"component", "DeathClip"}, {"brain", Ref(10)}}));
  tw->StepSeconds(1);
  auto* own = Get<Animator>("Sleeper/SleeperModel");
  EXPECT_FALSE(own->enabled()) << "the model's animator waits while the brain lives";
  const float standing = Top();
  // Makes sure there is an upright model to begin with; an empty or collapsed mesh would make the
  // comparison below worthless.
  EXPECT_GT(standing, 1.2f);

  Get<::Enemy>("Sleeper")->healthPoints = 0;
  tw->Step();
  EXPECT_FALSE(Get<Animator>("Sleeper")->enabled());
  tw->StepSeconds(2);
  EXPECT_TRUE(own->enabled());
  EXPECT_TRUE(own->GetCurrentAnimatorStateInfo(0).IsName("Death"));
  const float fallen = Top();
  // A model standing 1.5 high, for example, has to end up below 0.9.
  EXPECT_LT(fallen, standing * 0.6f) << "the death clip laid the model down";
  tw->StepSeconds(3);
  // Three seconds later the height is unchanged, which a looping clip or a return to the standing
  // pose would break.
  EXPECT_NEAR(Top(), fallen, 1e-3f) << "and it holds the last pose";
  EXPECT_TRUE(own->GetCurrentAnimatorStateInfo(0).IsName("Death"));
}

TEST_F(DeathClipTest, AWatcherWithoutABrainOrADeathStateSaysSoAndLeavesTheModelBe) {
  struct Case {
    Json watcher;
    const char* logged;
  };
  for (const Case& c : {Case{{{"component", "DeathClip"}}, "DeathClip has no brain animator to watch"},
                        Case{{{"component", "DeathClip"}, {"brain", Ref(10)}, {"state", "Melt"}},
                             "the model's controller has no state \"Melt\""}}) {
    // Called again by hand so that each case starts in a fresh world with an empty log.
    SetUp();
    ASSERT_TRUE(LoadSleeper(c.watcher));
    tw->Step(3);
    EXPECT_TRUE(tw->Logged(c.logged)) << c.logged;
    // The brain is killed even so, to show that a watcher that could not set itself up does not
    // react to the death.
    Get<::Enemy>("Sleeper")->healthPoints = 0;
    tw->Step(3);
    EXPECT_FALSE(Get<Animator>("Sleeper/SleeperModel")->GetCurrentAnimatorStateInfo(0).IsName("Death")) << c.logged;
  }
}
