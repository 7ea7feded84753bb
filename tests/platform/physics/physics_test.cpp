// The physics rules game code relies on, on real Bullet in a headless world.

#include "platform/physics/physics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/core/core_classes.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/collider.h"
#include "platform/physics/joints.h"
#include "platform/physics/physics_classes.h"
#include "platform/physics/rigidbody.h"
#include "platform/testing/test_world.h"

namespace {

// Records contact callbacks as "Enter:Other" etc.
class ContactSpy : public Behaviour {
 public:
  // Borrowed, normally a log on the test's stack. While it is null, Add drops the entry, so a test
  // has to set it before the first step whose callbacks it wants to see.
  CallLog* log = nullptr;
  // Runs after the enter has been logged, so the entry is there even if the hook switches the
  // whole scene off.
  std::function<void(Collider*)> onTriggerEnter;
  // Written on enter only. Stay and exit leave it alone, so its relative velocity is still that of
  // the impact, not of a body already at rest.
  Collision last;
  void OnTriggerEnter(Collider* c) override {
    Add("TriggerEnter", c);
    if (onTriggerEnter) onTriggerEnter(c);
  }
  void OnTriggerStay(Collider* c) override { Add("TriggerStay", c); }
  void OnTriggerExit(Collider* c) override { Add("TriggerExit", c); }
  void OnCollisionEnter(const Collision& c) override {
    last = c;
    Add("CollisionEnter", c.collider);
  }
  void OnCollisionStay(const Collision& c) override { Add("CollisionStay", c.collider); }
  void OnCollisionExit(const Collision& c) override { Add("CollisionExit", c.collider); }

 private:
  // Names the object that carries the collider, not the body it belongs to: a child "Foot" under
  // "Body" is logged as Foot. Tests compare these strings exactly.
  void Add(const char* what, Collider* c) {
    if (log) log->Add(std::string(what) + ":" + (c ? c->gameObject()->name : "null"));
  }
};

// A base class and not a member, because bases are constructed before members: the physics classes
// are in the default registry by the time the fixture's TestWorld is built. Each test gets a new
// fixture, so the registration repeats whenever several tests share a process.
struct Registration {
  Registration() { RegisterPhysicsClasses(Registry::Default()); }
};

class PhysicsTest : public ::testing::Test, private Registration {
 protected:
  TestWorld tw{GAME_ASSETS_DIR};
  Physics& physics() { return *tw->Get<Physics>(); }

