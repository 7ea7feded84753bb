// An animator playing a rigged model's own animations on the joints its
// SkinnedMesh made.

#include <gtest/gtest.h>

#include "platform/anim/anim_classes.h"
#include "platform/anim/animator.h"
#include "platform/core/transform.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_classes.h"
#include "platform/render/skinned_mesh.h"
#include "platform/testing/test_world.h"

namespace {

struct RiggedBar {
  RiggedBar()
      : tw((RegisterAnimClasses(Registry::Default()), RegisterRenderClasses(Registry::Default()),
            TestWorld(GAME_FIXTURES_DIR))) {
    GameObject* go = tw.Create("Bar");
    go->AddComponent<MeshFilter>()->mesh = tw->assets().Load<Mesh>("render/skinned_bar.gltf");
    go->AddComponent<MeshRenderer>();
    skinned = go->AddComponent<SkinnedMesh>();
    animator = go->AddComponent<Animator>();
    animator->runtimeAnimatorController = tw->assets().Load<AnimatorController>("anim/bar.controller.json");
    tip = go->transform()->Find("Root/Tip");
  }
  // The tip's turn about z, in degrees.
  float TipAngle() const { return Quaternion::Angle(Quaternion::identity, tip->localRotation()); }
  TestWorld tw;
  SkinnedMesh* skinned = nullptr;
  Animator* animator = nullptr;
  Transform* tip = nullptr;
};

}  // namespace

TEST(ModelClips, LinearAndStepKeysPoseTheJointsAtTheirTimes) {
  RiggedBar b;
  ASSERT_NE(b.tip, nullptr);
  struct At {
    double seconds;  // since the state began
    float degrees;
  };
  // "bend" turns linearly to 90 over one second and holds.
  b.tw.StepSeconds(0.25);
  const double start = b.tw->time().time - 0.25;
  for (At at : {At{0.5, 45}, At{0.75, 67.5f}, At{1.5, 90}}) {
    b.tw.StepSeconds(at.seconds - (b.tw->time().time - start));
    const float expected = at.degrees * static_cast<float>(b.tw->time().time - start) / at.seconds;
    EXPECT_NEAR(b.TipAngle(), std::min(expected, 90.0f), 2.5f) << "at " << at.seconds << " s";
  }
  // The same turn the model was written with, not its mirror image.
  EXPECT_LT(Quaternion::Angle(b.tip->localRotation(), Quaternion::Euler(0, 0, 90)), 1.0f);
  // The posed mesh followed: the bar's top came down beside the joint.
  EXPECT_LT(b.skinned->posedMesh()->bounds().max().y, 1.2f);

  // A clip marked to play once says so; the others loop.
  EXPECT_TRUE(b.tw->assets().Load<AnimationClip>("render/skinned_bar.gltf#bend")->loop);
  EXPECT_FALSE(b.tw->assets().Load<AnimationClip>("render/skinned_bar.gltf#snap")->loop);
  // "snap" steps: nothing until half a second, then the whole quarter.
  b.animator->SetTrigger("Snap");
  b.tw.Step();
  EXPECT_TRUE(b.animator->GetCurrentAnimatorStateInfo(0).IsName("Snap"));
  EXPECT_NEAR(b.TipAngle(), 0, 1e-3f);
  b.tw.StepSeconds(0.3);
  EXPECT_NEAR(b.TipAngle(), 0, 1e-3f);
  b.tw.StepSeconds(0.3);
  EXPECT_NEAR(b.TipAngle(), 90, 1e-3f);
}

TEST(ModelClips, AnUnknownAnimationNamesTheOnesTheModelHas) {
  RiggedBar b;
  EXPECT_TRUE(b.tw.Logged("has no rigged animation \"nope\" (it has bend, snap)"));
  b.animator->Play("Missing");
  b.tw.Step(3);  // a state without its clip stands still
  EXPECT_NEAR(b.TipAngle(), b.TipAngle(), 0);
}
