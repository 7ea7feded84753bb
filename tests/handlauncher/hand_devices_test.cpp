// The hand-operated devices: which hands a progress device takes, its 20 s
// completion and its reset, the pull to the device, the scanner door that
// knows its hand by name, the push that reveals a hand, the green hand's
// flex, the grab sound and the one-time trap.

#include "platform/anim/animator.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/physics/character_controller.h"
#include "platform/ui/graphic.h"
#include "rope_world.h"

namespace {

// kAway lies ten units from kDevice along z, far outside the zones built at the device, so moving
// a collider between the two points gives a clear enter and a clear exit.
const Vector3 kDevice(5, 1, 0);
const Vector3 kAway(5, 1, 10);

// A progress device with its hooks counted, and hands to rest in it.
class ActionerHandTest : public RopeTest {
 protected:
  // Two tests in this file's style of looping call SetUp again for each case, so the counters are
  // zeroed here; the member initialisers run just once per fixture object and would let counts
  // carry over.
  void SetUp() override {
    RopeTest::SetUp();
    enters = exits = stays = completes = 0;
    device = Zone("Device", kDevice, Vector3(1, 1, 1))->AddComponent<ActionerHand>();
    device->m_OnEnter.AddListener([this] { ++enters; });
    device->m_OnExitHand.AddListener([this] { ++exits; });
    device->m_OnStayHand.AddListener([this] { ++stays; });
    device->m_OnComplete.AddListener([this] { ++completes; });
    tw->Step();
  }
  // The hand starts at kAway, so the device sees nothing until Move brings it in. Step a frame
  // between the two, as the tests do, so that the hand has started before it arrives.
  GameObject* Hand(const std::string& name, Hands which) {
    GameObject* go = Toucher(name, kAway);
    RopeHand(go, which);
    return go;
  }
  // Sets the position outright, with no travel between, then runs two frames so that the enter or
  // exit has been delivered before the caller's checks. At 60 frames a second a single frame can
  // be shorter than the 0.02 s physics step.
  void Move(GameObject* go, Vector3 to) {
    go->transform()->SetPosition(to);
    tw->Step(2);
  }