  // The size goes to the collider and the transform keeps its scale, so children parented to the
  // box are not scaled with it. Without a Rigidbody the result is a static collider; tests that
  // want a moving box add the body themselves.
  GameObject* Box(const std::string& name, Vector3 pos, Vector3 size = Vector3::one) {
    GameObject* go = tw.Create(name);
    go->transform()->SetPosition(pos);
    go->AddComponent<BoxCollider>()->SetSize(size);
    return go;
  }
  // The centre is at -0.5 and the height is 1, so the top face lies at y = 0 and a unit box at
  // rest on it has its centre at 0.5. Many expected heights below depend on this.
  GameObject* Floor() { return Box("Floor", Vector3(0, -0.5f, 0), Vector3(40, 1, 40)); }
  // Steps whole fixed steps (0.02 s) with frames of the same length.
  void FixedSteps(int n) {
    // One frame then equals one fixed step, which lets tests count steps and callbacks exactly.
    // The frame length stays changed for the rest of the test, so a later plain tw.Step() uses it
    // too.
    tw.dt = tw->time().fixedDeltaTime;
    tw.Step(n);
  }
  // Matches whole entries, not prefixes; each comparison adds 0 or 1.
  int Count(const CallLog& log, const std::string& entry) {
    int n = 0;
    for (const auto& c : log.calls) n += c == entry;
    return n;
  }
};

// Reads from the source tree, not from the asset directory the world was given. A file that cannot
// be opened gives an empty string and no error here.
std::string ReadFixture(const std::string& name) {
  std::ifstream in(std::string(GAME_SOURCE_DIR) + "/tests/fixtures/physics/" + name);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST_F(PhysicsTest, SceneBoxFallsLikeFreeFallThenRestsOnTheFloor) {
  ASSERT_TRUE(tw.LoadSceneJson(ReadFixture("drop.scene.json")));
  GameObject* box = tw->Find("Box");
  ASSERT_NE(box, nullptr);
  tw.Step(60);  // one second at 1/60
  // Compares against the time physics has really simulated, since 60 frames of 1/60 s need not
  // hold a whole second of fixed steps. Near t = 1 the formula gives about 4.9. Moving by the
  // updated velocity adds roughly 0.5 * 9.81 * 0.02 = 0.1, which the tolerance of 0.15 takes in.
  float t = static_cast<float>(tw->time().fixedTime);
  float fall = 10 - box->transform()->position().y;
  EXPECT_NEAR(fall, 0.5f * 9.81f * t * t, 0.15f);
  tw.Step(240);
  EXPECT_NEAR(box->transform()->position().y, 0.5f, 0.05f);
  EXPECT_LT(box->GetComponent<Rigidbody>()->velocity().Magnitude(), 0.05f);
}

TEST_F(PhysicsTest, ContinuousForceActsForExactlyOneStep) {
  GameObject* go = tw.Create("Body");
  auto* rb = go->AddComponent<Rigidbody>();
  rb->SetUseGravity(false);
  rb->SetMass(2);
  go->AddComponent<SphereCollider>();
  tw.Step();
  // Two pushes in one frame add up before the step.
  rb->AddForce(Vector3(5, 0, 0));
  rb->AddForce(Vector3(5, 0, 0));
  const float dt = tw->time().fixedDeltaTime;
  FixedSteps(1);
  // The two pushes sum to 10 on a mass of 2, an acceleration of 5, so one step of 0.02 s gives
  // 0.1.
  EXPECT_NEAR(rb->velocity().x, 10 * dt / 2, 1e-5f);
  float x1 = go->transform()->position().x;
  // The velocity is updated first and the whole step is moved at the new value: 0.1 * 0.02 =
  // 0.002, twice what 0.5 * a * t * t would give. The second step covers the same distance because
  // the velocity no longer changes.
  EXPECT_NEAR(x1, 10 * dt / 2 * dt, 1e-5f);
  FixedSteps(1);
  EXPECT_NEAR(rb->velocity().x, 10 * dt / 2, 1e-5f);  // no force left over
  EXPECT_NEAR(go->transform()->position().x - x1, 10 * dt / 2 * dt, 1e-5f);
}

TEST_F(PhysicsTest, ForceModesAndVelocityReadBackAtOnce) {
  GameObject* go = tw.Create("Body");
  auto* rb = go->AddComponent<Rigidbody>();
  rb->SetMass(4);
  rb->SetUseGravity(false);
  go->AddComponent<BoxCollider>();
  rb->SetVelocity(Vector3(1, 2, 3));
  EXPECT_EQ(rb->velocity(), Vector3(1, 2, 3));
  rb->AddForce(Vector3(8, 0, 0), ForceMode::Impulse);
  // An impulse is divided by the mass and shows before any step: 1 + 8 / 4 = 3. The velocity
  // change that follows ignores the mass and adds its full 1, giving 4.
  EXPECT_NEAR(rb->velocity().x, 3, 1e-5f);
  rb->AddForce(Vector3(1, 0, 0), ForceMode::VelocityChange);
  EXPECT_NEAR(rb->velocity().x, 4, 1e-5f);
  rb->AddForce(Vector3(0, 50, 0), ForceMode::Acceleration);  // mass-independent
  FixedSteps(1);
  // With a step of 0.02 s this is 2 + 50 * 0.02 = 3. Were the push divided by the mass of 4, it
  // would come to only 2.25.
  EXPECT_NEAR(rb->velocity().y, 2 + 50 * tw->time().fixedDeltaTime, 1e-4f);
}

TEST_F(PhysicsTest, TransformWriteTeleportsAndKinematicFollowsItsTransform) {
  Floor();
  GameObject* go = Box("Crate", Vector3(0, 3, 0));
  auto* rb = go->AddComponent<Rigidbody>();
  FixedSteps(5);
  go->transform()->SetPosition(Vector3(10, 5, 0));
  FixedSteps(1);
  EXPECT_NEAR(go->transform()->position().x, 10, 1e-4f);
  // The teleport does not suspend gravity. After six steps in all the crate falls at no more than
  // about 1.2 per second, so this step lowers it by some 0.024 from the height of 5.
  EXPECT_GT(go->transform()->position().y, 4.9f);
  RaycastHit hit;
  EXPECT_TRUE(physics().Raycast(Vector3(10, 20, 0), Vector3::down, hit));
  rb->SetIsKinematic(true);
  go->transform()->SetPosition(Vector3(-3, 2, 0));
  FixedSteps(10);
  EXPECT_EQ(go->transform()->position(), Vector3(-3, 2, 0));  // no gravity, no drift
  // A kinematic body queues the move for the next step, which is why the transform is unchanged on
  // the next line. A dynamic body takes the same call at once, as
  // DynamicMovePositionTeleportsAtOnceAndKeepsVelocity checks.
  rb->MovePosition(Vector3(-3, 3, 0));
  EXPECT_EQ(go->transform()->position(), Vector3(-3, 2, 0));  // kinematic: in the next step
  FixedSteps(1);
  EXPECT_EQ(go->transform()->position(), Vector3(-3, 3, 0));
}

// A lift moved by its transform carries a dynamic rider that is its child; it
// does not push it as well, which would bounce the rider off its deck.
TEST_F(PhysicsTest, AKinematicLiftCarriesItsDynamicChildWithoutPushingIt) {
  // Each case builds its own world, so the second one does not inherit a lift that has already
  // risen.
  for (bool child : {true, false}) {
    SCOPED_TRACE(child ? "the rider is the lift's child" : "the rider stands on it");
    TestWorld w{GAME_ASSETS_DIR};
    w.dt = w->time().fixedDeltaTime;
    GameObject* lift = w.Create("Lift");
    lift->AddComponent<Rigidbody>()->SetIsKinematic(true);
    lift->AddComponent<BoxCollider>()->SetSize(Vector3(3, 0.2f, 3));
    GameObject* rider = w.Create("Rider");
    // The deck's top is at 0.1 and half the rider is 0.5, so it starts just touching and settles
    // without a drop.
    rider->transform()->SetPosition(Vector3(0, 0.6f, 0));
    rider->AddComponent<Rigidbody>();
    rider->AddComponent<BoxCollider>();
    w.Step(50);  // settled on the deck
    if (child) rider->transform()->SetParent(lift->transform());
    // Heights are taken relative to the lift, since the lift itself climbs 100 * 0.02 = 2 units
    // during the loop.
    const float onDeck = rider->transform()->position().y - lift->transform()->position().y;
    float highest = onDeck;
    for (int i = 0; i < 100; ++i) {
      lift->transform()->SetPosition(lift->transform()->position() + Vector3(0, 0.02f, 0));  // 1 m/s
      w.Step();
      highest = std::max(highest, rider->transform()->position().y - lift->transform()->position().y);
    }
    // Only the child is held to the strict peak. A free rider is lifted by contact and may rise
    // briefly, so it just has to be back at its old height above the deck by the end.
    if (child) {
      EXPECT_NEAR(highest, onDeck, 0.01f) << "no hop off the deck";
    }
    EXPECT_NEAR(rider->transform()->position().y - lift->transform()->position().y, onDeck, 0.05f);
  }
}

TEST_F(PhysicsTest, DynamicMovePositionTeleportsAtOnceAndKeepsVelocity) {
  GameObject* go = tw.Create("Body");
  auto* rb = go->AddComponent<Rigidbody>();
  rb->SetUseGravity(false);
  go->AddComponent<SphereCollider>();
  tw.Step();
  rb->SetVelocity(Vector3(1, 0, 0));
  rb->MovePosition(rb->position() + Vector3(0, 0, 1));
  // Reads the position the first move has already written, so the two moves add up to z = 2. Had
  // the first been waiting for a step, this one would start from 0 again and the result would be
  // 1.
  rb->MovePosition(rb->position() + Vector3(0, 0, 1));
  EXPECT_EQ(go->transform()->position(), Vector3(0, 0, 2));
  FixedSteps(1);
  EXPECT_NEAR(go->transform()->position().z, 2, 1e-5f);
  EXPECT_NEAR(rb->velocity().x, 1, 1e-5f);
}

TEST_F(PhysicsTest, ChildrenOfABodyMoveWithItAndItsColliders) {
  Floor();
  GameObject* body = tw.Create("Body");
  body->transform()->SetPosition(Vector3(0, 5, 0));
  body->AddComponent<Rigidbody>();
  GameObject* child = Box("Child", Vector3(0, 5, 2));
  // Parenting keeps the world position here, so the child stays at (0, 5, 2) and does not become
  // offset by the body's own height.
  child->transform()->SetParent(body->transform());
  FixedSteps(30);
  EXPECT_LT(child->transform()->position().y, 4.5f);
  // The child has no Rigidbody, so its collider belongs to the body above it in the hierarchy.
  EXPECT_EQ(child->GetComponent<BoxCollider>()->attachedRigidbody(), body->GetComponent<Rigidbody>());
  RaycastHit hit;
  Vector3 at = child->transform()->position();
  ASSERT_TRUE(physics().Raycast(at + Vector3(0, 10, 0), Vector3::down, hit));
  EXPECT_EQ(hit.collider->gameObject(), child);
  EXPECT_EQ(hit.gameObject(), child);
  EXPECT_EQ(hit.rigidbody, body->GetComponent<Rigidbody>());
  // The hit has two owners: collider and gameObject() give the child that was struck, while
  // rigidbody and transform give the body that moves it. Code that wants the exact part must not
  // go through transform.
  EXPECT_EQ(hit.transform, body->transform());
  EXPECT_NEAR(hit.point.y, at.y + 0.5f, 1e-3f);
  // The ray starts 10 above the child's centre and meets the top face half a unit above that
  // centre, so it travels 9.5.
  EXPECT_NEAR(hit.distance, 10 - 0.5f, 1e-3f);
  EXPECT_EQ(hit.normal, Vector3::up);
}

// A mesh collider with no mesh has no part in its body's shape; moving the
// other children must still move their own parts.
TEST_F(PhysicsTest, ABodyWithAnEmptyMeshColliderMovesTheRightParts) {
  GameObject* body = tw.Create("Body");
  body->transform()->SetPosition(Vector3(0, 5, 0));
  auto* rb = body->AddComponent<Rigidbody>();
  rb->SetIsKinematic(true);
  GameObject* empty = tw.Create("Empty");
  empty->transform()->SetParent(body->transform(), false);
  empty->AddComponent<MeshCollider>();
  GameObject* left = Box("Left", Vector3(-2, 5, 0));
  left->transform()->SetParent(body->transform());
  GameObject* right = Box("Right", Vector3(2, 5, 0));
  right->transform()->SetParent(body->transform());
  FixedSteps(2);
  // The body is at (0, 5, 0), so this puts the box at (2, 5, 3) in the world. If the part numbers
  // counted the empty collider, the move would land on the wrong part or on none.
  right->transform()->SetLocalPosition(Vector3(2, 0, 3));
  FixedSteps(2);
  RaycastHit hit;
  ASSERT_TRUE(physics().Raycast(Vector3(2, 20, 3), Vector3::down, hit));
  EXPECT_EQ(hit.collider->gameObject(), right);
  ASSERT_TRUE(physics().Raycast(Vector3(-2, 20, 0), Vector3::down, hit));
  EXPECT_EQ(hit.collider->gameObject(), left);
  // There is no floor in this test, so a miss here shows that nothing stayed behind at the box's
  // old place.
  EXPECT_FALSE(physics().Raycast(Vector3(2, 20, 0), Vector3::down, hit));
}

TEST_F(PhysicsTest, ReparentedColliderJoinsAndLeavesTheBodyAbove) {
  GameObject* crate = Box("Crate", Vector3(0, 0, 0));
  auto* rb = crate->AddComponent<Rigidbody>();
  rb->SetIsKinematic(true);
  GameObject* hand = Box("Hand", Vector3(5, 0, 0), Vector3(0.2f, 0.2f, 0.2f));
  auto* handCollider = hand->GetComponent<BoxCollider>();
  FixedSteps(1);
  EXPECT_EQ(handCollider->attachedRigidbody(), nullptr);
  hand->transform()->SetParent(crate->transform());
  // The collider's owner is read after a step on each change of parent, both when joining and when
  // leaving.
  FixedSteps(1);
  EXPECT_EQ(handCollider->attachedRigidbody(), rb);
  // Only the crate is moved. The hand, 5 units to its side, has to arrive at (5, 0, 10) as part of
  // the crate's body for the ray below to find it.
  crate->transform()->SetPosition(Vector3(0, 0, 10));
  FixedSteps(1);
  RaycastHit hit;
  ASSERT_TRUE(physics().Raycast(Vector3(5, 5, 10), Vector3::down, hit));
  EXPECT_EQ(hit.collider, handCollider);
  hand->transform()->SetParent(nullptr);
  FixedSteps(1);
  EXPECT_EQ(handCollider->attachedRigidbody(), nullptr);
}

TEST_F(PhysicsTest, RayQueriesFollowTheRules) {
  GameObject* wall = Box("Wall", Vector3(0, 0, 5));
  GameObject* hidden = Box("Hidden", Vector3(0, 0, 8));
  hidden->layer = kIgnoreRaycastLayer;
  GameObject* handle = Box("Handle", Vector3(0, 0, 11));
  handle->layer = physics().NameToLayer("Handle");
  tw.Step();
  RaycastHit hit;
  // Nearest hit along the ray.
  ASSERT_TRUE(physics().Raycast(Vector3::zero, Vector3::forward, hit));
  EXPECT_EQ(hit.gameObject(), wall);
  EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
  EXPECT_EQ(hit.normal, Vector3::back);
  // From inside the wall, the wall is not reported; the default mask skips "Ignore Raycast".
  ASSERT_TRUE(physics().Raycast(Vector3(0, 0, 5), Vector3::forward, hit));
  // The ray starts in the wall's centre, so the wall is left out. Hidden at z = 8 is on the
  // skipped layer, which leaves Handle at 11 as the nearest candidate.
  EXPECT_EQ(hit.gameObject(), handle);
  EXPECT_TRUE(physics().Raycast(Vector3(0, 0, 6), Vector3::forward, hit, 10, kAllLayers));
  EXPECT_EQ(hit.gameObject(), hidden);
  // A mask of one layer.
  ASSERT_TRUE(physics().Raycast(Vector3::zero, Vector3::forward, hit, Mathf::Infinity, 1 << handle->layer));
  EXPECT_EQ(hit.gameObject(), handle);
  // Range, zero direction, and Linecast.
  EXPECT_FALSE(physics().Raycast(Vector3::zero, Vector3::forward, 4.4f));
  EXPECT_FALSE(physics().Raycast(Vector3::zero, Vector3::zero, hit));
  EXPECT_TRUE(physics().Linecast(Vector3::zero, Vector3(0, 0, 10)));
  // The segment from 6 to 7 lies in the gap between the wall, which ends at 5.5, and Hidden, which
  // starts at 7.5.
  EXPECT_FALSE(physics().Linecast(Vector3(0, 0, 6), Vector3(0, 0, 7)));
  auto all = physics().RaycastAll(Vector3(0, 0, -1), Vector3::forward, Mathf::Infinity, kAllLayers);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].gameObject(), wall);
  EXPECT_EQ(all[1].gameObject(), hidden);
  EXPECT_EQ(all[2].gameObject(), handle);
  EXPECT_EQ(physics().LayerToName(handle->layer), "Handle");
  // An unknown name gives -1. Check for it before building a mask, since shifting by a negative
  // count is undefined in C++.
  EXPECT_EQ(physics().NameToLayer("NoSuchLayer"), -1);
}

