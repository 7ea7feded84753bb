// The rope hands: a hand's out/stuck/home cycle, the rope limits that fling
// the player and haul the hands in, the on-screen control, the hook rig that
// one click both grabs and releases, and holding a prop with Fire1.

#include <algorithm>
#include <cmath>

#include "platform/input/input.h"
#include "platform/math/mathf.h"
#include "platform/physics/character_controller.h"
#include "platform/render/effects.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectables.h"
#include "rope_world.h"

namespace {

// A turn worked out from a zero surface normal could yield NaN, which this catches in any of the
// four components.
bool Finite(const Quaternion& q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// An eye at (0, 1, 0) looking along +z with one rope hand half a unit ahead.
class GrabHandsTest : public RopeTest {
 protected:
  // The hand is the eye's child, so its home in the world is (0, 1, 0.5) and moves with the eye.
  // Tests that need a gradual flight or return lower the speeds after this.
  void SetUp() override {
    RopeTest::SetUp();
    eye = At("Eye", Vector3(0, 1, 0));
    cam = eye->AddComponent<Camera>();
    handObject = At("Hand", Vector3(0, 0, 0.5f), eye);
    hand = RopeHand(handObject, Hands::Right);
    hand->Cam = cam;
    hand->HandCollisionMask = 1;  // Default
    hand->ShootSpeed = 60;        // a whole flight in one frame at 60 frames a second
    hand->RetractSpeed = 0.2f;    // a whole return in one step
    tw->Step();
  }
  // World position, not local, so that it can be compared with ShotPos.
  Vector3 HandAt() const { return handObject->transform()->position(); }

  GameObject* eye = nullptr;
  Camera* cam = nullptr;
  GameObject* handObject = nullptr;
  GrabHands* hand = nullptr;
};

// Follows one full cycle frame by frame. UsingHand with a capital is the request set from outside;
// usingHand is the hand's own state, which outlasts the request until the hand is home.
TEST_F(GrabHandsTest, HoldSendsTheHandOutItSticksTurnedToTheWallAndLettingGoBringsItHome) {
  // The wall is centred at z = 10 and one unit deep, so the face the shot meets is at 9.5.
  Wall(Vector3(0, 1, 10), Vector3(4, 4, 1));
  tw->Step();
  const Vector3 home = HandAt();

  hand->UsingHand = true;
  tw->Step();  // aims: the target is the wall's face; the hand has not moved yet
  EXPECT_TRUE(hand->usingHand);
  EXPECT_NEAR(hand->ShotPos.z, 9.5f, 1e-3f);
  EXPECT_NEAR(hand->ShotRot.z, -1, 1e-3f);
  EXPECT_NEAR(Vector3::Distance(HandAt(), home), 0, 1e-4f);

  tw->Step();  // flies there
  EXPECT_NEAR(Vector3::Distance(HandAt(), hand->ShotPos), 0, 1e-3f);
  EXPECT_FALSE(hand->FreezeDontMove);
  EXPECT_FALSE(hand->Grabbing);

  // Sticking is decided from the distance found at the start of the frame, so it comes one frame
  // after the arrival.
  tw->Step();  // within reach: stuck and holding, its palm on the wall
  EXPECT_TRUE(hand->FreezeDontMove);
  EXPECT_TRUE(hand->Grabbing);
  // The hand's down axis lies along the wall's outward normal (0, 0, -1), which means its up axis
  // points into the wall.
  EXPECT_NEAR(Vector3::Dot(-handObject->transform()->up(), Vector3(0, 0, -1)), 1, 1e-3f);
  tw->Step(5);
  EXPECT_TRUE(hand->FreezeDontMove) << "stays while held";
  EXPECT_NEAR(Vector3::Distance(HandAt(), hand->ShotPos), 0, 1e-3f);

  // Letting go takes two frames: the first only releases the hand and sets DesfreezeHand, the
  // second moves it. Grabbing stays true in between, until the hand is home.
  hand->UsingHand = false;
  tw->Step();  // unstuck, still there
  EXPECT_FALSE(hand->FreezeDontMove);
  EXPECT_TRUE(hand->DesfreezeHand);
  EXPECT_TRUE(hand->Grabbing);
  tw->Step();  // home
  EXPECT_FALSE(hand->usingHand);
  EXPECT_FALSE(hand->Grabbing);
  EXPECT_NEAR(Vector3::Distance(HandAt(), home), 0, 1e-4f);
  // Exact equality, since the starting rotation is put back as stored and not approached by
  // turning.
  EXPECT_EQ(handObject->transform()->localRotation(), hand->rotationStart);
  tw->Step(3);
  EXPECT_NEAR(Vector3::Distance(HandAt(), home), 0, 1e-4f) << "and stays home";
}

TEST_F(GrabHandsTest, ASlowHandSticksOnlyOnceWithinSixTenthsOfItsTarget) {
  Wall(Vector3(0, 1, 10), Vector3(4, 4, 1));
  // From 9 units away each frame leaves nine tenths of the distance: 9 * 0.9^26 is about 0.58, so
  // the hand comes within 0.6 after some 26 frames. The limit of 120 merely ends the loop if it
  // never sticks.
  hand->ShootSpeed = 6;  // a tenth of the way a frame
  tw->Step();
  hand->UsingHand = true;
  tw->Step();  // aims
  bool stuck = false;
  for (int frame = 0; frame < 120 && !stuck; ++frame) {
    // Measured before the step, because this is the distance the hand itself judges by in that
    // frame.
    const float before = Vector3::Distance(HandAt(), hand->ShotPos);
    tw->Step();
    stuck = hand->FreezeDontMove;
    if (stuck)
      EXPECT_LE(before, 0.6f);
    else
      EXPECT_GT(before, 0.6f);
  }
  EXPECT_TRUE(stuck);
}

TEST_F(GrabHandsTest, AMissFliesToThePreviousTargetWithoutTurningTheHand) {
  // Before any hit the previous target is the world origin.
  hand->UsingHand = true;
  // One frame to aim and one to fly. With no surface hit there is nothing to turn to, so the
  // rotation must stay finite and equal to the starting one.
  tw->Step(2);
  EXPECT_TRUE(hand->usingHand);
  EXPECT_NEAR(HandAt().Magnitude(), 0, 1e-3f);
  EXPECT_TRUE(Finite(handObject->transform()->rotation()));
  EXPECT_EQ(handObject->transform()->localRotation(), hand->rotationStart);

  // After a hit, a miss keeps the old target but forgets the old surface.
  hand->UsingHand = false;
  tw->Step(3);
  // The plate is one unit thick around y = 5, so its lower face, which the upward shot hits, is at
  // 4.5.
  GameObject* wall = Wall(Vector3(0, 5, 0), Vector3(4, 1, 4));  // a ceiling plate: normal down
  eye->transform()->SetRotation(Quaternion::Euler(-90, 0, 0));  // look up
  tw->Step();
  hand->UsingHand = true;
  // Aim, fly, stick: the third frame is what makes Grabbing true.
  tw->Step(3);
  ASSERT_TRUE(hand->Grabbing);
  const Vector3 target = hand->ShotPos;
  hand->UsingHand = false;
  tw->Step(3);
  ASSERT_FALSE(hand->usingHand);
  // With the plate gone the next shot hits nothing, while ShotPos still holds the point on it.
  w().Destroy(wall);
  tw->Step(2);
  // Taken with the hand home and the eye still looking up, so any turn after this comes from the
  // shot.
  const Quaternion before = handObject->transform()->rotation();
  hand->UsingHand = true;
  tw->Step(2);
  EXPECT_NEAR(Vector3::Distance(HandAt(), target), 0, 1e-3f);
  // ShotPos is kept but the normal is cleared; a leftover normal would turn the hand to face a
  // surface that is no longer there.
  EXPECT_EQ(hand->hitNormal(), Vector3::zero);
  EXPECT_NEAR(Quaternion::Angle(handObject->transform()->rotation(), before), 0, 1e-3f);
}

// The first point follows exitPoint and the second enterPoint, both in world space, and they are
// refreshed as the frames run.
TEST_F(GrabHandsTest, TheCableRunsFromTheLauncherToTheHandAndAMissingEndLeavesItAlone) {
  auto* cable = At("Cable", Vector3::zero)->AddComponent<LineRenderer>();
  GameObject* launcher = At("Launcher", Vector3(0.2f, -0.3f, 0.1f), eye);
  hand->lineRender = cable;
  hand->exitPoint = launcher->transform();
  hand->enterPoint = handObject->transform();
  tw->Step();
  ASSERT_EQ(cable->positionCount(), 2);
  EXPECT_NEAR(Vector3::Distance(cable->positions[0], launcher->transform()->position()), 0, 1e-4f);
  EXPECT_NEAR(Vector3::Distance(cable->positions[1], HandAt()), 0, 1e-4f);

  hand->enterPoint.Reset();
  // Marker values: if the cable were still being written, the second point would no longer be (9,
  // 9, 9).
  cable->SetPositions({Vector3(9, 9, 9), Vector3(9, 9, 9)});
  tw->Step(2);
  EXPECT_EQ(cable->positions[1], Vector3(9, 9, 9));
  EXPECT_FALSE(tw->Logged("MissingReference"));
}

TEST_F(GrabHandsTest, AForcedReturnEndsOnceTheHandIsWithinAUnitOfHome) {
  // What remains after each step is about 0.372 of the distance, so 6 becomes 2.23 and then 0.83.
  // The first is over the one unit limit and the second under it.
  hand->RetractSpeed = 0.1f;  // each step covers about 63% of the way
  const Vector3 home = handObject->transform()->localPosition();
  handObject->transform()->SetLocalPosition(home + Vector3(0, 0, 6));
  hand->usingHand = true;
  hand->Grabbing = true;
  // A distant target keeps the hand from counting as arrived, and a shoot speed of 0 stops the
  // outward flight from moving it, so the distances checked below come from the return alone.
  hand->ShotPos = Vector3(0, 50, 0);
  hand->ShootSpeed = 0;
  hand->NotAction = true;
  tw->Step();  // 6 -> 2.2 from home: still returning
  EXPECT_TRUE(hand->NotAction);
  EXPECT_TRUE(hand->Grabbing);
  EXPECT_EQ(handObject->transform()->localRotation(), hand->rotationStart);
  tw->Step();  // 2.2 -> 0.8: done
  // The return ends where the hand is, still about 0.83 from home; this step does not snap it the
  // rest of the way.
  EXPECT_NEAR(Vector3::Distance(handObject->transform()->localPosition(), home), 6 * 0.372f * 0.372f, 0.02f);
  EXPECT_FALSE(hand->NotAction);
  EXPECT_FALSE(hand->Grabbing);
}

// The player rig of a rope level: a walker and its capsule on a body, two
// hands on the eye, and the manager that weighs the rope.
class HandsManagerTest : public RopeTest {
 protected:
  // Gravity is off, so whatever speed the body gains comes from the rope. The final frame lets the
  // components start with all references in place, and with the rope unused the player is walking.
  void SetUp() override {
    RopeTest::SetUp();
    tw->dt = 0.02f;  // one physics step a frame
    rig = At("Rig", Vector3::zero);
    manager = rig->AddComponent<HandsManager>();
    player = At("Player", Vector3(0, 1, 0));
    walker = player->AddComponent<Vexhk>();
    capsule = player->AddComponent<CharacterController>();
    body = player->AddComponent<Rigidbody>();
    body->SetUseGravity(false);
    GameObject* eye = At("Eye", Vector3(0, 0.6f, 0), player);
    left = RopeHand(At("Left", Vector3(-0.3f, 0, 0.5f), eye), Hands::Left);
    right = RopeHand(At("Right", Vector3(0.3f, 0, 0.5f), eye), Hands::Right);
    left->RetractSpeed = right->RetractSpeed = 0.2f;
    GameObject* barObject = At("Bar", Vector3::zero);
    bar = barObject->AddComponent<Image>();
    manager->fillAmount = bar;
    manager->fps = walker;
    manager->playerBody = body;
    manager->Left = left;
    manager->Right = right;
    tw->Step();
  }
  // Puts rope units of use out along +z: the right hand takes all of it but the left's share.
  void Stretch(float use, float leftShare = 0) {
    // Rope use is the two hands' distances from home, added and divided by pi, so the offset
    // multiplies by pi. A use of 20 puts the right hand about 62.8 units out; shared equally, each
    // hand goes out about 31.4.
    right->transform()->SetLocalPosition(right->StartPosition + Vector3(0, 0, use * (1 - leftShare) * Mathf::PI));
    left->transform()->SetLocalPosition(left->StartPosition + Vector3(0, 0, use * leftShare * Mathf::PI));
  }
  // Walking needs all three conditions together. Its negation would be satisfied by just one of
  // them failing, which is why the flung case also checks each one by itself.
  bool Walking() const {
    return walker->enabled() && capsule->enabled() && body->constraints() == RigidbodyConstraints::FreezeAll;
  }

  GameObject* rig = nullptr;
  HandsManager* manager = nullptr;
  GameObject* player = nullptr;
  Behaviour* walker = nullptr;
  CharacterController* capsule = nullptr;
  Rigidbody* body = nullptr;
  GrabHands* left = nullptr;
  GrabHands* right = nullptr;
  Image* bar = nullptr;
};

TEST_F(HandsManagerTest, TheRopeLimitsFlingThePlayerFromTwentyAndHaulTheHandsInFromTwentyTwo) {
  struct Case {
    float use;
    bool flung;
    bool hauledIn;
    float leftShare = 0;  // the rope is both hands' together
  };
  // Both limits include their own value: 20.0 flings and 22.0 hauls in, while 19.9 and 21.9 stay
  // just below. The last row reaches 20 as 10 from each hand, which a limit on a single hand would
  // miss.
  for (const Case c : {Case{19.9f, false, false}, Case{20.0f, true, false}, Case{21.9f, true, false},
                       Case{22.0f, true, true}, Case{20.0f, true, false, 0.5f}}) {
    SCOPED_TRACE(testing::Message() << c.use << " with " << c.leftShare << " on the left");
    SetUp();
    Stretch(c.use, c.leftShare);
    const Vector3 out = right->transform()->localPosition();
    tw->Step();
    // In the 22 case this still reads 22 although the hand is home by the end of the same frame,
    // so the use is measured before the haul.
    EXPECT_NEAR(manager->CurrentUse, c.use, 1e-3f);
    // The bar is full at the fling limit: 19.9 / 20 gives 0.995, and 22 / 20 is capped at 1.
    EXPECT_NEAR(bar->fillAmount(), std::min(c.use / 20, 1.0f), 1e-3f);
    EXPECT_EQ(Walking(), !c.flung);
    if (c.flung) {
      EXPECT_FALSE(walker->enabled());
      EXPECT_FALSE(capsule->enabled());
      EXPECT_EQ(body->constraints(), RigidbodyConstraints::FreezeRotation);
    }
    const bool home = Vector3::Distance(right->transform()->localPosition(), right->StartPosition) < 1e-3f;
    EXPECT_EQ(home, c.hauledIn);
    if (!c.hauledIn) {
      EXPECT_EQ(right->transform()->localPosition(), out);
    }
    tw->Step();  // the impulse of the first frame has acted
    // The hauled case is left out because its hands are home by now, so their middle no longer
    // gives the direction in which the impulse was aimed.
    if (c.flung && !c.hauledIn) {
      // Towards the middle of the two hands, Force units of impulse on a body of mass 1.
      const Vector3 middle = (right->transform()->position() + left->transform()->position()) * 0.5f;
      const Vector3 towards = (middle - player->transform()->position()).Normalized();
      EXPECT_GT(Vector3::Dot(body->velocity(), towards), 24.0f);
    }
    if (!c.flung) {
      EXPECT_EQ(body->velocity(), Vector3::zero);
    }
  }
}

TEST_F(HandsManagerTest, WhenTheRopeSlackensTheWalkerTakesOverAgainFromRest) {
  // 20.5 lies between the limits, so the player is flung but the hands are not hauled in. They are
  // carried along with the player and keep their local offset, so the rope stays taut until the
  // line that puts the right hand back.
  Stretch(20.5f);
  tw->Step(3);
  ASSERT_FALSE(Walking());
  ASSERT_GT(body->velocity().Magnitude(), 1.0f);
  right->transform()->SetLocalPosition(right->StartPosition);
  tw->Step();
  EXPECT_TRUE(Walking());
  // The speed has to be cleared at the handover, or the body would bring its flight into the walk;
  // the frozen constraints then hold it where it is.
  EXPECT_EQ(body->velocity(), Vector3::zero);
  const Vector3 at = player->transform()->position();
  tw->Step(5);
  EXPECT_NEAR(Vector3::Distance(player->transform()->position(), at), 0, 1e-4f) << "held in place";
}

// The instance is looked up per world. Every step is followed by a frame, because a manager takes
// its place, and a destroyed one goes away, as the world runs.
TEST_F(HandsManagerTest, TheFirstManagerIsTheInstanceAndAGoneOneIsReplacedByTheNextScenesManager) {
  EXPECT_EQ(HandsManager::instance(w()), manager);
  GameObject* second = At("Second", Vector3::zero);
  second->AddComponent<HandsManager>();
  tw->Step();
  EXPECT_EQ(HandsManager::instance(w()), manager) << "the first stays";

  w().Destroy(rig);
  tw->Step();
  // The second manager is still in the world, yet it does not move up: having lost to the first,
  // it is not reconsidered when the first goes.
  EXPECT_EQ(HandsManager::instance(w()), nullptr) << "a gone manager reads as absent";

  const std::string scene =
      R"({"objects": [{"id": 1, "name": "RigA", "components": [{"component": "HandsManager"}]}]})";
  ASSERT_TRUE(tw->LoadSceneJson(scene, "A"));
  tw->Step();
  ASSERT_NE(HandsManager::instance(w()), nullptr);
  EXPECT_EQ(HandsManager::instance(w())->gameObject()->name, "RigA");
  std::string reload = scene;
  // The second scene differs from the first in the object's name alone, so the name read at the
  // end tells which scene's manager is the instance.
  reload.replace(reload.find("RigA"), 4, "RigB");
  ASSERT_TRUE(tw->LoadSceneJson(reload, "B"));
  tw->Step();
  ASSERT_NE(HandsManager::instance(w()), nullptr);
  EXPECT_EQ(HandsManager::instance(w())->gameObject()->name, "RigB");
}

TEST_F(HandsManagerTest, AManagerWithoutHandsStopsForTheFrameAndTheHandsStillWork) {
  // Drops one of the two references after a normal start. The manager must report it in the log
  // and leave the walker, the capsule and the body's constraints alone.
  manager->Right.Reset();
  tw->Step(3);
  EXPECT_TRUE(tw->Logged("HandsManager"));
  EXPECT_TRUE(Walking()) << "nothing changed";
}

// The control sets the request, UsingHand, and not the hand's own state. Each check comes after a
// frame, so the value must also survive the hand's update.
TEST_F(RopeTest, TheOnScreenControlHoldsItsHand) {
  GrabHands* hand = RopeHand(At("Hand", Vector3::zero), Hands::Left);
  auto* control = At("Button", Vector3::zero)->AddComponent<ControlMobileHand>();
  control->Hand = hand;
  control->OnPointerDown(PointerEventData{});
  tw->Step();
  EXPECT_TRUE(hand->UsingHand);
  control->OnPointerUp(PointerEventData{});
  tw->Step();
  EXPECT_FALSE(hand->UsingHand);
}

// The hook rig: two short-range hooks with their muzzles and buttons.
class VexhookTest : public RopeTest {
 protected:
  // The left hook has a parent of its own while the right one hangs straight from the rig, so the
  // tests can tell whether each is still under its original parent. grabbableLayer is a bit mask:
  // bit 16 matches the crate's layer 16.
  void SetUp() override {
    RopeTest::SetUp();
    rig = At("Rig", Vector3(0, 1, 0));
    hook = rig->AddComponent<Vexhook>();
    hook->grabbableLayer = 1 << 16;
    homeLeft = At("HomeLeft", Vector3(-0.4f, 0, 0), rig);
    hookLeft = At("HookLeft", Vector3::zero, homeLeft);
    hookRight = At("HookRight", Vector3(0.4f, 0, 0), rig);
    hook->vexhookHandLeft = hookLeft->transform();
    hook->vexhookHandRight = hookRight->transform();
    hook->handLocationLeft = At("MuzzleLeft", Vector3(-0.1f, 0, 0), rig)->transform();
    hook->handLocationRight = At("MuzzleRight", Vector3(0.1f, 0, 0), rig)->transform();
    left = At("ButtonLeft", Vector3::zero)->AddComponent<Button>();
    right = At("ButtonRight", Vector3::zero)->AddComponent<Button>();
    hook->buttonLeft = left;
    hook->buttonRight = right;
    // Centred at z = 1.5 and half a unit deep, the crate has its front face at 1.25, within the
    // grab distance of 2.
    crate = Wall(Vector3(0, 1, 1.5f), Vector3(1, 1, 0.5f));
    crate->layer = 16;
    tw->Step();
  }
  GameObject* rig = nullptr;
  Vexhook* hook = nullptr;
  GameObject* homeLeft = nullptr;
  GameObject* hookLeft = nullptr;
  GameObject* hookRight = nullptr;
  Button* left = nullptr;
  Button* right = nullptr;
  GameObject* crate = nullptr;
};

TEST_F(VexhookTest, OneClickGrabsAndReleasesAtOnceLeavingTheHookOnWhatItHit) {
  left->Press();
  EXPECT_EQ(hookLeft->transform()->parent(), crate->transform());
  // A grabbed hook goes to the crate's centre, not to the point that was hit.
  EXPECT_EQ(hookLeft->transform()->localPosition(), Vector3::zero);
  EXPECT_EQ(hookRight->transform()->parent(), rig->transform()) << "the other side did nothing";
  tw->Step(10);
  // Released within the click: nothing reels it back to the muzzle.
  EXPECT_EQ(hookLeft->transform()->parent(), crate->transform());
  EXPECT_NEAR(Vector3::Distance(hookLeft->transform()->position(), crate->transform()->position()), 0, 1e-4f);
  right->Press();
  EXPECT_EQ(hookRight->transform()->parent(), crate->transform());
  tw->Step(10);
  EXPECT_NEAR(Vector3::Distance(hookRight->transform()->position(), crate->transform()->position()), 0, 1e-4f);
}

// A key works its side's hook as a click does, once per press, also while
// its button is hidden from the touch screen.
TEST_F(VexhookTest, ASidesKeyWorksItsHookLikeAClick) {
  hook->keyLeft = KeyCode::Alpha1;
  hook->keyRight = KeyCode::Alpha2;
  // Only the left button is disabled, so the left key must reach its hook without going through
  // the button's click.
  left->SetInteractable(false);
  tw->input().SimulateKey(KeyCode::Alpha1, true);
  tw->Step(2);
  EXPECT_EQ(hookLeft->transform()->parent(), crate->transform());
  EXPECT_EQ(hookRight->transform()->parent(), rig->transform()) << "the other side did nothing";
  tw->input().SimulateKey(KeyCode::Alpha2, true);
  tw->Step();
  EXPECT_EQ(hookRight->transform()->parent(), crate->transform());
}

// The grab alone leaves the hook being reeled in, although it is now the crate's child. It starts
// about 1.5 units from its muzzle, and each frame takes off the fraction deltaTime * grabSpeed;
// with 0.1 it would go from 1.5 to 1.35.
TEST_F(VexhookTest, AGrabOnItsOwnReelsTheHookTowardsItsMuzzleEveryFrame) {
  hook->TryGrabObjectLeft();  // as a scene event may call it, without the release
  ASSERT_EQ(hookLeft->transform()->parent(), crate->transform());
  const float before = Vector3::Distance(hookLeft->transform()->position(), hook->handLocationLeft->position());
  tw->Step();
  const float after = Vector3::Distance(hookLeft->transform()->position(), hook->handLocationLeft->position());
  EXPECT_NEAR(after, before * (1 - tw->time().deltaTime * hook->grabSpeed), 1e-3f);
  hook->ReleaseObjectLeft();
  tw->Step(3);
  // The release stops the reeling where it stands: three more frames leave the distance at the
  // value reached in the first.
  EXPECT_NEAR(Vector3::Distance(hookLeft->transform()->position(), hook->handLocationLeft->position()), after, 1e-4f);
}

TEST_F(VexhookTest, AClickWithNothingInReachLeavesTheHookAlone) {
  // The crate's front face is now at 2.75. Its layer still matches, so distance is the sole reason
  // for the miss.
  crate->transform()->SetPosition(Vector3(0, 1, 3));  // beyond grabDistance 2
  tw->Step();
  left->Press();
  EXPECT_EQ(hookLeft->transform()->parent(), homeLeft->transform());
  right->Press();
  EXPECT_EQ(hookRight->transform()->parent(), rig->transform());
}

TEST_F(VexhookTest, MoveVexhookHandBlendsTowardsTheMuzzle) {
  tw->Step();
  const Vector3 from = hookRight->transform()->position();
  const Vector3 to = hook->handLocationRight->position() + Vector3(0, 0, 5);
  // Moving the muzzle five units ahead makes the blend step large enough to measure. Nothing has
  // been grabbed, so the direct call is what moves the hook.
  hook->handLocationRight->SetPosition(to);
  hook->MoveVexhookHand(hookRight->transform(), hook->handLocationRight.Get());
  // The fraction is held to 1 at most, so a long frame lands on the muzzle instead of overshooting
  // it.
  const float k = Mathf::Clamp(tw->time().deltaTime * hook->grabSpeed, 0.0f, 1.0f);
  EXPECT_NEAR(Vector3::Distance(hookRight->transform()->position(), Vector3::Lerp(from, to, k)), 0, 1e-4f);
}

// The object is on the right layer and straight ahead, so distance is what keeps it from being
// taken. Releasing the button with nothing held must also pass without a log entry.
TEST_F(RopeTest, GrabsystemWithNothingInReachHoldsNothing) {
  auto* grab = At("Eye", Vector3(0, 1, 0))->AddComponent<Grabsystem>();
  grab->grabbableLayer = 1 << 16;
  GameObject* far = At("Far", Vector3(0, 1, 3.5f));
  far->layer = 16;
  far->AddComponent<BoxCollider>();
  tw->Step();
  tw->MouseButton(0, true);
  tw->Step();
  EXPECT_EQ(grab->held(), nullptr);
  tw->MouseButton(0, false);
  tw->Step();
  EXPECT_EQ(grab->held(), nullptr);
  EXPECT_FALSE(tw->Logged("Grabsystem"));
}

TEST_F(RopeTest, GrabsystemHoldsAPropAheadWhileFire1IsHeldAndDropsItOnRelease) {
  GameObject* eye = At("Eye", Vector3(0, 1, 0));
  auto* grab = eye->AddComponent<Grabsystem>();
  grab->grabbableLayer = 1 << 16;
  GameObject* prop = At("Prop", Vector3(0, 1, 2));
  prop->layer = 16;
  auto* rb = prop->AddComponent<Rigidbody>();
  rb->SetUseGravity(false);
  // The prop reaches from z = 1.8 to 2.2 and the wall's near face is at 2.8, so nothing stands
  // between the eye and the prop when it is grabbed.
  prop->AddComponent<BoxCollider>()->SetSize(Vector3(0.4f, 0.4f, 0.4f));
  GameObject* wall = Wall(Vector3(0, 1, 2.9f), Vector3(4, 4, 0.2f));
  (void)wall;
  tw->Step();

  tw->MouseButton(0, true);
  tw->Step();  // grabbed, not placed yet
  EXPECT_EQ(grab->held(), prop->transform());
  // While held the prop is kinematic, so forces and contacts do not work against the position it
  // is given; the release has to undo this.
  EXPECT_TRUE(rb->isKinematic());
  EXPECT_NEAR(prop->transform()->position().z, 2, 1e-3f);
  tw->Step();  // three ahead, through the wall
  EXPECT_NEAR(Vector3::Distance(prop->transform()->position(), Vector3(0, 1, 3)), 0, 1e-3f);
  eye->transform()->SetPosition(Vector3(1, 1, 0));
  // A yaw of 90 degrees turns the view to +x, so three units ahead of (1, 1, 0) is (4, 1, 0): the
  // prop follows both the position and the turn.
  eye->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
  tw->Step();
  EXPECT_NEAR(Vector3::Distance(prop->transform()->position(), Vector3(4, 1, 0)), 0, 1e-3f);

  tw->MouseButton(0, false);
  tw->Step();
  EXPECT_EQ(grab->held(), nullptr);
  EXPECT_FALSE(rb->isKinematic());
  // The eye still looks along +x, so a prop still held would be brought to x = -2; staying beyond
  // 3 shows that it was let go.
  eye->transform()->SetPosition(Vector3(-5, 1, 0));
  tw->Step();
  EXPECT_GT(prop->transform()->position().x, 3) << "no longer follows";
}

}  // namespace
