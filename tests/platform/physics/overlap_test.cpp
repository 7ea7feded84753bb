// Overlap queries answer yes or no at the touching distance for every shape,
// on their own or as the shape of a body, turned and scaled.

#include <gtest/gtest.h>

#include <string>

#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_classes.h"
#include "platform/physics/rigidbody.h"
#include "platform/testing/test_world.h"

namespace {

// As a base class of the fixture it is constructed before the fixture's own tw member, so the
// physics classes are already in the default registry when the world is made.
struct Registration {
  Registration() { RegisterPhysicsClasses(Registry::Default()); }
};

struct OverlapCase {
  const char* name;
  const char* shape;  // "capsule", "sphere", "box"
  // True puts the collider on a kinematic Rigidbody instead of leaving it static.
  bool body;
  Vector3 euler;
  float scale;
  // The probe centre is in world space, and the shape sits at the origin.
  Vector3 probe;  // a sphere of radius 0.25
  bool hit;
};

class Overlap : public ::testing::TestWithParam<OverlapCase>, private Registration {
 protected:
  TestWorld tw{GAME_ASSETS_DIR};
};

// The touching distance is half the shape's extent times the scale, plus the probe's 0.25. A
// sphere scaled by 3 gives 0.5 * 3 + 0.25 = 1.75, so its rows probe at 1.74 and 1.76.
TEST_P(Overlap, TouchesAtTheSurface) {
  const OverlapCase& c = GetParam();
  GameObject* go = tw.Create("Shape");
  go->transform()->SetRotation(Quaternion::Euler(c.euler));
  go->transform()->SetLocalScale(Vector3::one * c.scale);
  std::string shape = c.shape;
  if (shape == "capsule")
    go->AddComponent<CapsuleCollider>();  // radius 0.5, height 2, upright
  else if (shape == "sphere")
    go->AddComponent<SphereCollider>();  // radius 0.5
  else
    go->AddComponent<BoxCollider>();  // 1 across
  // Kinematic, so gravity cannot carry the shape away from the origin in the step before the
  // queries.
  if (c.body) go->AddComponent<Rigidbody>()->SetIsKinematic(true);
  tw.Step();
  auto found = tw->Get<Physics>()->OverlapSphere(c.probe, 0.25f);
  // The test makes just one object, so a hit is exactly one collider. CheckSphere must then give
  // the same answer as the list.
  EXPECT_EQ(found.size(), c.hit ? 1u : 0u);
  EXPECT_EQ(tw->Get<Physics>()->CheckSphere(c.probe, 0.25f), c.hit);
}

// Euler angles in degrees. Turning 90 about z lays the upright capsule along x, so its end is met
// at 1 + 0.25 on x and its side at 0.5 + 0.25 on y.
const Vector3 kUp(0, 0, 0), kLying(0, 0, 90);
// The slanted cap row is 0.707 from the upper cap's centre at (0, 0.5, 0), inside 0.5 + 0.25. A
// perfectly sharp box turned 45 degrees would be touched up to 0.707 + 0.25 = 0.957, yet 0.95 is
// expected to miss: the rounding of the corners applies to edges too. Likewise the 0.64 corner
// probe is only 0.242 from the sharp corner.
INSTANTIATE_TEST_SUITE_P(
    Shapes, Overlap,
    ::testing::Values(OverlapCase{"CapsuleCentre", "capsule", false, kUp, 1, Vector3(0, 0, 0), true},
                      OverlapCase{"CapsuleSideIn", "capsule", false, kUp, 1, Vector3(0.74f, 0.3f, 0), true},
                      OverlapCase{"CapsuleSideOut", "capsule", false, kUp, 1, Vector3(0.76f, 0.3f, 0), false},
                      OverlapCase{"CapsuleCapIn", "capsule", false, kUp, 1, Vector3(0, 1.24f, 0), true},
                      OverlapCase{"CapsuleCapOut", "capsule", false, kUp, 1, Vector3(0, 1.26f, 0), false},
                      OverlapCase{"CapsuleCapSlant", "capsule", false, kUp, 1, Vector3(0.5f, 1.0f, 0), true},
                      OverlapCase{"LyingCapsuleEnd", "capsule", false, kLying, 1, Vector3(1.24f, 0, 0), true},
                      OverlapCase{"LyingCapsuleAbove", "capsule", false, kLying, 1, Vector3(0, 0.76f, 0), false},
                      OverlapCase{"ScaledCapsuleIn", "capsule", false, kUp, 2, Vector3(1.24f, 0, 0), true},
                      OverlapCase{"ScaledCapsuleOut", "capsule", false, kUp, 2, Vector3(1.26f, 0, 0), false},
                      OverlapCase{"BodyCapsuleIn", "capsule", true, kLying, 1, Vector3(1.24f, 0, 0), true},
                      OverlapCase{"BodyCapsuleOut", "capsule", true, kLying, 1, Vector3(1.26f, 0, 0), false},
                      OverlapCase{"SphereIn", "sphere", false, kUp, 1, Vector3(0, 0.74f, 0), true},
                      OverlapCase{"SphereOut", "sphere", false, kUp, 1, Vector3(0, 0.76f, 0), false},
                      OverlapCase{"ScaledSphereIn", "sphere", true, kUp, 3, Vector3(1.74f, 0, 0), true},
                      OverlapCase{"ScaledSphereOut", "sphere", true, kUp, 3, Vector3(1.76f, 0, 0), false},
                      OverlapCase{"BoxFaceIn", "box", false, kUp, 1, Vector3(0.74f, 0, 0), true},
                      OverlapCase{"BoxFaceOut", "box", false, kUp, 1, Vector3(0.76f, 0, 0), false},
                      OverlapCase{"BoxInside", "box", false, kUp, 1, Vector3(0.1f, -0.2f, 0.3f), true},
                      // Corners are rounded by the collision margin.
                      OverlapCase{"BoxCornerIn", "box", false, kUp, 1, Vector3(0.62f, 0.62f, 0.62f), true},
                      OverlapCase{"BoxCornerOut", "box", false, kUp, 1, Vector3(0.64f, 0.64f, 0.64f), false},
                      OverlapCase{"TurnedBoxIn", "box", false, Vector3(0, 45, 0), 1, Vector3(0.93f, 0, 0), true},
                      OverlapCase{"TurnedBoxOut", "box", false, Vector3(0, 45, 0), 1, Vector3(0.95f, 0, 0), false},
                      OverlapCase{"ScaledBodyBoxIn", "box", true, kUp, 4, Vector3(0, 2.24f, 0), true},
                      OverlapCase{"ScaledBodyBoxOut", "box", true, kUp, 4, Vector3(0, 2.26f, 0), false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