TEST_F(PhysicsTest, TriggersAndDisabledCollidersInQueries) {
  GameObject* zone = Box("Zone", Vector3(0, 0, 3));
  auto* zoneCollider = zone->GetComponent<BoxCollider>();
  zoneCollider->SetIsTrigger(true);
  GameObject* wall = Box("Wall", Vector3(0, 0, 6));
  tw.Step();
  RaycastHit hit;
  ASSERT_TRUE(physics().Raycast(Vector3::zero, Vector3::forward, hit));
  EXPECT_EQ(hit.gameObject(), zone);  // triggers are hit by default
  ASSERT_TRUE(physics().Raycast(Vector3::zero, Vector3::forward, hit, Mathf::Infinity, kDefaultRaycastLayers,
                                QueryTriggerInteraction::Ignore));
  EXPECT_EQ(hit.gameObject(), wall);
  // This switch decides for queries that pass no trigger argument of their own, such as the two
  // overlaps here. It takes effect without a step.
  physics().queriesHitTriggers = false;
  EXPECT_EQ(physics().OverlapSphere(Vector3(0, 0, 3), 0.1f).size(), 0u);
  physics().queriesHitTriggers = true;
  EXPECT_EQ(physics().OverlapSphere(Vector3(0, 0, 3), 0.1f).size(), 1u);
  // Switching a collider off or on also reaches queries at once; no step is run between these
  // changes and the checks. The zone stays off, so the last ray can only meet the wall.
  wall->GetComponent<BoxCollider>()->SetEnabled(false);
  zoneCollider->SetEnabled(false);
  EXPECT_FALSE(physics().Raycast(Vector3::zero, Vector3::forward, hit));
  EXPECT_FALSE(physics().CheckSphere(Vector3(0, 0, 6), 1));
  wall->GetComponent<BoxCollider>()->SetEnabled(true);
  EXPECT_TRUE(physics().Raycast(Vector3::zero, Vector3::forward, hit));
}

