// Bodies joining and leaving a busy world: whatever the order, the others keep
// falling, landing and reporting their contacts.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <ostream>
#include <string>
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

// Counts the stays it hears; when armed, switches another's counter on from
// inside its own callback.
class StayCounter : public Behaviour {
 public:
  std::map<std::string, int> stays;
  StayCounter* switchOn = nullptr;
  void OnCollisionStay(const Collision& c) override {
    ++stays[c.gameObject->name];
    if (switchOn && c.gameObject->name == "Plank") {
      switchOn->SetEnabled(true);
      switchOn = nullptr;
    }
  }
};

// Writes down every contact it hears, to the last bit.
class ContactRecorder : public Behaviour {
 public:
  std::vector<std::string> steps;  // one line per stay
  void OnCollisionStay(const Collision& c) override {
    std::string line = c.gameObject->name;
    auto add = [&line](const Vector3& v) {
      char buf[96];
      std::snprintf(buf, sizeof buf, " %a %a %a", v.x, v.y, v.z);
      line += buf;
    };
    for (const ContactPoint& p : c.contacts) {
      add(p.point);
      add(p.normal);
      add(Vector3(p.separation, 0, 0));
    }
    add(c.impulse);
    steps.push_back(line);
  }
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

TEST_F(Bodies, RestingContactsReachListenersAddedLateOrSwitchedOnMidStep) {
  auto box = [&](const std::string& name, Vector3 pos, Vector3 size) {
    GameObject* go = tw.Create(name);
    go->transform()->SetPosition(pos);
    go->AddComponent<BoxCollider>()->SetSize(size);
    go->AddComponent<Rigidbody>();
    return go;
  };
  // Two posts on the floor and a plank across them; joining order gives the
  // pairs Floor-Left, Floor-Right, Left-Plank, Right-Plank.
  GameObject* left = box("Left", Vector3(-0.8f, 0.5f, 0), Vector3::one);
  GameObject* right = box("Right", Vector3(0.8f, 0.5f, 0), Vector3::one);
  box("Plank", Vector3(0, 1.25f, 0), Vector3(3, 0.5f, 1));
  tw.StepSeconds(3);
  ASSERT_TRUE(left->GetComponent<Rigidbody>()->IsSleeping());

  // A listener added to a sleeping post hears its stays at once.
  auto* onLeft = left->AddComponent<StayCounter>();
  auto* onRight = right->AddComponent<StayCounter>();
  tw.Step(2);  // started
  const int fixedSteps = 5;
  onLeft->stays.clear();
  onRight->stays.clear();
  tw.Step(fixedSteps);
  EXPECT_EQ(onLeft->stays["Floor"], fixedSteps);
  EXPECT_EQ(onLeft->stays["Plank"], fixedSteps);
  EXPECT_EQ(onRight->stays["Plank"], fixedSteps);

  // Off, it hears nothing; switched on by the left post's callback in the
  // middle of a step, it hears the rest of that step.
  onRight->SetEnabled(false);
  tw.Step();
  onRight->stays.clear();
  tw.Step(fixedSteps);
  EXPECT_TRUE(onRight->stays.empty());
  onLeft->switchOn = onRight;
  tw.Step();
  EXPECT_EQ(onRight->stays["Plank"], 1);
  EXPECT_EQ(onRight->stays["Floor"], 0);
}

// A body asleep on the ground, or on another sleeping body, reports exactly
// the contacts it would if everything were looked at afresh every step: the
// same every step, and the same again once the ground is placed anew.
struct Resting {
  const char* name;
  std::function<void(GameObject*)> ground;  // builds the ground on an object at the origin
  std::function<void(GameObject*)> body;    // builds the resting shape
  float height;                             // where the resting shape starts
};
void PrintTo(const Resting& r, std::ostream* os) { *os << r.name; }

class RestingContacts : public ::testing::TestWithParam<Resting>, private Registration {
 protected:
  TestWorld tw{GAME_ASSETS_DIR};
};

TEST_P(RestingContacts, StayTheSameWhileAsleepAndWhenLookedAtAfresh) {
  tw.dt = tw->time().fixedDeltaTime;
  GameObject* ground = tw.Create("Ground");
  GetParam().ground(ground);
  GameObject* lower = tw.Create("Lower");
  lower->transform()->SetPosition(Vector3(0.1f, GetParam().height, 0.2f));
  GetParam().body(lower);
  lower->AddComponent<Rigidbody>();
  auto* onLower = lower->AddComponent<ContactRecorder>();
  // A crate on top, so a pair of sleeping bodies is watched too.
  GameObject* upper = tw.Create("Upper");
  upper->transform()->SetPosition(Vector3(0.1f, GetParam().height + 2.5f, 0.2f));
  upper->AddComponent<BoxCollider>()->SetSize(Vector3(0.6f, 0.6f, 0.6f));
  upper->AddComponent<Rigidbody>();
  auto* onUpper = upper->AddComponent<ContactRecorder>();
  tw.StepSeconds(4);
  ASSERT_TRUE(lower->GetComponent<Rigidbody>()->IsSleeping());
  ASSERT_TRUE(upper->GetComponent<Rigidbody>()->IsSleeping());

  onLower->steps.clear();
  onUpper->steps.clear();
  tw.Step(3);
  // Colliders joining far away change nothing here.
  GameObject* far = tw.Create("Far");
  far->transform()->SetPosition(Vector3(50, 0, 50));
  far->AddComponent<BoxCollider>();
  tw.Step(3);
  ASSERT_EQ(onLower->steps.size(), 12u);  // the ground and the crate each step
  ASSERT_EQ(onUpper->steps.size(), 6u);
  for (size_t i = 2; i < onLower->steps.size(); ++i) EXPECT_EQ(onLower->steps[i], onLower->steps[i % 2]) << i;
  for (size_t i = 1; i < onUpper->steps.size(); ++i) EXPECT_EQ(onUpper->steps[i], onUpper->steps[0]) << i;
  const std::vector<std::string> asleep = onLower->steps;

  // Placing the ground where it already is makes it meet the body afresh.
  ground->transform()->SetPosition(ground->transform()->position());
  onLower->steps.clear();
  tw.Step(3);
  EXPECT_TRUE(lower->GetComponent<Rigidbody>()->IsSleeping());
  ASSERT_EQ(onLower->steps.size(), 6u);
  for (size_t i = 0; i < onLower->steps.size(); ++i) EXPECT_EQ(onLower->steps[i], asleep[i % 2]) << i;

  // Put to sleep while sliding, it has moved since it last met the ground:
  // what it reports asleep is where it came to rest.
  auto* body = lower->GetComponent<Rigidbody>();
  body->SetVelocity(Vector3(0.6f, 0, 0));
  tw.Step(3);
  body->Sleep();
  upper->GetComponent<Rigidbody>()->Sleep();
  auto groundStays = [&] {
    std::vector<std::string> out;
    for (const std::string& line : onLower->steps)
      if (line.rfind("Ground", 0) == 0) out.push_back(line);
    return out;
  };
  onLower->steps.clear();
  tw.Step(3);
  ground->transform()->SetPosition(ground->transform()->position());
  tw.Step(2);
  std::vector<std::string> stays = groundStays();
  ASSERT_EQ(stays.size(), 5u);
  for (size_t i = 1; i < stays.size(); ++i) EXPECT_EQ(stays[i], stays[0]) << i;
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, RestingContacts,
    ::testing::Values(
        Resting{"BoxOnBox", [](GameObject* g) { g->AddComponent<BoxCollider>()->SetSize(Vector3(20, 1, 20)); },
                [](GameObject* b) { b->AddComponent<BoxCollider>(); }, 1.2f},
        Resting{"SphereOnBox", [](GameObject* g) { g->AddComponent<BoxCollider>()->SetSize(Vector3(20, 1, 20)); },
                [](GameObject* b) { b->AddComponent<SphereCollider>(); }, 1.2f},
        Resting{"CapsuleLyingOnBox", [](GameObject* g) { g->AddComponent<BoxCollider>()->SetSize(Vector3(20, 1, 20)); },
                [](GameObject* b) { b->AddComponent<CapsuleCollider>()->SetDirection(0); }, 1.2f},
        Resting{"BoxOnMeshPlane", [](GameObject* g) { g->AddComponent<MeshCollider>()->SetMeshName("builtin/plane"); },
                [](GameObject* b) { b->AddComponent<BoxCollider>(); }, 0.7f}),
    [](const ::testing::TestParamInfo<Resting>& info) { return std::string(info.param.name); });

}  // namespace
