// A character controller sharing its object with a Rigidbody (a player who is
// walked by the capsule and flung by the body): the body's own colliders
// neither block the capsule's moves nor push it out.

#include <gtest/gtest.h>

#include "platform/physics/character_controller.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_classes.h"
#include "platform/physics/rigidbody.h"
#include "platform/testing/test_world.h"

namespace {

TEST(CharacterOwnBody, TheBodyOnItsOwnObjectNeitherBlocksNorPushesTheCapsule) {
  RegisterPhysicsClasses(Registry::Default());
  Registry::Default().Finish();
  TestWorld tw;
  GameObject* floor = tw.Create("Floor");
  floor->transform()->SetPosition(Vector3(0, -0.5f, 0));
  floor->AddComponent<BoxCollider>()->SetSize(Vector3(40, 1, 40));
  GameObject* player = tw.Create("Player");
  player->transform()->SetPosition(Vector3(0, 1.1f, 0));
  auto* cc = player->AddComponent<CharacterController>();
  auto* body = player->AddComponent<Rigidbody>();
  body->SetConstraints(RigidbodyConstraints::FreezeAll);
  player->AddComponent<CapsuleCollider>();
  tw.Step();
  for (int i = 0; i < 30; ++i) {
    cc->SimpleMove(Vector3::zero);
    tw.Step();
  }
  EXPECT_NEAR(player->transform()->position().x, 0, 1e-3f);
  EXPECT_NEAR(player->transform()->position().z, 0, 1e-3f);
  EXPECT_TRUE(cc->isGrounded());
  for (int i = 0; i < 60; ++i) {
    cc->SimpleMove(Vector3(3, 0, 0));
    tw.Step();
  }
  EXPECT_NEAR(player->transform()->position().x, 3, 0.15f);
  EXPECT_NEAR(player->transform()->position().z, 0, 1e-3f);
}

}  // namespace