TEST_F(PhysicsTest, SphereCastAndOverlapSphere) {
  // The box reaches from x = 0.3 to 1.3. A ray along x = 0 misses it, while a sphere of radius 0.5
  // on the same line touches it.
  GameObject* a = Box("A", Vector3(0.8f, 0, 5));  // off the ray's line, within the sphere's reach
  GameObject* b = Box("B", Vector3(3, 0, 0));
  GameObject* c = Box("C", Vector3(-3, 0, 0));
  tw.Step();
  RaycastHit hit;
  EXPECT_FALSE(physics().Raycast(Vector3::zero, Vector3::forward, hit));
  ASSERT_TRUE(physics().SphereCast(Vector3::zero, 0.5f, Vector3::forward, hit));
  EXPECT_EQ(hit.gameObject(), a);
  // B and C have their near faces at a distance of 2.5, within the radius of 3. The closest point
  // of A is about 4.5 away.
  auto near = physics().OverlapSphere(Vector3::zero, 3);
  ASSERT_EQ(near.size(), 2u);  // in the order they joined, A is out of reach
  EXPECT_EQ(near[0]->gameObject(), b);
  EXPECT_EQ(near[1]->gameObject(), c);
  EXPECT_FALSE(physics().CheckSphere(Vector3(0, 5, 0), 1));
}

// Who enters a static trigger: a body, a kinematic body, a character.
struct MoverCase {
  // Becomes the suffix of the generated test's name, so it must be unique and made of letters,
  // digits or underscores.
  const char* name;
  int kind;  // 0 dynamic, 1 kinematic, 2 character
};

class TriggerSequence : public PhysicsTest, public ::testing::WithParamInterface<MoverCase> {};

