// Working on what a hand holds: pulling, climbing a handle, letting go, and
// what happens when the held thing is destroyed.

#include "launcher_rig.h"

namespace {

using L = LauncherTest;

struct PullCase {
  const char* name;
  int layer;
  bool pulled;
};

TEST_F(L, OnlyObjectsOffTheNamedLayersArePulledAtDragSpeed) {
  const PullCase cases[] = {
      {"crate", kCrateLayer, true},        {"Default", 0, false},
      {"scanner", kScannerLayer, false},   {"supply", kSupplyLayer, false},
      {"receiver", kReceiverLayer, false},
  };
  for (const PullCase& c : cases) {
    SetUp();
    SCOPED_TRACE(c.name);
    kit->grabbableLayer = 1 << c.layer;
    GameObject* target = Target("Target", c.layer, kLeft, 3);
    Settle();
    Down(0);
    ASSERT_EQ(kit->leftGrabbed(), target);
    for (int i = 0; i < 120 && kit->delayDrag > 0; ++i) tw->Step();
    const Vector3 before = target->transform()->position();
    tw->Step();
    const Vector3 after = target->transform()->position();
    if (c.pulled) {
      EXPECT_NEAR((after - before).Magnitude(), kit->dragSpeed * dt(), 1e-4);
      // Towards the launcher.
      EXPECT_LT((after - player->transform()->position()).Magnitude(),
                (before - player->transform()->position()).Magnitude());
      EXPECT_TRUE(kit->hasbeengrabbed);
    } else {
      EXPECT_VEC_NEAR(after, before, 1e-6);
      EXPECT_FALSE(kit->hasbeengrabbed);
    }
  }
}

// Pulled into the player's body the object would shove the player back, so
// it stops within reach of the hand and is held there, a falling body too.
TEST_F(L, APulledObjectStopsWithinReachAndIsHeldThere) {
  for (bool falls : {false, true}) {
    SetUp();
    SCOPED_TRACE(falls ? "a body under gravity" : "a bare collider");
    GameObject* crate = Target("Crate", kCrateLayer, kLeft, 3);
    Settle();
    Down(0);
    ASSERT_EQ(kit->leftGrabbed(), crate);
    tw->StepSeconds(0.7);
    const Vector3 player0 = player->transform()->position();
    auto distance = [&] { return (crate->transform()->position() - player->transform()->position()).Magnitude(); };
    EXPECT_GT(distance(), kit->pullReach + 0.5f) << "still on its way";
    tw->StepSeconds(2.0);
    EXPECT_NEAR(distance(), kit->pullReach, 0.02f);
    EXPECT_TRUE(kit->hasbeengrabbed) << "held within reach still counts as pulled";
    if (falls) crate->AddComponent<Rigidbody>();  // let go of by physics, not by the hand
    tw->StepSeconds(1.0);
    EXPECT_NEAR(distance(), kit->pullReach, 0.02f);
    EXPECT_VEC_NEAR(player->transform()->position(), player0, 1e-4);
  }
}

// A second press lets either hand go: the slot empties, the hand is home
// under its parent and rides its holder again from the next frame.
TEST_F(L, ASecondPressLetsEitherHandGoHome) {
  for (int button : {0, 1}) {
    SetUp();
    SCOPED_TRACE(button);
    const float x = button == 0 ? kLeft : kRight;
    GameObject* crate = Target("Crate", kCrateLayer, x, 3);
    Settle();
    Tap(button);
    ASSERT_EQ(button == 0 ? kit->leftGrabbed() : kit->rightGrabbed(), crate);
    tw->StepSeconds(0.5);
    Tap(button);
    EXPECT_FALSE(button == 0 ? kit->leftGrabbed() : kit->rightGrabbed());
    EXPECT_FALSE(button == 0 ? kit->leftHandGrabbed : kit->rightHandGrabbed);
    GameObject* hand = button == 0 ? leftHand : greenHand;
    EXPECT_EQ(hand->transform()->parent(), (button == 0 ? leftHome : greenHome)->transform());
    Transform* holder = button == 0 ? kit->ogposleft.Get() : kit->ogposright.Get();
    EXPECT_VEC_NEAR(hand->transform()->position(), holder->position(), 1e-5);
    EXPECT_EQ(Sounds(kit->handretract, 0.5f), 1);
  }
}

TEST_F(L, AFlareSlotHandNeverPulls) {
  KeyTap(KeyCode::Alpha3);
  GameObject* crate = Target("Crate", kCrateLayer, kRight, 3);
  Settle();
  Down(1);
  ASSERT_EQ(kit->rightGrabbed(), crate);
  const Vector3 start = crate->transform()->position();
  tw->StepSeconds(1.0);
  EXPECT_VEC_NEAR(crate->transform()->position(), start, 1e-6);
}

class Climb : public LauncherTest {
 protected:
  void SetUp() override {
    LauncherTest::SetUp();
    // A handle 2 up and 2 ahead of the left hand, which looks up at it.
    handleObj = tw->Create("Handle");
    handleObj->layer = kHandleLayer;
    handleObj->transform()->SetPosition(Vector3(kLeft, 3, 2));
    auto* box = handleObj->AddComponent<BoxCollider>();
    box->SetSize(Vector3(0.3f, 0.3f, 0.3f));
    box->SetIsTrigger(true);  // the body climbs right up to it
    kit->ogposleft->SetLocalRotation(Quaternion::Euler(-45, 0, 0));
    Settle();
  }
  GameObject* handleObj = nullptr;
};

TEST_F(Climb, HandleClimbLetsGoOnceAtTheTop) {
  Down(0);
  ASSERT_EQ(kit->leftGrabbed(), handleObj);
  double time = 0;
  while (!kit->hasReleasedOnce() && time < 5) {
    tw->Step();
    time += dt();
  }
  ASSERT_TRUE(kit->hasReleasedOnce()) << "never reached the top";
  EXPECT_GE(player->transform()->position().y, 3 - 1e-4);
  EXPECT_FALSE(kit->leftHandGrabbed);
  EXPECT_EQ(leftHand->transform()->parent(), nullptr) << "let go to no parent";
  EXPECT_EQ(kit->leftGrabbed(), handleObj) << "the slot still records the handle";
  EXPECT_TRUE(kit->hasbeengrabbed);
  EXPECT_EQ(Sounds(kit->handretract, 1.0f), 1);
  EXPECT_EQ(Sounds(kit->handretract, 0.5f), 1);

  tw->StepSeconds(1.0);  // still held: no more climbing, no second let-go
  EXPECT_EQ(Sounds(kit->handretract, 1.0f), 1);
  EXPECT_TRUE(leftCable->enabled());

  Up(0);
  Tap(0);  // the next press is a release
  EXPECT_FALSE(kit->leftGrabbed());
  EXPECT_FALSE(kit->hasbeengrabbed);
  EXPECT_EQ(Sounds(kit->handretract, 0.5f), 2);
  EXPECT_EQ(leftHand->transform()->parent(), leftHome->transform());
}

// After the let-go at the top nothing climbs until a release by key, but
// dipping below the handle re-arms the let-go. (The right hand holds on to
// a fixed post meanwhile, so the held key keeps working on the handle.)
TEST_F(Climb, DippingBelowTheHandleRearmsTheLetGoWithoutClimbing) {
  kit->grabbableLayer = kit->grabbableLayer | 1;
  Target("Post", 0, kRight, 3);
  Settle();
  Tap(1);
  ASSERT_TRUE(kit->rightHandGrabbed);
  Down(0);
  for (int i = 0; i < 600 && !kit->hasReleasedOnce(); ++i) tw->Step();
  ASSERT_TRUE(kit->hasReleasedOnce());
  body->SetVelocity(Vector3::zero);
  body->SetPosition(Vector3(0, 2, 1.5f));  // below the handle
  tw->Step(2);
  EXPECT_FALSE(kit->hasReleasedOnce()) << "re-armed";
  const Vector3 held = player->transform()->position();
  tw->StepSeconds(0.5);
  EXPECT_VEC_NEAR(player->transform()->position(), held, 1e-5);  // no force and no climbing move
  EXPECT_NEAR(body->velocity().y, 0, 1e-5);
  body->SetPosition(Vector3(0, 3.2f, 1.5f));  // level again
  tw->Step(2);
  EXPECT_TRUE(kit->hasReleasedOnce());
  EXPECT_EQ(Sounds(kit->handretract, 1.0f), 2) << "let go a second time";
}

// Pulling a crate with the other hand blocks handle climbing until that
// hand lets go by key.
TEST_F(Climb, APulledCrateBlocksClimbingUntilItsReleaseByKey) {
  Target("Crate", kCrateLayer, kRight, 3);
  Settle();
  Down(1);
  for (int i = 0; i < 300 && !kit->hasbeengrabbed; ++i) tw->Step();
  ASSERT_TRUE(kit->hasbeengrabbed);
  Down(0);
  ASSERT_EQ(kit->leftGrabbed(), handleObj);
  const Vector3 start = player->transform()->position();
  tw->StepSeconds(1.0);
  EXPECT_VEC_NEAR(player->transform()->position(), start, 1e-5);
  Up(1);
  Down(1);  // a press with the slot full lets the crate go
  EXPECT_FALSE(kit->rightGrabbed());
  EXPECT_FALSE(kit->hasbeengrabbed);
  tw->StepSeconds(0.3);
  EXPECT_GT(player->transform()->position().y, start.y + 0.5f) << "climbing again";
}

TEST_F(Climb, AFallingBodyStillClimbsToTheHandle) {
  // From the ground, under gravity: fall speed must not outrun the climb.
  GameObject* ground = tw->Create("Ground");
  ground->transform()->SetPosition(Vector3(0, -0.5f, 0));
  ground->AddComponent<BoxCollider>()->SetSize(Vector3(10, 1, 10));
  body->SetUseGravity(true);
  handleObj->GetComponent<BoxCollider>()->SetSize(Vector3(0.6f, 0.6f, 0.6f));
  tw->Step(30);
  Down(0);
  ASSERT_EQ(kit->leftGrabbed(), handleObj);
  tw->StepSeconds(3.0);
  EXPECT_TRUE(kit->hasReleasedOnce());
  EXPECT_EQ(Sounds(kit->handretract, 1.0f), 1);
}

TEST_F(Climb, BothKeysClimbTwiceAsFarPerFrame) {
  auto stepAlong = [&](bool both) {
    const Vector3 before = player->transform()->position();
    const Vector3 d = (handleObj->transform()->position() - before).Normalized();
    tw->Step();
    const float expected = (both ? 2 : 1) * kit->dragSpeed * dt() * d.z;
    EXPECT_NEAR(player->transform()->position().z - before.z, expected, 2e-3) << (both ? "both" : "one");
  };
  Down(0);
  for (int i = 0; i < 120 && kit->delayDrag > 0; ++i) tw->Step();
  tw->Step();
  stepAlong(false);
  Down(1);  // the right hand misses; both buttons climb the left hand's handle
  for (int i = 0; i < 120 && kit->delayDrag > 0; ++i) tw->Step();
  tw->Step();
  EXPECT_FLOAT_EQ(kit->upforce, 0.0002f);
  stepAlong(true);
}

TEST_F(Climb, TheFlareLauncherHoldsAHandleButNeverClimbs) {
  KeyTap(KeyCode::Alpha3);
  const Vector3 start = player->transform()->position();
  Down(0);
  ASSERT_EQ(kit->leftGrabbed(), handleObj);
  tw->StepSeconds(1.5);
  EXPECT_VEC_NEAR(player->transform()->position(), start, 1e-5);
}

struct LevelCase {
  const char* name;
  float handleY;  // the launcher stands at y = 1
  float pitch;    // the left hand aims at the handle
};

TEST_F(L, AHandleLevelWithOrBelowTheLauncherLetsGoRightAfterTheDelay) {
  const LevelCase cases[] = {{"level", 1, 0}, {"below", 0, 26.565f}};
  for (const LevelCase& c : cases) {
    SetUp();
    SCOPED_TRACE(c.name);
    GameObject* handleObj = Target("Handle", kHandleLayer, kLeft, 2, 0.3f);
    handleObj->transform()->SetPosition(Vector3(kLeft, c.handleY, 2));
    kit->ogposleft->SetLocalRotation(Quaternion::Euler(c.pitch, 0, 0));
    Settle();
    const Vector3 start = player->transform()->position();
    Down(0);
    ASSERT_EQ(kit->leftGrabbed(), handleObj);
    while (!kit->hasReleasedOnce() && kit->delayDrag > 0) tw->Step();
    // The first frame whose countdown reached zero lets go, once.
    EXPECT_TRUE(kit->hasReleasedOnce());
    EXPECT_LE(kit->delayDrag, 0);
    EXPECT_GT(kit->delayDrag, -dt());
    EXPECT_FALSE(kit->leftHandGrabbed);
    EXPECT_EQ(leftHand->transform()->parent(), nullptr);
    EXPECT_EQ(Sounds(kit->handretract, 1.0f), 1);
    EXPECT_EQ(Sounds(kit->handretract, 0.5f), 1);
    tw->StepSeconds(0.5);
    EXPECT_VEC_NEAR(player->transform()->position(), start, 1e-5);
    EXPECT_EQ(Sounds(kit->handretract, 1.0f), 1);
  }
}

TEST_F(L, DestroyingAHeldObjectGivesTheHandBack) {
  GameObject* crate = Target("Crate", kCrateLayer, kLeft, 3);
  Settle();
  Down(0);
  tw->StepSeconds(0.5);
  ASSERT_EQ(leftHand->transform()->parent(), crate->transform());
  w().Destroy(crate);
  tw->Step();
  ASSERT_TRUE(kit->leftHand.Get()) << "the hand survives";
  EXPECT_EQ(leftHand->transform()->parent(), leftHome->transform());
  EXPECT_FALSE(kit->leftGrabbed());
  EXPECT_FALSE(kit->leftHandGrabbed);
  tw->Step();
  EXPECT_FALSE(leftCable->enabled());
  EXPECT_VEC_NEAR(leftHand->transform()->position(), kit->ogposleft->position(), 1e-5);
  Up(0);
  // And it fires again.
  GameObject* next = Target("Next", kCrateLayer, kLeft, 3);
  Settle();
  Down(0);
  EXPECT_EQ(kit->leftGrabbed(), next);
}

TEST_F(L, DestroyingTheParentOfAHeldObjectGivesTheHandBackToo) {
  GameObject* rack = tw->Create("Rack");
  GameObject* crate = Target("Crate", kCrateLayer, kLeft, 3);
  crate->transform()->SetParent(rack->transform());
  Settle();
  Down(0);
  w().Destroy(rack);
  tw->Step();
  ASSERT_TRUE(kit->leftHand.Get());
  EXPECT_EQ(leftHand->transform()->parent(), leftHome->transform());
  EXPECT_FALSE(kit->leftGrabbed());
}

TEST_F(L, DestroyingACarriedBatteryUnlocksTheTools) {
  GameObject* battery = Target("Battery", kBatteryLayer, kLeft, 2, 0.3f);
  Settle();
  Tap(0);
  ASSERT_TRUE(kit->holdingBattery);
  w().Destroy(battery);
  tw->Step();
  EXPECT_FALSE(kit->holdingBattery);
  EXPECT_FALSE(kit->leftGrabbed());
  KeyTap(KeyCode::Alpha2);
  EXPECT_TRUE(kit->purplehandout);
}

}  // namespace
