// Bodies joining and leaving a busy world: whatever the order, the others keep
// falling, landing and reporting their contacts.

#include <gtest/gtest.h>

#include <vector>

#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_classes.h"
#include "platform/physics/rigidbody.h"
#include "platform/testing/test_world.h"

namespace {

class Landing : public Behaviour {
 public:
  int landings = 0;
  void OnCollisionEnter(const Collision& c) override {
    if (c.collider && c.collider->gameObject()->name == "Floor") ++landings;
  }
};

// The physics system must be registered before the world is made.
struct Registration {
  Registration() { RegisterPhysicsClasses(Registry::Default()); }
};

class Bodies : public ::testing::Test, private Registration {
 protected:
  void SetUp() override {
    tw.dt = tw->time().fixedDeltaTime;
    GameObject* floor = tw.Create("Floor");
    floor->transform()->SetPosition(Vector3(0, -0.5f, 0));
    floor->AddComponent<BoxCollider>()->SetSize(Vector3(40, 1, 40));
  }
  // Half get their body before their collider, half after.
  GameObject* FallingBox(int i) {
    GameObject* go = tw.Create("Box" + std::to_string(i));
    go->transform()->SetPosition(Vector3(i * 2.0f - 8, 3, 0));
    if (i % 2) {
      go->AddComponent<Rigidbody>();
      go->AddComponent<BoxCollider>();
    } else {
      go->AddComponent<BoxCollider>();
      go->AddComponent<Rigidbody>();
    }
    go->AddComponent<Landing>();
    return go;
  }
  TestWorld tw{GAME_ASSETS_DIR};
};

TEST_F(Bodies, OthersKeepSimulatingWhateverOrderBodiesLeaveIn) {
  std::vector<GameObject*> boxes;
  for (int i = 0; i < 9; ++i) boxes.push_back(FallingBox(i));
  tw.Step();
  for (int i : {2, 5, 0}) tw->Destroy(boxes[i]);
  tw.Step();
  // Out of Bullet and back in twice over.
  Rigidbody* toggled = boxes[7]->GetComponent<Rigidbody>();
  toggled->SetIsKinematic(true);
  toggled->SetIsKinematic(false);
  tw->Destroy(boxes[8]);
  tw.Step();
  tw->Destroy(boxes[3]);
  tw.StepSeconds(1.5);
  for (int i : {1, 4, 6, 7}) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(boxes[i]->transform()->position().y, 0.5f, 0.05f);
    EXPECT_EQ(boxes[i]->GetComponent<Landing>()->landings, 1);
  }
  RaycastHit hit;
  EXPECT_FALSE(tw->Get<Physics>()->Raycast(Vector3(-4, 5, 0), Vector3::down, hit, 4.6f));  // Box2 is gone
  ASSERT_TRUE(tw->Get<Physics>()->Raycast(Vector3(-6, 5, 0), Vector3::down, hit, 10));
  EXPECT_EQ(hit.collider->gameObject()->name, "Box1");
}

}  // namespace