  ActionerHand* device = nullptr;
  int enters = 0, exits = 0, stays = 0, completes = 0;
};

// Runs all six pairings of a hand with a requirement. A wrong hand must leave no trace at all: no
// enter, no stay, no progress and no exit when it goes away again.
TEST_F(ActionerHandTest, OnlyTheRequiredHandOrEitherForBoothWorksTheDevice) {
  struct Case {
    Hands hand;
    Hands required;
    bool works;
  };
  for (const Case c : {Case{Hands::Right, Hands::Right, true}, Case{Hands::Left, Hands::Right, false},
                       Case{Hands::Left, Hands::Left, true}, Case{Hands::Right, Hands::Left, false},
                       Case{Hands::Left, Hands::Booth, true}, Case{Hands::Right, Hands::Booth, true}}) {
    // Packs the pair into one number for the failure message: the hand's enum value times ten plus
    // the required one's.
    SCOPED_TRACE(static_cast<int>(c.hand) * 10 + static_cast<int>(c.required));
    // Each case needs a fresh device and zeroed counters. Without this, the second case, which
    // expects no enter, would still read the 1 left by the first.
    SetUp();
    device->RequireHand = c.required;
    GameObject* hand = Hand("Hand", c.hand);
    tw->Step();
    Move(hand, kDevice);
    EXPECT_EQ(enters, c.works ? 1 : 0);
    EXPECT_EQ(device->actioning(), c.works);
    EXPECT_EQ(device->CurrentMount > 0, c.works);
    EXPECT_EQ(stays > 0, c.works);
    // The exit is filtered like the enter, so a refused hand must not raise it. The progress has
    // to be zero in both outcomes, whether it was reset or never begun.
    Move(hand, kAway);
    EXPECT_EQ(exits, c.works ? 1 : 0);
    EXPECT_FALSE(device->actioning());
    EXPECT_EQ(device->CurrentMount, 0);
  }
}

// Booth accepts either hand, so the requirement cannot be what turns the rock away; the lack of a
// RopeHand is. The counters only go up, so a sum of 0 means that each of them is 0.
TEST_F(ActionerHandTest, AnythingWithoutARopeHandIsIgnored) {
  device->RequireHand = Hands::Booth;
  GameObject* rock = Toucher("Rock", kAway);
  tw->Step();
  Move(rock, kDevice);
  Move(rock, kAway);
  EXPECT_EQ(enters + exits + stays, 0);
}

TEST_F(ActionerHandTest, TwentySecondsCompleteItThenItFiresEveryFrameUntilTheHandLeaves) {
  GameObject* bar = At("Bar", Vector3::zero);
  device->ProgressBar = bar->AddComponent<Image>();
  GameObject* hand = Hand("Hand", Hands::Right);
  tw->Step();
  Move(hand, kDevice);
  // Progress runs at 5 a second: 19.5 s gives 97.5, and the two frames inside Move add less than
  // 0.2, so it is still short of 100. The 0.6 s that follow carry it to about 100.5.
  tw->StepSeconds(19.5);
  EXPECT_EQ(completes, 0);
  EXPECT_LT(device->CurrentMount, 100);
  // The bar shows the progress as a fraction of 100, so 97.5 reads as 0.975.
  EXPECT_NEAR(device->ProgressBar->fillAmount(), device->CurrentMount / 100, 1e-4f);
  tw->StepSeconds(0.6);
  EXPECT_GT(completes, 0);
  const int before = completes;
  // Completion is a state, not a single event: ten more frames bring exactly ten more calls. A
  // listener on m_OnComplete must therefore bear being called repeatedly.
  tw->Step(10);
  EXPECT_EQ(completes, before + 10) << "every frame while complete";
  // One frame's gain, 5 * dt, is allowed above 100, because a frame may add to the value before
  // the next physics step brings it back down.
  EXPECT_LE(device->CurrentMount, 100 + 5 * tw->dt + 1e-3f) << "the physics step holds it at the top";
  Move(hand, kAway);
  EXPECT_EQ(device->CurrentMount, 0);
  EXPECT_EQ(device->ProgressBar->fillAmount(), 0);
  // Counted after the move, since the frames within Move may still have fired the event before the
  // exit was seen.
  const int after = completes;
  tw->Step(5);
  EXPECT_EQ(completes, after);
}

// At 19 s the progress is about 95. Had any of it survived the exit, the further 15 s, worth 75,
// would have completed the device; from zero they stop well short of 100.
TEST_F(ActionerHandTest, LeavingAt19SecondsLosesEverythingAndReenteringStartsFromZero) {
  GameObject* hand = Hand("Hand", Hands::Right);
  tw->Step();
  Move(hand, kDevice);
  tw->StepSeconds(19);
  Move(hand, kAway);
  EXPECT_EQ(device->CurrentMount, 0);
  Move(hand, kDevice);
  // Move has already run two frames, so a little progress is allowed here, but less than 1.
  EXPECT_LT(device->CurrentMount, 1);
  tw->StepSeconds(15);
  EXPECT_EQ(completes, 0);
}

// The device does not wait for the last hand to leave: the exit of either accepted hand clears
// actioning and the progress gathered over the five seconds.
TEST_F(ActionerHandTest, WithBoothOneOfTwoHandsLeavingResetsTheDevice) {
  device->RequireHand = Hands::Booth;
  GameObject* right = Hand("Right", Hands::Right);
  GameObject* left = Hand("Left", Hands::Left);
  tw->Step();
  Move(right, kDevice);
  // The small offset keeps the hands from sharing one point while both stay inside the zone.
  Move(left, kDevice + Vector3(0.2f, 0, 0));
  tw->StepSeconds(5);
  Move(left, kAway);
  EXPECT_EQ(enters, 2);
  EXPECT_EQ(exits, 1);
  EXPECT_FALSE(device->actioning()) << "the right hand is still inside";
  EXPECT_EQ(device->CurrentMount, 0);
}

// The player stands exactly ten units from the puller along z and at the same height, so the pull
// shows up in z alone.
class ForceBodyTest : public RopeTest {
 protected:
  void SetUp() override {
    RopeTest::SetUp();
    player = At("Player", Vector3(0, 1, 0));
    capsule = player->AddComponent<CharacterController>();
    puller = At("Anchor", Vector3(0, 1, 10))->AddComponent<ForceBodyOnHand>();
    puller->player = player->transform();
    tw->Step();
  }
  GameObject* player = nullptr;
  CharacterController* capsule = nullptr;
  ForceBodyOnHand* puller = nullptr;
};

TEST_F(ForceBodyTest, GoItemTakePullsThePlayerThroughWallsAndOnEndTakeGivesTheCapsuleBack) {
  puller->GoItemTake();
  // The pull is a blend by k from z = 0 towards z = 10, so one call covers 10 * k; with k at 0.1
  // it would end at z = 1. The method is called by hand and checked before another frame runs.
  const float k = puller->TranslateSpeed * tw->time().deltaTime;
  EXPECT_NEAR(player->transform()->position().z, 10 * k, 1e-4f);
  EXPECT_FALSE(capsule->enabled());
  puller->OnEndTake();
  EXPECT_TRUE(capsule->enabled());
}

// At z = 9.6 the player is 0.4 from the anchor, inside the half unit. Trying the capsule both on
// and off shows that the call neither disables it nor switches it back on.
TEST_F(ForceBodyTest, WithinHalfAUnitItLeavesThePlayerAndTheCapsuleAsTheyWere) {
  for (bool on : {true, false}) {
    capsule->SetEnabled(on);
    player->transform()->SetPosition(Vector3(0, 1, 9.6f));
    puller->GoItemTake();
    EXPECT_EQ(player->transform()->position(), Vector3(0, 1, 9.6f));
    EXPECT_EQ(capsule->enabled(), on);
  }
}

// The three handlers are called directly, so neither a device nor a hand is needed.
TEST_F(RopeTest, TestCompletePrintsItsThreeLines) {
  auto* t = At("Device", Vector3::zero)->AddComponent<TestComplete>();
  t->CompleteProgress();
  t->OnEnterHand();
  t->OnExitHand();
  EXPECT_TRUE(tw->Logged("<color=red>complete hand progress</color>"));
  EXPECT_TRUE(tw->Logged("<color=red>Hand enter</color>"));
  EXPECT_TRUE(tw->Logged("<color=red>Hand exit</color>"));
}

class ScannerDoorTest : public RopeTest {
 protected:
  void SetUp() override {
    RopeTest::SetUp();
    GameObject* go = Zone("ScannerDoor", kDevice, Vector3(1, 1, 1));
    animator = go->AddComponent<Animator>();
    animator->runtimeAnimatorController =
        w().assets().Load<AnimatorController>("handlauncher/duct/scanner_door.controller.json");
    source = go->AddComponent<AudioSource>();
    // Keeps the source silent at start, so that the audio system's list holds nothing but what
    // PlaySound adds.
    source->playOnAwake = false;
    door = go->AddComponent<DoorZT4Demo>();
    door->doorAnimator = animator;
    door->audioSource = source;
    door->openDoorSound = w().assets().Load<AudioClip>("audio/door_open.wav");
    tw->Step();
  }
  // Reads the animator's parameter rather than the door's own flag; the tests check both, since
  // the two must agree.
  bool Scan() const { return animator->GetBool("scan"); }

