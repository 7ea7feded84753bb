/*
 * Builds small scenes in a test world and checks what the door, item and look components leave
 * behind: poses, flags, prompts, animator state and text. Trigger callbacks are called directly
 * with a collider from Walker, so those tests cover the reaction and not the overlap, while the
 * ray tests aim a real view at box colliders. The usual order is to create and wire the objects,
 * step a frame, send a callback or key, then step until the turn or animation is over. The
 * fixture's world tw is shared by the helpers, and two tests replace it to begin from fresh state.
 */
#include "world/doors.h"

#include "platform/anim/animator.h"
#include "platform/gui/gui_system.h"
#include "platform/input/keycode.h"
#include "platform/physics/physics.h"
#include "platform/ui/graphic.h"
#include "player/usable.h"
#include "world_test.h"

namespace {

class Doors : public WorldTest {
 protected:
  // A door leaf at pos with its state machine and a collider tagged "Door" on layer.
  GameObject* AnimatedLeaf(const std::string& name, Vector3 pos, int layer = 0) {
    GameObject* go = tw->Create(name);
    go->tag = "Door";
    go->layer = layer;
    go->transform()->SetPosition(pos);
    // The swing is read from this child, not from the root, so its name has to stay the one the
    // aim test looks up.
    tw->Create("Leaf", go->transform());
    auto* anim = go->AddComponent<Animator>();
    anim->runtimeAnimatorController = world().assets().Load<AnimatorController>("world/doors/door.controller.json");
    go->AddComponent<BoxCollider>();
    go->AddComponent<Door>();
    return go;
  }
  // Asks layer 0 about each known name in turn. The "?" lets a door in some other state fail the
  // comparison with readable output.
  static std::string State(Animator* a) {
    AnimatorStateInfo s = a->GetCurrentAnimatorStateInfo(0);
    for (const char* n : {"Closed", "Open", "Close"})
      if (s.IsName(n)) return n;
    return "?";
  }
  // Folds the yaw into -180 to 180, so 270 reads as -90. Without it a door resting a hair below 0
  // would read as almost 360 and miss a tolerance around 0.
  static float Yaw(const Quaternion& q) {
    float y = q.eulerAngles().y;
    return y > 180 ? y - 360 : y;
  }
};

TEST_F(Doors, TheAimRayTakesADoorOnlyAfterItHasSeenNothingAndTheButtonTogglesIt) {
  GameObject* a = AnimatedLeaf("DoorA", Vector3(0, 0, 3));
  GameObject* b = AnimatedLeaf("DoorB", Vector3(3, 0, 3));
  GameObject* wall = tw->Create("Wall");
  wall->transform()->SetPosition(Vector3(-3, 0, 3));
  wall->AddComponent<BoxCollider>();
  GameObject* button = tw->Create("DoorButton");
  // Starts hidden, so the first row proves that the ray itself shows it.
  button->SetActive(false);
  auto* crosshair = tw->Create("Crosshair")->AddComponent<Image>();
  GameObject* view = tw->Create("View");
  auto* ray = view->AddComponent<DoorRaycast>();
  ray->layerMaskInteract = LayerMask::Everything();
  ray->doorButton = button;
  ray->Crosshair = crosshair;
  const Color red(1, 0, 0, 1), white(1, 1, 1, 1);
  struct Look {
    float yaw;  // 0: door A, 45: door B, -45: the wall, 180: the sky
    GameObject* target;
    bool button;
    Color crosshair;
  };
  // The rows run in order on one ray, and each depends on what the row before left. Going from A
  // straight to B keeps A as the target; B is taken only because the row before it looked at the
  // sky.
  const Look looks[] = {
      {0, a, true, red},      {180, a, true, white},  // the sky leaves the button up
      {0, a, true, red},      {45, a, true, red},     // straight on to B: still A
      {-45, a, false, red},                           // a wall hides the button only
      {180, a, false, white}, {45, b, true, red},     // after nothing, B is taken
  };
  for (const Look& l : looks) {
    view->transform()->SetRotation(Quaternion::Euler(0, l.yaw, 0));
    tw->Step(2);
    SCOPED_TRACE("yaw " + std::to_string(l.yaw));
    // The target outlives the look: the sky and wall rows still expect A, although the ray no
    // longer meets it.
    EXPECT_EQ(ray->raycastedDoor.Get(), l.target->GetComponent<Door>());
    EXPECT_EQ(button->activeSelf(), l.button);
    EXPECT_EQ(crosshair->color, l.crosshair);
  }
  auto* anim = b->GetComponent<Animator>();
  EXPECT_EQ(State(anim), "Closed");
  // The view still points at B from the last row. Three presses give Open, Close, Open, so the
  // door ends open for the pose check below.
  for (const char* expected : {"Open", "Close", "Open"}) {
    ray->Door();
    tw->Step();
    EXPECT_EQ(State(anim), expected);
  }
  // A full second lets the clip run out, so this reads the held end pose and not a moment of the
  // swing.
  tw->StepSeconds(1);
  EXPECT_NEAR(Yaw(b->transform()->Find("Leaf")->localRotation()), -100, 0.5f) << "the open pose holds";
}

TEST_F(Doors, TheNamedLayerIsAddedToTheRayAndAnUnknownNameAddsNothing) {
  const int handle = 8;
  AnimatedLeaf("Door", Vector3(0, 0, 3), handle);
  for (auto [name, hits] : {std::pair{"Handle", true}, std::pair{"NoSuchLayer", false}, std::pair{"", false}}) {
    GameObject* view = tw->Create("View");
    auto* ray = view->AddComponent<DoorRaycast>();
    // The mask holds layer 0 alone and the door is on layer 8, so a hit can only come from the
    // layer that the name adds.
    ray->layerMaskInteract = LayerMask(1 << 0);
    ray->excludelayerName = name;
    GameObject* button = tw->Create("Button");
    button->SetActive(false);
    ray->doorButton = button;
    ray->Crosshair = tw->Create("Crosshair")->AddComponent<Image>();
    tw->Step(2);
    EXPECT_EQ(button->activeSelf(), hits) << name;
    // The old view goes before the next round, which leaves one ray at work at a time. Each round
    // also has its own button, so no earlier result carries over.
    world().Destroy(view);
  }
}

TEST_F(Doors, TheKeyDoorNeedsTheSharedKeyTurnsToAnAbsoluteAngleAndForgetsOnAnyLeave) {
  GameObject* go = tw->Create("KeyDoor");
  go->transform()->SetRotation(Quaternion::Euler(0, 30, 0));  // placed turned: closes to world 0
  auto* door = go->AddComponent<DoorScript>();
  Collider* player = Walker("Player");
  Collider* crate = Walker("Crate", "Untagged");
  // One full press. The release gets its own frame, so that the next call is a new key-down and
  // not a key still held.
  auto pressE = [&] {
    tw->Key(KeyCode::E, true);
    tw->Step();
    tw->Key(KeyCode::E, false);
    tw->Step();
  };
  tw->Step();
  EXPECT_FALSE(door->doorKey());
  // The use prompt is live only while something stands in the volume.
  auto* usable = go->GetComponent<Usable>();
  // The test adds no Usable itself; the door is expected to bring one on its own object.
  ASSERT_NE(usable, nullptr);
  EXPECT_TRUE(usable->fromInside);
  tw->Step(2);
  EXPECT_FALSE(usable->enabled());
  door->OnTriggerEnter(player);
  tw->Step(2);
  EXPECT_TRUE(usable->enabled());
  EXPECT_EQ(usable->prompt, "Need a key!");
  EXPECT_STREQ(door->Prompt(), "Need a key!");
  EXPECT_TRUE(door->close) << "a door that is not open starts closed";
  // Two presses, because a door that ignored the missing key on only one of them would otherwise
  // slip through.
  pressE();
  pressE();
  EXPECT_FALSE(door->open) << "no key, no opening";
  EXPECT_TRUE(door->close);
  // From the placed 30 degrees to 0 at 200 degrees a second takes 0.15 s, so half a second is
  // ample.
  tw->StepSeconds(0.5);
  EXPECT_NEAR(Yaw(go->transform()->rotation()), 0, 0.01f) << "closed is the world's own direction";

  // The key is one for every key door of the world.
  auto* other = tw->Create("OtherDoor")->AddComponent<DoorScript>();
  other->GiveKey();
  EXPECT_STREQ(door->Prompt(), "Press E to open");
  pressE();
  EXPECT_TRUE(door->open);
  EXPECT_STREQ(door->Prompt(), "Press E to close");
  // Prompt() is read right after the press, while the Usable's text is checked one frame later.
  // With the key held the two differ in wording: "Press E to close" against "Close".
  tw->Step();
  EXPECT_EQ(usable->prompt, "Close");
  float before = Yaw(go->transform()->rotation());
  // The longer frame makes one step of the turn easy to measure: 200 x 0.05 = 10 degrees, far
  // above the tolerance of 0.5.
  tw->dt = 0.05f;
  tw->Step();  // 10 degrees a frame at 200 per second
  EXPECT_NEAR(Yaw(go->transform()->rotation()), before - 10, 0.5f);
  tw->StepSeconds(0.5);
  // Open is an absolute world yaw. Had the turn been added to the placed 30 degrees, it would end
  // at -60.
  EXPECT_NEAR(Yaw(go->transform()->rotation()), -90, 0.01f);
  pressE();
  EXPECT_TRUE(door->close);
  EXPECT_FALSE(door->open);

  // A use from another device presses once; E with a use in the same frame
  // (the rig's use action is E too) is still one press.
  usable->Use();
  EXPECT_TRUE(door->open);
  EXPECT_FALSE(door->close);
  struct UseOnE : Behaviour {  // what the player rig does with E
    Usable* usable = nullptr;
    void Update() override {
      if (input().GetKeyDown(KeyCode::E)) usable->Use();
    }
  };
  // The door is open here. The key and the rig's use arrive in one frame; counted as two presses
  // they would close it and open it again, and the checks below would find it open.
  tw->Create("Rig")->AddComponent<UseOnE>()->usable = usable;
  tw->Key(KeyCode::E, true);
  tw->Step();
  tw->Key(KeyCode::E, false);
  tw->Step();
  EXPECT_FALSE(door->open);
  EXPECT_TRUE(door->close);

  // Two inside, one leaves: the door thinks nobody is there.
  door->OnTriggerEnter(crate);
  // The player entered earlier and never left, yet the crate's exit clears the flag: inTrigger is
  // a plain flag, not a count of who is inside.
  door->OnTriggerExit(crate);
  EXPECT_FALSE(door->inTrigger);
  pressE();
  EXPECT_FALSE(door->open);
  // The way back from -90 to 0 takes 0.45 s at 200 degrees a second. It has to finish although
  // inTrigger is already false, so the turn cannot depend on the flag.
  tw->StepSeconds(1);
  EXPECT_NEAR(Yaw(go->transform()->rotation()), 0, 0.01f) << "keeps turning outside the volume";

  // Kept across scene loads of the same world, fresh in a new world.
  ASSERT_TRUE(
      tw->LoadSceneJson(R"({"objects": [{"id": 1, "name": "D", "components": [{"component": "DoorScript"}]}]})"));
  tw->Step();
  EXPECT_TRUE(Get<DoorScript>("D")->doorKey());
  // The new world is built before the old one is destroyed by the assignment. After it, door,
  // usable and the other pointers taken above dangle and must not be used.
  tw = std::make_unique<TestWorld>(GAME_ASSETS_DIR);
  EXPECT_FALSE(tw->Create("D")->AddComponent<DoorScript>()->doorKey());
}

TEST_F(Doors, EveryWalkInDoorOpensForThePlayerOnlyAndNeverCloses) {
  enum Kind { Abrir, OnCollision, Beta };
  for (Kind kind : {Abrir, OnCollision, Beta}) {
    for (bool player : {false, true}) {
      // A fresh world for each of the six cases, so no leaf or volume from an earlier one is left
      // over.
      tw = std::make_unique<TestWorld>(GAME_ASSETS_DIR);
      GameObject* frame = tw->Create("Frame");
      // Frame and leaf are both turned, so the leaf starts at world yaw 10 + 20 = 30. That tells
      // the kinds of turn apart: 90 added to the start gives 30 + 90 = 120, while -90 set relative
      // to the frame gives 10 - 90 = -80.
      frame->transform()->SetRotation(Quaternion::Euler(0, 10, 0));
      GameObject* leaf = tw->Create("Leaf", frame->transform());
      leaf->transform()->SetLocalRotation(Quaternion::Euler(0, 20, 0));
      GameObject* volume = tw->Create("Volume");
      WalkInDoor* door = nullptr;
      float openYaw = 0;  // world yaw when open
      if (kind == Abrir) {
        auto* d = volume->AddComponent<AbrirPuerta>();
        d->puerta = leaf;
        door = d;
        openYaw = 120;  // a world turn on top of where it started
      } else if (kind == OnCollision) {
        auto* d = volume->AddComponent<OpenDoorOnCollision>();
        d->door = leaf->transform();
        door = d;
        openYaw = -80;  // -90 relative to its frame
      } else {
        auto* d = volume->AddComponent<Doorbeta>();
        d->door = leaf;
        door = d;
        openYaw = 120;  // at once, about its own up
      }
      tw->Step();
      Collider* walker = Walker("Walker", player ? "Player" : "Enemy");
      door->OnTriggerEnter(walker);
      // Checked before any frame runs: this kind reaches its open pose inside the callback.
      if (kind == Beta && player) EXPECT_NEAR(Yaw(leaf->transform()->rotation()), openYaw, 0.01f);
      tw->StepSeconds(6);
      // Leaving must not close the door; the leaf is compared with the same yaw a second later.
      door->OnTriggerExit(walker);
      tw->StepSeconds(1);
      SCOPED_TRACE(std::to_string(kind) + (player ? " player" : " enemy"));
      // An enemy must leave the leaf at its starting 30. The tolerance allows for a turn that
      // stops within a tenth of a degree of its target.
      EXPECT_NEAR(Yaw(leaf->transform()->rotation()), player ? openYaw : 30, 0.2f);
      door->OnTriggerEnter(walker);  // again: nothing more to do
      tw->StepSeconds(1);
      EXPECT_NEAR(Yaw(leaf->transform()->rotation()), player ? openYaw : 30, 0.2f);
    }
  }
}

TEST_F(Doors, TheWalkInDoorsFinishTheirTurnAsTold) {
  GameObject* leaf = tw->Create("Leaf");
  auto* abrir = tw->Create("V1")->AddComponent<AbrirPuerta>();
  abrir->puerta = leaf;
  GameObject* leaf2 = tw->Create("Leaf2");
  auto* odoc = tw->Create("V2")->AddComponent<OpenDoorOnCollision>();
  odoc->door = leaf2->transform();
  tw->Step();
  Collider* p = Walker("Player");
  // Both doors raise their opening flag inside the callback, which is why the flags are read
  // before the next step.
  abrir->OnTriggerEnter(p);
  odoc->OnTriggerEnter(p);
  EXPECT_TRUE(abrir->puertaAbriendose);
  EXPECT_TRUE(odoc->isOpening);
  tw->StepSeconds(1);
  EXPECT_TRUE(abrir->puertaAbriendose);
  EXPECT_TRUE(odoc->isOpening);
  EXPECT_FALSE(odoc->isOpen);
  // Nine seconds in all. Both flags have to drop by then, so neither door may go on approaching
  // its target for good.
  tw->StepSeconds(8);
  EXPECT_FALSE(abrir->puertaAbriendose) << "stops within a tenth of a degree";
  EXPECT_TRUE(odoc->isOpen);
  EXPECT_FALSE(odoc->isOpening);
}

TEST_F(Doors, TheLabDoorHoldsItsFlagWhileAnythingIsInsideUntilAnyoneLeaves) {
  GameObject* door = tw->Create("LabDoor");
  auto* anim = door->AddComponent<Animator>();
  anim->runtimeAnimatorController = world().assets().Load<AnimatorController>("world/doors/lab_door.controller.json");
  // No animator is handed to the script. It has to find the one on the door above its volume, so
  // the parent matters here.
  auto* lab = tw->Create("Volume", door->transform())->AddComponent<ballisticsLabDoorScript_qvn>();
  tw->Step();
  Collider* crate = Walker("Crate", "Untagged");
  Collider* player = Walker("Player");
  lab->OnTriggerEnter(crate);
  EXPECT_TRUE(anim->GetBool("isOpening")) << "anything opens the lab door";
  lab->OnTriggerEnter(player);
  // Two entered and one left. A count would still stand at 1 and hold the door; a flag cleared by
  // whoever leaves does not.
  lab->OnTriggerExit(crate);
  EXPECT_FALSE(anim->GetBool("isOpening")) << "one leaving closes it with the player still inside";
}

TEST_F(Doors, ItemsActByTheirTypeAndAKeyTurnsItsLockedBoxIntoABox) {
  GameObject* chest = tw->Create("Chest");
  auto* anim = chest->AddComponent<Animator>();
  anim->runtimeAnimatorController = world().assets().Load<AnimatorController>("world/doors/box.controller.json");
  GameObject* lid = tw->Create("Lid", chest->transform());
  // The type is left at its default, which acts as a box. The animator sits on the parent, so the
  // item has to look upwards for it.
  auto* box = lid->AddComponent<Item>();
  auto* text = tw->Create("Message")->AddComponent<Text>();
  tw->Step();
  // Each use flips the flag and sets the two animator bools to opposite values, all within the
  // call and before a frame runs.
  for (bool open : {true, false, true}) {
    box->Interaction();
    EXPECT_EQ(box->flag, open);
    EXPECT_EQ(anim->GetBool("Open"), open);
    EXPECT_EQ(anim->GetBool("Close"), !open);
  }
  struct Case {
    ItemType type;
    bool destroyed;
    const char* message;
  };
  for (Case c : {Case{ItemType::Test, true, ""}, Case{ItemType::Message, false, "Too late."},
                 Case{ItemType::gun, false, ""}, Case{ItemType::patron, false, ""}}) {
    // One text serves all rows, so it is cleared or "Too late." would carry over into the gun and
    // patron rows.
    text->text.clear();
    GameObject* go = tw->Create("Thing");
    auto* item = go->AddComponent<Item>();
    item->type = c.type;
    item->message = text;
    item->messageText = "Too late.";
    item->Interaction();
    // Destruction takes effect with the frame, so the search by name comes after it.
    tw->Step();
    EXPECT_EQ(Find("Thing") == nullptr, c.destroyed) << static_cast<int>(c.type);
    EXPECT_EQ(text->text, c.message);
    // A surviving Thing is removed, or the next row's search would find it in place of its own.
    if (!c.destroyed) world().Destroy(go);
    tw->Step();
  }
  auto* locked = tw->Create("Locked")->AddComponent<Item>();
  // Starts as a type that is not a box, so the change made by the key can be seen.
  locked->type = ItemType::gun;
  auto* key = tw->Create("Key")->AddComponent<Item>();
  key->type = ItemType::Key;
  key->obj = locked->gameObject();
  key->Interaction();
  tw->Step();
  EXPECT_EQ(locked->type, ItemType::Box);
  EXPECT_EQ(Find("Key"), nullptr);
  // The unlocked box has no animator above it: it still opens, with nothing to play.
  locked->Interaction();
  EXPECT_TRUE(locked->flag);
}

TEST_F(Doors, TheLookRayShowsTheHintKeepsAMessageWhileAimedAndClearsItAtOnce) {
  auto* hint = tw->Create("Hint")->AddComponent<Text>();
  auto* line = tw->Create("Line")->AddComponent<Text>();
  GameObject* note = tw->Create("Note");
  note->tag = "Item";
  note->transform()->SetPosition(Vector3(0, 0, 1.5f));
  note->AddComponent<BoxCollider>();
  auto* item = note->AddComponent<Item>();
  item->type = ItemType::Message;
  item->message = line;
  item->messageText = "They took the children downstairs.";
  GameObject* pickup = tw->Create("Pickup");
  pickup->tag = "Item";
  pickup->transform()->SetPosition(Vector3(2, 0, 0));
  pickup->AddComponent<BoxCollider>();
  pickup->AddComponent<Item>()->type = ItemType::Test;
  GameObject* view = tw->Create("View");
  auto* look = view->AddComponent<Interaction>();
  look->indicator = hint;
  // The item writes to this same text through its message field and the ray clears it. They have
  // to share one object for the message to vanish.
  look->messageText = line;
  tw->Step(2);
  EXPECT_TRUE(hint->enabled());
  tw->Key(KeyCode::E, true);
  tw->Step();
  tw->Key(KeyCode::E, false);
  // The view still rests on the note for these frames, so the message must survive repeated looks
  // and not only the frame of the press.
  tw->Step(3);
  EXPECT_EQ(line->text, "They took the children downstairs.");
  view->transform()->SetRotation(Quaternion::Euler(0, 180, 0));
  // A single frame after turning away has to be enough to clear the line.
  tw->Step();
  EXPECT_EQ(line->text, "");
  EXPECT_FALSE(hint->enabled());
  // Aimed at a pick-up, E takes it; the next frames see nothing and nothing breaks.
  view->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
  tw->Step(2);
  EXPECT_TRUE(hint->enabled());
  tw->Key(KeyCode::E, true);
  tw->Step();
  tw->Key(KeyCode::E, false);
  // The item is destroyed while the ray is on it, so these frames also check that the ray copes
  // with a target that is gone.
  tw->Step(3);
  EXPECT_EQ(Find("Pickup"), nullptr);
  EXPECT_FALSE(hint->enabled());
  // Beyond two units the ray sees nothing.
  note->transform()->SetPosition(Vector3(0, 0, 2.6f));
  view->transform()->SetRotation(Quaternion::identity);
  tw->Step(3);
  EXPECT_FALSE(hint->enabled());
}

}  // namespace
