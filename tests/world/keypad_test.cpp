/*
 * Checks the keypad, the key and card pick-ups, the cassette and the carried crate by calling
 * their public methods and trigger callbacks directly. Most of the components answer inside the
 * call by showing or hiding the objects they were given, so many checks need no frame; steps are
 * there for start-up, animation, timers and destruction. The keypad keeps its typed code in the
 * display text itself, which explains several of its odd results. The carried crate is tested in a
 * world with its own class registry.
 */
#include "platform/anim/animator.h"
#include "platform/reflect/registration.h"
#include "platform/ui/graphic.h"
#include "world/keypad_and_items.h"
#include "world_test.h"

namespace {

using Keypads = WorldTest;
using Pickups2 = WorldTest;

TEST_F(Keypads, TheDisplayCollectsDigitsAndOnlyTheExactCodeOpens) {
  struct Case {
    const char* answer;
    // Runs in parallel with shown: tries[i] is typed, then shown[i] is compared, so both lists
    // need the same length.
    std::vector<std::vector<int>> tries;  // digits typed before each press of enter
    std::vector<std::string> shown;       // the display after each press
    bool opens;
  };
  // The display doubles as the input buffer. In the second row the right code lands behind the old
  // verdict as "Invalid508173" and fails. In the fourth row the second enter compares "Correct"
  // with the answer, so the display turns to "Invalid" while the door still opens. "42" equals
  // 0042 as a number but not as text.
  const Case cases[] = {
      {"508173", {{5, 0, 8, 1, 7, 3}}, {"Correct"}, true},
      {"508173", {{5, 0, 8, 1, 7, 3, 4}, {5, 0, 8, 1, 7, 3}}, {"Invalid", "Invalid"}, false},  // appended to "Invalid"
      {"0042", {{4, 2}}, {"Invalid"}, false},                                                  // compared as text
      {"0042", {{0, 0, 4, 2}, {}}, {"Correct", "Invalid"}, true},  // enter again after the right code
      {"508173", {{}}, {"Invalid"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    GameObject* door = tw->Create("KeypadDoor");
    tw->Create("Leaf", door->transform());
    auto* anim = door->AddComponent<Animator>();
    anim->runtimeAnimatorController =
        world().assets().Load<AnimatorController>("world/doors/keypad_door.controller.json");
    auto* display = tw->Create("Display")->AddComponent<Text>();
    auto* pad = tw->Create("Pad")->AddComponent<Keypad>();
    pad->Ans = display;
    pad->Door = anim;
    pad->Answer = c.answer;
    tw->Step();
    for (size_t i = 0; i < c.tries.size(); ++i) {
      for (int d : c.tries[i]) pad->Number(d);
      pad->Execute();
      EXPECT_EQ(display->text, c.shown[i]) << "try " << i;
      tw->Step();
    }
    // Open follows whether any try was right, not the last verdict: the fourth row ends on
    // "Invalid" and still expects true.
    EXPECT_EQ(anim->GetBool("Open"), c.opens);
    // After 0.6 s the bool is down again in every case, so the disabled animator is what tells an
    // opened door from a shut one.
    tw->StepSeconds(0.6);
    EXPECT_FALSE(anim->GetBool("Open"));
    EXPECT_EQ(anim->enabled(), !c.opens) << "an opened door is frozen";
    if (c.opens) {
      Vector3 pose = door->transform()->Find("Leaf")->localPosition();
      EXPECT_GT(pose.y, 3.0f) << "frozen where it reached: open";
      // The display still holds a verdict, which is not the code, so this press counts as a wrong
      // one. The frozen door must not move, hence the exact comparison.
      pad->Execute();
      tw->StepSeconds(1);
      EXPECT_EQ(door->transform()->Find("Leaf")->localPosition(), pose);
    }
    // The door and pad are gone before the next row builds its own, so no earlier keypad is still
    // running.
    world().Destroy(door);
    world().Destroy(pad->gameObject());
    tw->Step();
  }
}

TEST_F(Keypads, AKeypadWithoutADoorSaysSoAndStillShowsTheVerdict) {
  auto* display = tw->Create("Display")->AddComponent<Text>();
  auto* pad = tw->Create("Pad")->AddComponent<Keypad>();
  pad->Ans = display;
  tw->Step();
  EXPECT_TRUE(tw->Logged("Keypad on Pad: no door to open"));
  // Answer was not set here, so this also pins the code a keypad has by default.
  for (int d : {5, 0, 8, 1, 7, 3}) pad->Number(d);
  pad->Execute();
  EXPECT_EQ(display->text, "Correct");
  // At 60 frames a second this is about 0.67 s, longer than the 0.6 s after which the test above
  // finds its door frozen. Delayed work gets its chance to run with no door.
  tw->Step(40);
}

TEST_F(Pickups2, TheKeyPromptFollowsTheReachVolumeAndTheButtonTakesTheKey) {
  GameObject* key = tw->Create("Key");
  GameObject* inventory = tw->Create("KeyIcon");
  GameObject* button = tw->Create("TakeButton");
  GameObject* hint = tw->Create("TakeHint");
  button->SetActive(false);
  hint->SetActive(false);
  auto* pick = key->AddComponent<PickKey>();
  pick->keyObject = key;
  pick->keyInventory = inventory;
  pick->keyButton = button;
  pick->keyText = hint;
  tw->Step();
  // The test hid the button and hint but not this icon; the component hides it at the start.
  EXPECT_FALSE(inventory->activeSelf());
  Collider* player = Walker("Player");
  pick->OnTriggerEnter(player);
  EXPECT_FALSE(button->activeSelf()) << "only the reach volume counts";
  Collider* reach = Walker("Reach", "Reach");
  pick->OnTriggerEnter(reach);
  EXPECT_TRUE(pick->isReach);
  EXPECT_TRUE(button->activeSelf() && hint->activeSelf());
  pick->OnTriggerExit(reach);
  EXPECT_FALSE(button->activeSelf() || hint->activeSelf());
  pick->OnTriggerEnter(reach);
  // The key object also carries the component, so taking the key deactivates the component's own
  // object. The button, hint and icon must be switched all the same.
  pick->PickTheKey();
  EXPECT_FALSE(key->activeSelf());
  EXPECT_TRUE(inventory->activeSelf());
  EXPECT_FALSE(button->activeSelf() || hint->activeSelf());
}

TEST_F(Pickups2, CardsSwapOnlyForTheirOwnCollider) {
  GameObject* card = tw->Create("Card");
  GameObject* prize = tw->Create("Prize");
  GameObject* pass = tw->Create("Pass");
  card->SetActive(false);
  pass->SetActive(false);
  auto* machine = tw->Create("Machine")->AddComponent<GetCard>();
  // Both machines hold the same card object: the first shows it and the second takes it away, so
  // the order of the calls below matters.
  machine->card = card;
  machine->prize = prize;
  auto* atm = tw->Create("ATM")->AddComponent<ATMScript>();
  atm->card = card;
  atm->pass = pass;
  Collider* enemy = Walker("Enemy", "Enemy");
  Collider* player = Walker("Player");
  Collider* passCard = Walker("PassCard", "Pass");
  machine->OnTriggerEnter(enemy);
  EXPECT_FALSE(card->activeSelf());
  machine->OnTriggerEnter(player);
  EXPECT_TRUE(card->activeSelf());
  EXPECT_FALSE(prize->activeSelf());
  atm->OnTriggerEnter(player);
  EXPECT_FALSE(pass->activeSelf()) << "the machine wants the pass, not the player";
  atm->OnTriggerEnter(passCard);
  EXPECT_TRUE(pass->activeSelf());
  EXPECT_FALSE(card->activeSelf());
}

TEST_F(Pickups2, TheCassetteShowsItsVideoForItsTimeAndIsSafeOnceItIsGone) {
  GameObject* video = tw->Create("Video");
  auto* cassette = tw->Create("Cassette")->AddComponent<Casset1>();
  cassette->videoPlayer = video;
  cassette->timeToStop = 2;
  tw->Step();
  EXPECT_FALSE(video->activeSelf());
  cassette->OnTriggerEnter(Walker("Crate", "Untagged"));
  EXPECT_FALSE(video->activeSelf());
  Collider* player = Walker("Player");
  cassette->OnTriggerEnter(player);
  EXPECT_TRUE(video->activeSelf());
  tw->StepSeconds(1.9);
  // This entry comes 1.9 s into the 2 s and must not restart the clock. The video is gone 0.2 s
  // later, at 2.1 s; a restart would have kept it until 3.9 s.
  cassette->OnTriggerEnter(player);  // shown again while it lasts
  ASSERT_NE(Find("Video"), nullptr);
  tw->StepSeconds(0.2);
  EXPECT_EQ(Find("Video"), nullptr);
  // The video object is already destroyed, so this entry has nothing to show and only has to do no
  // harm.
  cassette->OnTriggerEnter(player);
  tw->Step();
}

// Stands in for the rope hand: only its name and its Grabbing flag matter here.
class FakeRopeHand : public Behaviour {
 public:
  bool Grabbing = false;
};

TEST(CarriedItems, AnObjectRidesWithAGrabbingHandAndFallsOffWhereItIs) {
  // A registry of its own keeps the test hand out of the default one used elsewhere. The options
  // hold only its address, so it is declared before the world and therefore outlives it.
  Registry registry;
  RegisterAllClasses(registry);
  registry.Class<FakeRopeHand, Behaviour>("Test.GrabHands").Field("Grabbing", &FakeRopeHand::Grabbing);
  WorldOptions o = TestWorld::Options(GAME_ASSETS_DIR);
  o.registry = &registry;
  TestWorld tw(o);
  GameObject* handGo = tw.Create("Hand");
  auto* hand = handGo->AddComponent<FakeRopeHand>();
  auto* handCollider = handGo->AddComponent<SphereCollider>();
  GameObject* crate = tw.Create("Crate");
  crate->transform()->SetPosition(Vector3(1, 0, 0));
  auto* take = crate->AddComponent<TakeItem>();
  GameObject* other = tw.Create("Other");
  take->OnTriggerEnter(other->AddComponent<BoxCollider>());
  EXPECT_EQ(crate->transform()->parent(), nullptr) << "only a hand carries";
  hand->Grabbing = true;
  take->OnTriggerEnter(handCollider);
  EXPECT_EQ(crate->transform()->parent(), handGo->transform());
  // Changing the parent must keep the world position, so the crate does not jump when it is taken.
  EXPECT_EQ(crate->transform()->position(), Vector3(1, 0, 0));
  handGo->transform()->SetPosition(Vector3(0, 3, 0));
  tw.Step();
  EXPECT_EQ(crate->transform()->position(), Vector3(1, 3, 0)) << "rides along";
  // Clearing the flag sends no event; the crate has to notice it by itself in the next frame.
  hand->Grabbing = false;
  tw.Step();
  EXPECT_EQ(crate->transform()->parent(), nullptr);
  handGo->transform()->SetPosition(Vector3(0, 6, 0));
  tw.Step();
  EXPECT_EQ(crate->transform()->position(), Vector3(1, 3, 0)) << "stays where it fell off";
  // A hand destroyed mid-carry drops it too.
  hand->Grabbing = true;
  // Taken again with the crate at height 3 and the hand at 6, so the crate rides 3 below. With the
  // hand at 8 it is at 5, which is the height expected after the drop.
  take->OnTriggerEnter(handCollider);
  handGo->transform()->SetPosition(Vector3(0, 8, 0));
  tw.Step();
  // Destroying a parent would take its children along, so the crate has to be let go in time. That
  // is why the last check looks it up by name.
  tw->Destroy(handGo);
  tw.Step(2);
  EXPECT_EQ(crate->transform()->parent(), nullptr);
  EXPECT_EQ(crate->transform()->position(), Vector3(1, 5, 0)) << "left where the hand had it";
  EXPECT_NE(tw->Find("Crate"), nullptr);
}

}  // namespace