  Animator* animator = nullptr;
  AudioSource* source = nullptr;
  DoorZT4Demo* door = nullptr;
};

// Neither collider carries a RopeHand, so the name alone decides. The other hand enters first and
// leaves while the blue one is inside, which shows that the enter and the exit both filter by
// name.
TEST_F(ScannerDoorTest, OnlyTheHandNamedBlueHandScansTheDoorOpenAndLeavingClosesIt) {
  GameObject* other = Toucher("RightHand", kAway);
  GameObject* blue = Toucher("BlueHand", kAway);
  tw->Step();
  other->transform()->SetPosition(kDevice);
  tw->Step(3);
  EXPECT_FALSE(Scan());
  EXPECT_FALSE(door->inside());
  blue->transform()->SetPosition(kDevice);
  tw->Step(3);
  EXPECT_TRUE(Scan());
  EXPECT_TRUE(door->inside());
  other->transform()->SetPosition(kAway);
  tw->Step(3);
  EXPECT_TRUE(Scan()) << "another hand leaving does not close it";
  blue->transform()->SetPosition(kAway);
  tw->Step(3);
  EXPECT_FALSE(Scan());
  EXPECT_FALSE(door->inside());
}

// The hand never moves out of the zone, so the door has to notice within one frame that the hand
// it holds is no longer active.
TEST_F(ScannerDoorTest, ABlueHandSwitchedOffInsideTheZoneClosesTheDoorOnTheNextFrame) {
  GameObject* blue = Toucher("BlueHand", kDevice + Vector3(0, 0, 0.3f));
  tw->Step(3);
  // Stops here if the door never opened, because the checks below would then pass without proving
  // anything.
  ASSERT_TRUE(Scan());
  blue->SetActive(false);
  tw->Step();
  EXPECT_FALSE(Scan());
  EXPECT_FALSE(door->inside());
}

TEST_F(ScannerDoorTest, TheDoorKeepsScanningOnlyWhileTheHandIsWithinItsZoneRadius) {
  struct Case {
    float distance, radius;
    bool scanning;
  };
  // The radius is compared with the hand's distance: 0.3 is within 0.5, 1.2 is not, and 1.2 is
  // again within 1.5. The last two differ in radius alone.
  for (Case c : {Case{0.3f, 0.5f, true}, Case{1.2f, 0.5f, false}, Case{1.2f, 1.5f, true}}) {
    SCOPED_TRACE(testing::Message() << c.distance << " from the door, radius " << c.radius);
    SetUp();
    door->triggerZoneRadius = c.radius;
    GameObject* blue = Toucher("BlueHand", kDevice + Vector3(0, 0, c.distance));
    door->OnTriggerEnter(blue->GetComponent<Collider>());  // as a wide zone would report it
    // The frames give the door time to measure the distance; in the second case the hand has been
    // reported as entered, yet the door must be shut by now.
    tw->Step(2);
    EXPECT_EQ(door->inside(), c.scanning);
    EXPECT_EQ(Scan(), c.scanning);
    // Leaving the trigger closes it, even with the hand still within the radius.
    door->OnTriggerExit(blue->GetComponent<Collider>());
    tw->Step();
    EXPECT_FALSE(door->inside());
    EXPECT_FALSE(Scan());
  }
}

// The scale is recorded as 30 itself, not held down to 1. The size is asserted first because the
// checks after it index the list.
TEST_F(ScannerDoorTest, PlaySoundPlaysTheOpeningSoundOnceAtVolume30) {
  door->PlaySound();
  const auto& sounds = w().Get<AudioSystem>()->sounds();
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_EQ(sounds[0].clip, "audio/door_open.wav");
  EXPECT_TRUE(sounds[0].oneShot);
  EXPECT_EQ(sounds[0].volumeScale, 30);
}

TEST_F(RopeTest, APushTriggerKnocksTheBodyStraightAwayHorizontallyAndRevealsTheHand) {
  GameObject* cover = At("Cover", Vector3(0, 1, 0));
  auto* rb = cover->AddComponent<Rigidbody>();
  // With gravity on, the body would gain downward speed and the check on y could not tell that
  // from the push.
  rb->SetUseGravity(false);
  auto* zone = cover->AddComponent<BoxCollider>();
  zone->SetIsTrigger(true);
  auto* push = cover->AddComponent<purplehandvexhook>();
  GameObject* hidden = At("Hidden", Vector3(0, 0, 2));
  hidden->SetActive(false);
  push->vexhookHand = hidden;
  GameObject* pusher = Toucher("Weight", Vector3(-3, 3, 0));
  pusher->tag = "PushTrigger";
  GameObject* stranger = Toucher("Stranger", Vector3(3, 0, 0));
  tw->Step();
  // The untagged collider goes in first and must change nothing; it is taken out again before the
  // tagged one arrives, so the push can be credited to the tag.
  stranger->transform()->SetPosition(Vector3(0.3f, 1, 0));
  tw->Step(3);
  EXPECT_FALSE(hidden->activeSelf());
  EXPECT_EQ(rb->velocity(), Vector3::zero);
  stranger->transform()->SetPosition(Vector3(3, 0, 0));
  // The body is at (0, 1, 0), so the direction away is (0.4, -0.4, 0). Without its height it
  // normalises to (1, 0, 0) and x gets the full pushForce; with the height kept, x would get about
  // 0.71 of it.
  pusher->transform()->SetPosition(Vector3(-0.4f, 1.4f, 0));
  tw->Step(3);
  EXPECT_TRUE(hidden->activeSelf());
  EXPECT_NEAR(rb->velocity().x, push->pushForce, 0.5f);
  EXPECT_NEAR(rb->velocity().y, 0, 1e-3f) << "the height difference is dropped";
}

class HandsGreenTest : public RopeTest {
 protected:
  // The animator and the optional sound source are attached before HandsGreen, and the closing
  // frame lets everything start before the caller presses a button.
  GameObject* GreenHand(bool withSound) {
    GameObject* go = At("GreenHand", Vector3::zero);
    auto* a = go->AddComponent<Animator>();
    a->runtimeAnimatorController =
        w().assets().Load<AnimatorController>("handlauncher/duct/green_hand.controller.json");
    if (withSound) {
      auto* s = go->AddComponent<AudioSource>();
      s->playOnAwake = false;
      s->clip = w().assets().Load<AudioClip>("audio/power_zap.wav");
    }
    go->AddComponent<HandsGreen>();
    tw->Step();
    return go;
  }
  // Looks at the state on layer 0 by its name; the match with the object's name plays no part.
  bool Flexing(GameObject* go) {
    return go->GetComponent<Animator>()->GetCurrentAnimatorStateInfo(0).IsName("GreenHand");
  }
};

TEST_F(HandsGreenTest, TheSecondaryButtonFlexesTheHandWithItsSoundAndWithoutOne) {
  // Each pass sets up a new world, so the buttons held down at the end of the first do not leak
  // into the second.
  for (bool withSound : {true, false}) {
    SCOPED_TRACE(withSound);
    SetUp();
    GameObject* hand = GreenHand(withSound);
    tw->MouseButton(0, true);
    tw->Step(2);
    EXPECT_FALSE(Flexing(hand)) << "the primary button does nothing";
    tw->MouseButton(1, true);
    tw->Step(2);
    EXPECT_TRUE(Flexing(hand));
    // normalizedTime is a fraction of the state's length, so below 0.5 two frames after the press
    // means the flex has only just begun.
    EXPECT_LT(hand->GetComponent<Animator>()->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f)
        << "the flex plays from its start";
    if (withSound) {
      EXPECT_TRUE(hand->GetComponent<AudioSource>()->isPlaying());
    }
  }
}

// The first touch happens with no clip set and must log a single complaint. The hand then has to
// leave, since the next check depends on a new enter.
TEST_F(RopeTest, SoundTriggerPlaysItsSoundForAGrabbingHandAndSaysWhatIsMissing) {
  GameObject* sheet = Zone("Sheet", kDevice, Vector3(1, 1, 1));
  auto* trigger = sheet->AddComponent<SoundTrigger>();
  GameObject* hand = Toucher("Hand", kAway);
  hand->tag = "Grab";
  GameObject* rock = Toucher("Rock", kAway);
  tw->Step();
  ASSERT_NE(sheet->GetComponent<AudioSource>(), nullptr) << "one is added at start";

  hand->transform()->SetPosition(kDevice);
  tw->Step(2);
  EXPECT_EQ(tw->LogCount("AudioSource or Sound is missing!"), 1);
  hand->transform()->SetPosition(kAway);
  tw->Step(2);

  trigger->sound = w().assets().Load<AudioClip>("audio/monster_growl.wav");
  // The clip is set by now, so silence here comes from the missing tag and not from a missing
  // sound.
  rock->transform()->SetPosition(kDevice);
  tw->Step(2);
  EXPECT_FALSE(sheet->GetComponent<AudioSource>()->isPlaying()) << "only a \"Grab\" collider";
  hand->transform()->SetPosition(kDevice);
  tw->Step(2);
  AudioSource* s = sheet->GetComponent<AudioSource>();
  EXPECT_TRUE(s->isPlaying());
  EXPECT_EQ(s->clip.Get(), trigger->sound.Get());
  // Still 1: neither the rock nor the second, successful grab added a complaint.
  EXPECT_EQ(tw->LogCount("AudioSource or Sound is missing!"), 1);
}

TEST_F(RopeTest, TheTrapWakesItsEnemyOnceOnThePlayersFirstTouch) {
  GameObject* trap = Zone("Trap", kDevice, Vector3(1, 1, 1));
  auto* a = trap->AddComponent<Agarrable>();
  GameObject* enemy = At("Enemy", Vector3(0, 0, 20));
  enemy->SetActive(false);
  a->enemigo = enemy;
  a->sonido = w().assets().Load<AudioClip>("audio/monster_scream.wav");
  GameObject* other = Toucher("Crate", kAway);
  GameObject* player = Toucher("Player", kAway);
  player->tag = "Player";
  tw->Step();
  // The crate enters first and stays inside, which shows that it neither wakes the enemy nor uses
  // up the single firing.
  other->transform()->SetPosition(kDevice);
  tw->Step(2);
  EXPECT_FALSE(enemy->activeSelf());
  player->transform()->SetPosition(kDevice);
  tw->Step(2);
  EXPECT_TRUE(enemy->activeSelf());
  EXPECT_TRUE(a->triggered());
  const auto& sounds = w().Get<AudioSystem>()->sounds();
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_EQ(sounds[0].clip, "audio/monster_scream.wav");

  // Later touches do nothing, even after the enemy was put back to sleep.
  enemy->SetActive(false);
  // The player leaves completely and comes back, so the trap gets a real second enter. The
  // sleeping enemy and the unchanged sound count show that triggered holds.
  player->transform()->SetPosition(kAway);
  tw->Step(2);
  player->transform()->SetPosition(kDevice);
  tw->Step(2);
  EXPECT_FALSE(enemy->activeSelf());
  EXPECT_EQ(w().Get<AudioSystem>()->sounds().size(), 1u);
}

}  // namespace