TEST_P(TriggerSequence, EnterStayExitOnBothSides) {
  CallLog zoneLog, moverLog;
  GameObject* zone = Box("Zone", Vector3(0, 0, 0), Vector3(2, 2, 2));
  zone->GetComponent<BoxCollider>()->SetIsTrigger(true);
  zone->AddComponent<ContactSpy>()->log = &zoneLog;
  GameObject* mover = tw.Create("Mover");
  mover->transform()->SetPosition(Vector3(-5, 0, 0));
  if (GetParam().kind == 2) {
    mover->AddComponent<CharacterController>()->SetHeight(1);
  } else {
    mover->AddComponent<SphereCollider>();
    auto* rb = mover->AddComponent<Rigidbody>();
    rb->SetUseGravity(false);
    rb->SetIsKinematic(GetParam().kind == 1);
  }
  mover->AddComponent<ContactSpy>()->log = &moverLog;
  tw.Step();
  // Moves the mover the way game code would for its kind, then runs exactly one step. A character
  // covers the difference with Move; a body is teleported by its transform, and its velocity is
  // cleared so that nothing carries over into the next placement.
  auto place = [&](float x) {
    if (auto* cc = mover->GetComponent<CharacterController>())
      cc->Move(Vector3(x, 0, 0) - mover->transform()->position());
    else
      mover->transform()->SetPosition(Vector3(x, 0, 0));
    if (auto* rb = mover->GetComponent<Rigidbody>()) rb->SetVelocity(Vector3::zero);
    FixedSteps(1);
  };
  // The zone spans -1 to 1. The first two places are inside and the last two outside, which yields
  // one enter, one stay and one exit; the step at 6 shows that the exit is not repeated.
  place(0);
  place(0.2f);
  place(5);
  place(6);
  EXPECT_EQ(zoneLog.Joined(), "TriggerEnter:Mover TriggerStay:Mover TriggerExit:Mover");
  EXPECT_EQ(moverLog.Joined(), "TriggerEnter:Zone TriggerStay:Zone TriggerExit:Zone");
}

INSTANTIATE_TEST_SUITE_P(Movers, TriggerSequence,
                         ::testing::Values(MoverCase{"Dynamic", 0}, MoverCase{"Kinematic", 1},
                                           MoverCase{"Character", 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// A trigger that game code moves off a crate asleep on the floor, and back.
TEST_F(PhysicsTest, AMovedStaticTriggerLeavesAndFindsASleepingBody) {
  CallLog log;
  Floor();
  GameObject* crate = Box("Crate", Vector3(0, 0.5f, 0));
  auto* rb = crate->AddComponent<Rigidbody>();
  GameObject* zone = Box("Zone", Vector3(0, 0.5f, 0), Vector3(3, 3, 3));
  zone->GetComponent<BoxCollider>()->SetIsTrigger(true);
  zone->AddComponent<ContactSpy>()->log = &log;
  // Three seconds, enough for the crate to fall asleep. The log is cleared afterwards so that the
  // enter and the stays of this phase do not count.
  FixedSteps(150);
  ASSERT_TRUE(rb->IsSleeping());
  log.calls.clear();
  // Expected entries: three stays here although the crate sleeps, then one exit and two silent
  // steps while the zone is away, then an enter and a stay. The zone must not wake the crate by
  // moving.
  FixedSteps(3);
  zone->transform()->SetPosition(Vector3(10, 0.5f, 0));
  FixedSteps(3);
  zone->transform()->SetPosition(Vector3(0.5f, 0.5f, 0));
  FixedSteps(2);
  EXPECT_TRUE(rb->IsSleeping());
  EXPECT_EQ(log.Joined(),
            "TriggerStay:Crate TriggerStay:Crate TriggerStay:Crate TriggerExit:Crate TriggerEnter:Crate "
            "TriggerStay:Crate");
}

TEST_F(PhysicsTest, TwoStaticCollidersReportNothing) {
  CallLog log;
  GameObject* zone = Box("Zone", Vector3::zero, Vector3(2, 2, 2));
  zone->GetComponent<BoxCollider>()->SetIsTrigger(true);
  zone->AddComponent<ContactSpy>()->log = &log;
  // The wall covers x from 0 to 1 and so overlaps the zone, but neither object has a body. Both
  // spies write to one log, so an entry from either side would fail the test.
  GameObject* wall = Box("Wall", Vector3(0.5f, 0, 0));
  wall->AddComponent<ContactSpy>()->log = &log;
  FixedSteps(5);
  EXPECT_TRUE(log.calls.empty()) << log.Joined();
}

TEST_F(PhysicsTest, CollisionRecordAndTheBodyObjectOfAChildCollider) {
  CallLog floorLog, bodyLog;
  GameObject* floor = Floor();
  floor->AddComponent<ContactSpy>()->log = &floorLog;
  GameObject* body = tw.Create("Body");
  body->transform()->SetPosition(Vector3(0, 1, 0));
  auto* rb = body->AddComponent<Rigidbody>();
  auto* bodySpy = body->AddComponent<ContactSpy>();
  bodySpy->log = &bodyLog;
  GameObject* foot = Box("Foot", Vector3(0, 1, 0));
  foot->transform()->SetParent(body->transform());
  // The foot starts with its underside at 0.5 and needs about 0.32 s, or 16 steps, to land. The
  // remaining steps produce the stays.
  FixedSteps(40);
  // The body's spy sits on the parent and still hears the contact of the child's collider. The
  // floor's spy hears the same contact under the name of the collider that touched it, Foot and
  // not Body.
  EXPECT_EQ(Count(bodyLog, "CollisionEnter:Floor"), 1);
  EXPECT_EQ(Count(floorLog, "CollisionEnter:Foot"), 1);
  EXPECT_GT(Count(bodyLog, "CollisionStay:Floor"), 0);
  const Collision& c = bodySpy->last;
  EXPECT_EQ(c.gameObject, floor);
  // The floor has no Rigidbody, so the record has none either, and its transform is the floor's
  // own.
  EXPECT_EQ(c.rigidbody, nullptr);
  EXPECT_EQ(c.transform, floor->transform());
  ASSERT_GT(c.contactCount(), 0);
  EXPECT_NEAR(c.contacts[0].normal.y, 1, 1e-3f);  // away from the floor, towards the body
  EXPECT_LT(c.relativeVelocity.y, -1);            // it was falling onto the floor
  EXPECT_EQ(rb, foot->GetComponent<BoxCollider>()->attachedRigidbody());
}

TEST_F(PhysicsTest, NoExitWhenDeactivatedOrDestroyed) {
  CallLog log;
  GameObject* zone = Box("Zone", Vector3::zero, Vector3(4, 4, 4));
  zone->GetComponent<BoxCollider>()->SetIsTrigger(true);
  zone->AddComponent<ContactSpy>()->log = &log;
  auto makeBody = [&](const std::string& name, float x) {
    GameObject* go = Box(name, Vector3(x, 0, 0), Vector3(0.5f, 0.5f, 0.5f));
    go->AddComponent<Rigidbody>()->SetUseGravity(false);
    return go;
  };
  GameObject* a = makeBody("A", -1);
  GameObject* b = makeBody("B", 1);
  FixedSteps(2);
  // Two ways of vanishing from inside the zone, and neither sends an exit. Game code that counts
  // what is inside therefore cannot rely on an exit for each enter.
  a->SetActive(false);
  tw->Destroy(b);
  FixedSteps(3);
  EXPECT_EQ(Count(log, "TriggerExit:A"), 0);
  EXPECT_EQ(Count(log, "TriggerExit:B"), 0);
  EXPECT_EQ(Count(log, "TriggerEnter:A"), 1);
  // Back on, the pair starts over with an enter.
  a->SetActive(true);
  FixedSteps(1);
  EXPECT_EQ(Count(log, "TriggerEnter:A"), 2);
}

TEST_F(PhysicsTest, DeactivatingObjectsInsideACallbackIsSafe) {
  CallLog log;
  GameObject* zone = Box("Zone", Vector3::zero, Vector3(4, 4, 4));
  zone->GetComponent<BoxCollider>()->SetIsTrigger(true);
  auto* spy = zone->AddComponent<ContactSpy>();
  spy->log = &log;
  std::vector<GameObject*> bodies;
  for (int i = 0; i < 4; ++i) {
    // The boxes stand at -1.5, -0.5, 0.5 and 1.5, all inside the zone from -2 to 2, so several
    // enters are due in the same step. They are 0.4 wide and 1 apart, so they do not touch each
    // other and add no collision entries.
    GameObject* go = Box("B" + std::to_string(i), Vector3(-1.5f + i, 0, 0), Vector3(0.4f, 0.4f, 0.4f));
    go->AddComponent<Rigidbody>()->SetUseGravity(false);
    go->AddComponent<ContactSpy>()->log = &log;
    bodies.push_back(go);
  }
  // The first one in switches everything off, the zone included.
  spy->onTriggerEnter = [&](Collider*) {
    for (GameObject* go : bodies) go->SetActive(false);
    zone->SetActive(false);
  };
  FixedSteps(3);
  // One entry means that every callback still due is dropped once its objects are off, including
  // B0's own enter for the zone.
  EXPECT_EQ(log.Joined(), "TriggerEnter:B0");
}

TEST_F(PhysicsTest, IgnoreCollisionLetsTwoBodiesPass) {
  Floor();
  GameObject* low = Box("Low", Vector3(0, 0.5f, 0));
  low->AddComponent<Rigidbody>();
  GameObject* high = Box("High", Vector3(0, 3, 0));
  high->AddComponent<Rigidbody>();
  physics().IgnoreCollision(low->GetComponent<Collider>(), high->GetComponent<Collider>());
  EXPECT_TRUE(physics().GetIgnoreCollision(low->GetComponent<Collider>(), high->GetComponent<Collider>()));
  // Two seconds; the drop from 3 to 0.5 takes about 0.7. Only this pair of colliders is ignored,
  // so both boxes still land on the floor and end up in the same place.
  FixedSteps(100);
  EXPECT_NEAR(high->transform()->position().y, 0.5f, 0.05f);  // fell through onto the floor
  EXPECT_NEAR(low->transform()->position().y, 0.5f, 0.05f);
}

TEST_F(PhysicsTest, IgnoreLayerCollisionAndTheProjectMatrix) {
  Floor();
  GameObject* hand = Box("Hand", Vector3(0, 3, 0));
  hand->layer = physics().NameToLayer("Hand");
  hand->AddComponent<Rigidbody>();
  physics().IgnoreLayerCollision(hand->layer, 0);
  // Asked with the layers swapped: the setting belongs to the pair and not to an order.
  EXPECT_TRUE(physics().GetIgnoreLayerCollision(0, hand->layer));
  FixedSteps(60);
  // The floor's underside is at -1, so a centre below that means the box went through and did not
  // merely sink in.
  EXPECT_LT(hand->transform()->position().y, -1);
}

TEST_F(PhysicsTest, CharacterClimbsAStepAndStopsAtAWall) {
  Floor();
  Box("Step", Vector3(3, 0.1f, 0), Vector3(2, 0.2f, 4));  // below stepOffset
  Box("Wall", Vector3(8, 1.5f, 0), Vector3(1, 3, 4));     // far above it
  GameObject* player = tw.Create("Player");
  player->transform()->SetPosition(Vector3(0, 1.1f, 0));
  auto* cc = player->AddComponent<CharacterController>();
  tw.Step();
  for (int i = 0; i < 30; ++i) {
    cc->SimpleMove(Vector3::zero);
    tw.Step();
  }
  EXPECT_TRUE(cc->isGrounded());
  // Half the capsule's height plus the skin, the gap the controller keeps between itself and the
  // ground.
  EXPECT_NEAR(player->transform()->position().y, 1 + cc->skinWidth, 0.03f);
  bool wasHigher = false;
  // At 3 per second for three seconds the character could cover 9 units, but the wall stops it
  // before 7. The remaining frames press against the wall, so the flags and velocity checked below
  // are those of a blocked move.
  for (int i = 0; i < 180; ++i) {
    cc->SimpleMove(Vector3(3, 0, 0));
    tw.Step();
    float x = player->transform()->position().x;
    // The step's top is at 0.2 and spans x from 2 to 4. This window keeps clear of both edges, so
    // a height above 1.15 means standing on the step and not climbing onto it.
    if (x > 2.6f && x < 3.4f) wasHigher |= player->transform()->position().y > 1.15f;
  }
  EXPECT_TRUE(wasHigher) << "never stood on the step";
  Vector3 p = player->transform()->position();
  EXPECT_NEAR(p.x, 8 - 0.5f - 0.5f - cc->skinWidth, 0.05f);  // stopped at the wall
  EXPECT_TRUE(HasFlag(cc->collisionFlags(), CollisionFlags::Sides));
  EXPECT_TRUE(cc->isGrounded());
  // The velocity reports what the move achieved, not the 3 that was asked for.
  EXPECT_NEAR(cc->velocity().x, 0, 0.05f);
}

TEST_F(PhysicsTest, CharacterTeleportsWithItsTransformAndIsBlockedByBodies) {
  Floor();
  GameObject* player = tw.Create("Player");
  auto* cc = player->AddComponent<CharacterController>();
  player->transform()->SetPosition(Vector3(0, 1.1f, 0));
  GameObject* crate = Box("Crate", Vector3(10, 0.5f, 0));
  crate->AddComponent<Rigidbody>()->SetIsKinematic(true);
  tw.Step();
  player->transform()->SetPosition(Vector3(8, 1.1f, 0));
  // No step runs after the teleport, so Move itself has to pick up the new position. Starting from
  // the old x = 0 it would end at 5 and fail the lower bound; from 8 it is stopped by the crate's
  // face at 9.5, less the radius of 0.5.
  cc->Move(Vector3(5, 0, 0));
  EXPECT_LT(player->transform()->position().x, 10 - 0.5f - 0.5f + 0.01f);
  EXPECT_GT(player->transform()->position().x, 8.5f);
}

TEST_F(PhysicsTest, BadDataIsLoggedAndClamped) {
  GameObject* go = Box("Crate", Vector3(0, 2, 0), Vector3(1, 0, 1));
  FixedSteps(1);
  EXPECT_TRUE(tw.Logged("BoxCollider on Crate: size")) << "a zero-size box is reported with its object";
  auto* rb = go->AddComponent<Rigidbody>();
  rb->SetMass(-3);
  // A negative mass is replaced by 1, not by its absolute value.
  EXPECT_EQ(rb->mass(), 1);
  EXPECT_TRUE(tw.Logged("mass -3"));
  rb->AddForce(Vector3(NAN, 0, 0));
  rb->SetVelocity(Vector3(0, INFINITY, 0));
  FixedSteps(2);
  go->transform()->SetPosition(Vector3(NAN, 0, 0));
  FixedSteps(2);
  EXPECT_TRUE(tw.Logged("Crate has a position or rotation that is not a number"));
  // The log alone is not enough: the object must also have a finite position again, or the bad
  // value would spread to whatever reads its transform.
  Vector3 p = go->transform()->position();
  EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
  RaycastHit hit;
  EXPECT_FALSE(physics().Raycast(Vector3(NAN, 0, 0), Vector3::down, hit));
  GameObject* mesh = tw.Create("Mesh");
  mesh->AddComponent<MeshCollider>()->SetMeshName("models/missing.json");
  tw.Step();
  EXPECT_TRUE(tw.Logged("missing.json"));
}

TEST_F(PhysicsTest, MeshCollidersFromBuiltins) {
  GameObject* plane = tw.Create("Plane");
  plane->AddComponent<MeshCollider>()->SetMeshName("builtin/plane");
  GameObject* ball = tw.Create("Ball");
  ball->transform()->SetPosition(Vector3(0, 3, 0));
  auto* mc = ball->AddComponent<MeshCollider>();
  mc->SetMeshName("builtin/sphere");
  // The ball gets a dynamic body, and Bullet's triangle meshes are meant for static objects, so
  // the mesh has to be used as a convex shape.
  mc->SetConvex(true);
  ball->AddComponent<Rigidbody>();
  tw.Step();
  RaycastHit hit;
  ASSERT_TRUE(physics().Raycast(Vector3(4.9f, 1, 4.9f), Vector3::down, hit));
  EXPECT_EQ(hit.gameObject(), plane);
  EXPECT_FALSE(physics().Raycast(Vector3(4.9f, -1, 4.9f), Vector3::up, hit));  // one-sided
  EXPECT_FALSE(physics().Raycast(Vector3(5.1f, 1, 0), Vector3::down, hit));    // 10 x 10
  FixedSteps(100);
  EXPECT_NEAR(ball->transform()->position().y, 0.5f, 0.05f);
}

TEST_F(PhysicsTest, HingeJointHoldsAPendulum) {
  GameObject* bob = Box("Bob", Vector3(2, 5, 0), Vector3(0.2f, 0.2f, 0.2f));
  bob->AddComponent<Rigidbody>();
  auto* hinge = bob->AddComponent<HingeJoint>();
  // In the bob's own space: (2, 5, 0) + (-2, 0, 0) is the pivot, which makes the arm 2 long. The
  // axis along z keeps the swing in the xy plane, hence the check that z stays 0.
  hinge->anchor = Vector3(-2, 0, 0);  // the pivot at (0, 5, 0)
  hinge->axis = Vector3::forward;
  FixedSteps(60);
  Vector3 p = bob->transform()->position();
  EXPECT_NEAR((p - Vector3(0, 5, 0)).Magnitude(), 2, 0.05f);
  EXPECT_LT(p.y, 4.5f);
  EXPECT_NEAR(p.z, 0, 1e-3f);
}

TEST_F(PhysicsTest, OverlapPointAndTapRayOn2DColliders) {
  GameObject* button = tw.Create("Button");
  button->transform()->SetPosition(Vector3(2, 1, 0));
  button->AddComponent<BoxCollider2D>()->size = Vector2(2, 1);
  GameObject* coin = tw.Create("Coin");
  coin->transform()->SetPosition(Vector3(-2, 0, 0));
  coin->AddComponent<CircleCollider2D>()->radius = 0.5f;
  tw.Step();
  // Both points are close to the edge of their shapes. The button covers x 1 to 3 and y 0.5 to
  // 1.5; the coin's point is about 0.42 from its centre, inside the radius of 0.5.
  EXPECT_EQ(physics().OverlapPoint(Vector2(2.9f, 1.4f))->gameObject(), button);
  EXPECT_EQ(physics().OverlapPoint(Vector2(-2.3f, 0.3f))->gameObject(), coin);
  EXPECT_EQ(physics().OverlapPoint(Vector2(0, 0)), nullptr);
  RaycastHit2D hit = physics().Raycast2D(Vector2(-5, 0), Vector2(1, 0));
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit.collider->gameObject(), coin);
  // The ray runs along y = 0, below the button, and meets the coin's edge at x = -2.5 after
  // starting from -5.
  EXPECT_NEAR(hit.distance, 2.5f, 1e-4f);
  // A ray along z, as from a tap on the screen, is matched against the flat shapes by where it
  // crosses them: (2.5, 1.2) lies on the button.
  RaycastHit2D tap = physics().GetRayIntersection2D(Ray(Vector3(2.5f, 1.2f, -10), Vector3::forward));
  ASSERT_TRUE(tap);
  EXPECT_EQ(tap.collider->gameObject(), button);
}

TEST_F(PhysicsTest, SceneFieldsAndDumpNames) {
  ASSERT_TRUE(tw.LoadSceneJson(R"({"objects": [
    {"id": 1, "name": "Player", "components": [
      {"component": "Rigidbody", "mass": 3, "isKinematic": true, "constraints": ["FreezeRotation", "FreezePositionY"]},
      {"component": "CapsuleCollider", "radius": 0.4, "height": 1.8, "center": [0, 0.9, 0]}]}]})"));
  auto* rb = tw->Find("Player")->GetComponent<Rigidbody>();
  ASSERT_NE(rb, nullptr);
  EXPECT_EQ(rb->mass(), 3);
  EXPECT_TRUE(rb->isKinematic());
  // The scene lists constraints by name, and the loader has to combine them into one set of flags.
  EXPECT_EQ(rb->constraints(), RigidbodyConstraints::FreezeRotation | RigidbodyConstraints::FreezePositionY);
  auto* cap = tw->Find("Player")->GetComponent<CapsuleCollider>();
  EXPECT_FLOAT_EQ(cap->height(), 1.8f);
  EXPECT_EQ(cap->center(), Vector3(0, 0.9f, 0));
  const ClassInfo* info = Registry::Default().Find("Rigidbody");
  ASSERT_NE(info, nullptr);
  EXPECT_NE(info->FindField("velocity"), nullptr);
  EXPECT_NE(info->FindField("isKinematic"), nullptr);
}

// A behaviour asking for physics in a world built without it stops that
// callback with a logged error; the world and the behaviour go on.
class AsksForPhysics : public Behaviour {
 public:
  // The first counts callbacks that began, the second those that got past the physics call. A
  // difference shows that control left Update at that call.
  int asked = 0, answered = 0;
  void Update() override {
    ++asked;
    physics().Raycast(Vector3::zero, Vector3::forward);
    ++answered;
  }
};

TEST(PhysicsAccess, AWorldWithoutPhysicsLogsTheCallerInsteadOfCrashing) {
  // Declared before the world that points to it, so it is destroyed after it. With only the core
  // classes registered, the world has no Physics to hand out.
  Registry bare;
  RegisterCoreClasses(bare);
  WorldOptions o = TestWorld::Options();
  o.registry = &bare;
  TestWorld tw(o);
  auto* b = tw.Create("Asker")->AddComponent<AsksForPhysics>();
  tw.Step(3);
  // The failed callback does not disable the behaviour: it is called in each of the three frames,
  // while the error is logged once.
  EXPECT_EQ(b->asked, 3);
  EXPECT_EQ(b->answered, 0);
  EXPECT_EQ(tw.LogCount("this world has no Physics system"), 1);  // once per object and callback
  EXPECT_TRUE(tw.Logged("Asker"));
}

TEST(PhysicsSolids, ShapesOfAnObjectAreItsEnabledSolidCollidersAsLocalBoxes) {
  RegisterPhysicsClasses(Registry::Default());
  TestWorld tw;
  GameObject* go = tw.Create("Solid");
  auto* box = go->AddComponent<BoxCollider>();
  box->SetSize(Vector3(2, 3, 4));
  box->SetCenter(Vector3(0, 1, 0));
  go->AddComponent<SphereCollider>()->SetRadius(0.25f);
  auto* capsule = go->AddComponent<CapsuleCollider>();
  capsule->SetRadius(0.5f);
  capsule->SetHeight(3);
  // Direction 2 lays the capsule along z, so its box is 1 x 1 x 3, with the radius doubled across
  // and the height lengthwise.
  capsule->SetDirection(2);
  auto* shortCapsule = go->AddComponent<CapsuleCollider>();
  shortCapsule->SetRadius(1);
  // The radius of 1 makes it 2 wide, so the height of 0.5 counts as 2 and the box becomes a cube
  // of that size.
  shortCapsule->SetHeight(0.5f);  // never shorter than its width
  go->AddComponent<MeshCollider>()->SetMeshName("builtin/plane");
  go->AddComponent<BoxCollider>()->SetIsTrigger(true);
  go->AddComponent<BoxCollider>()->SetEnabled(false);
  go->AddComponent<CharacterController>();

  std::vector<SolidShape> shapes = Physics::SolidShapesOf(*go);
  // Eight components were added; the trigger, the disabled box and the character controller do not
  // count as solids. This has to be an ASSERT, because the loop below indexes the expected table
  // by the number of shapes returned.
  ASSERT_EQ(shapes.size(), 5u);
  // Rows follow the order in which the colliders were added. A mesh is described by its name with
  // zero centre and size, a box by its measurements with an empty name.
  struct Want {
    SolidShape::Type type;
    Vector3 center, size;
    std::string mesh;
  } want[] = {
      {SolidShape::Type::Box, Vector3(0, 1, 0), Vector3(2, 3, 4), ""},
      {SolidShape::Type::Box, Vector3::zero, Vector3(0.5f, 0.5f, 0.5f), ""},
      {SolidShape::Type::Box, Vector3::zero, Vector3(1, 1, 3), ""},
      {SolidShape::Type::Box, Vector3::zero, Vector3(2, 2, 2), ""},
      {SolidShape::Type::Mesh, Vector3::zero, Vector3::zero, "builtin/plane"},
  };
  for (size_t i = 0; i < shapes.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(shapes[i].type, want[i].type);
    EXPECT_EQ(shapes[i].center, want[i].center);
    EXPECT_EQ(shapes[i].size, want[i].size);
    EXPECT_EQ(shapes[i].mesh, want[i].mesh);
  }
}

}  // namespace
