// The launcher's frame loop: the shared drag countdown, the climbing force,
// tool selection and the flare magazine.

#include <vector>

#include "launcher_rig.h"

namespace {

using L = LauncherTest;

TEST_F(L, DelayDragAndUpforceFollowTheFireKeys) {
  Target("Crate", kCrateLayer, kLeft, 3);
  Settle();
  EXPECT_FLOAT_EQ(kit->upforce, 0.7f);

  Down(0);  // shot 0.45, first held frame raises it to 0.6, then one frame runs off
  EXPECT_NEAR(kit->delayDrag, 0.6f - dt(), 1e-5);
  tw->Step();
  EXPECT_NEAR(kit->delayDrag, 0.6f - 2 * dt(), 1e-5);

  // The right key misses, but its shot resets the shared countdown; the left
  // hand is out, so holding does not raise it back to 0.6.
  Down(1);
  EXPECT_NEAR(kit->delayDrag, 0.45f - dt(), 1e-5);
  EXPECT_FLOAT_EQ(kit->upforce, 0.0002f);
  tw->Step();  // both held: twice as fast
  EXPECT_NEAR(kit->delayDrag, 0.45f - 3 * dt(), 1e-5);

  Up(1);
  EXPECT_FLOAT_EQ(kit->upforce, 1.2f);
  tw->Step(5);
  EXPECT_FLOAT_EQ(kit->upforce, 1.2f) << "a release raises the force for good";
}

TEST_F(L, NothingIsPulledBeforeTheCountdownRunsOut) {
  GameObject* crate = Target("Crate", kCrateLayer, kLeft, 3);
  Settle();
  const Vector3 start = crate->transform()->position();
  Down(0);
  int frames = 1;
  while (kit->delayDrag > 0) {
    EXPECT_VEC_NEAR(crate->transform()->position(), start, 1e-6);
    tw->Step();
    ++frames;
  }
  // About 0.6 s after the key went down.
  EXPECT_NEAR(frames * dt(), 0.6, 2 * dt());
}

struct ToolCase {
  std::vector<KeyCode> keys;  // went down in the same frame
  const char* hand;
  bool green, purple, flare, righthandable;
};

TEST_F(L, ToolSelectionTakesTheLastKeyOfTheFrame) {
  const ToolCase cases[] = {
      {{KeyCode::Alpha2}, "PurpleHand", false, true, false, true},
      {{KeyCode::Alpha3}, "FlareSlot", false, false, true, false},
      {{KeyCode::Alpha2, KeyCode::Alpha1}, "PurpleHand", false, true, false, true},
      {{KeyCode::Alpha3, KeyCode::Alpha1}, "FlareSlot", false, false, true, false},
      {{KeyCode::Alpha1, KeyCode::Alpha2, KeyCode::Alpha3}, "FlareSlot", false, false, true, false},
  };
  for (const ToolCase& c : cases) {
    SetUp();
    SCOPED_TRACE(c.hand);
    greenCable->SetEnabled(true);
    for (KeyCode k : c.keys) tw->Key(k, true);
    tw->Step();
    ASSERT_TRUE(kit->rightHand.Get());
    EXPECT_EQ(kit->rightHand->gameObject()->name, c.hand);
    EXPECT_EQ(kit->greenhandout, c.green);
    EXPECT_EQ(kit->purplehandout, c.purple);
    EXPECT_EQ(kit->FlareHandOut, c.flare);
    EXPECT_EQ(kit->righthandable, c.righthandable);
    EXPECT_FALSE(greenCable->enabled()) << "the old cable is hidden";
    const char* home = c.flare ? "Player" : (c.purple ? "PurpleHome" : "GreenHome");
    LineRenderer* cable = c.flare ? emptyCable : (c.purple ? purpleCable : greenCable);
    EXPECT_EQ(kit->rightRetractParent->gameObject()->name, home);
    EXPECT_EQ(kit->rightCableRenderer.Get(), cable);
    // Next frame: on the holder, then put home under its retract parent.
    tw->Step(2);
    EXPECT_EQ(kit->rightHand->parent()->gameObject()->name, home);
    EXPECT_VEC_NEAR(kit->rightHand->position(), kit->ogposright->position(), 1e-5);
    EXPECT_FALSE(kit->retractRightHand);
  }
}

TEST_F(L, ACarriedBatteryLocksToolSelection) {
  kit->holdingBattery = true;
  KeyTap(KeyCode::Alpha2);
  KeyTap(KeyCode::Alpha3);
  EXPECT_TRUE(kit->greenhandout);
  EXPECT_EQ(kit->rightHand.Get(), greenHand->transform());
  kit->holdingBattery = false;
  tw->Step(2);
  EXPECT_TRUE(kit->greenhandout) << "locked keys are not remembered";
  KeyTap(KeyCode::Alpha2);
  EXPECT_TRUE(kit->purplehandout);
}

int LiveFlares(World& w) {
  int n = 0;
  for (GameObject* go : w.AllObjects())
    if (go->name == "Flare(Clone)") ++n;
  return n;
}

TEST_F(L, FlareMagazineCooldownAndRefill) {
  KeyTap(KeyCode::Alpha3);
  ASSERT_TRUE(kit->FlareHandOut);
  EXPECT_EQ(ammoText->text, "5");

  Tap(1);
  EXPECT_FLOAT_EQ(kit->flareammo, 4);
  EXPECT_EQ(ammoText->text, "4");
  EXPECT_EQ(LiveFlares(w()), 1);
  EXPECT_EQ(Sounds(kit->flaresound, 1), 1);

  Tap(1);  // still cooling down
  EXPECT_FLOAT_EQ(kit->flareammo, 4);
  EXPECT_EQ(LiveFlares(w()), 1);

  for (int shot = 0; shot < 4; ++shot) {
    tw->StepSeconds(1.0);
    Tap(1);
  }
  EXPECT_FLOAT_EQ(kit->flareammo, 0);
  EXPECT_EQ(ammoText->text, "0");
  EXPECT_TRUE(reloadIcon->activeSelf());
  tw->StepSeconds(1.0);
  Tap(1);  // an empty magazine fires nothing
  EXPECT_EQ(LiveFlares(w()), 5);

  tw->StepSeconds(1.5);
  EXPECT_FLOAT_EQ(kit->flareammo, 5);
  EXPECT_EQ(ammoText->text, "5");
  EXPECT_FALSE(reloadIcon->activeSelf());
  EXPECT_FLOAT_EQ(kit->reloadTimer, 2.5f);

  tw->StepSeconds(10.0);
  EXPECT_EQ(LiveFlares(w()), 0) << "flares go after their lifetime";
}

TEST_F(L, AFlareLeavesTheBarrelAlongItsForwardAxis) {
  KeyTap(KeyCode::Alpha3);
  Tap(1);
  GameObject* flare = nullptr;
  for (GameObject* go : w().AllObjects())
    if (go->name == "Flare(Clone)") flare = go;
  ASSERT_TRUE(flare);
  tw->Step(3);
  Rigidbody* rb = flare->GetComponent<Rigidbody>();
  ASSERT_TRUE(rb);
  // 0.45 along +z on a 0.05 kg flare.
  EXPECT_GT(rb->velocity().z, 5.0f);
  EXPECT_GT(flare->transform()->position().z, barrel->transform()->position().z);
}

TEST_F(L, FlareWarningsForAMissingBarrelOrBody) {
  KeyTap(KeyCode::Alpha3);
  kit->Barrel = nullptr;
  Tap(1);
  EXPECT_EQ(tw->LogCount("Barrel object is not assigned!"), 1);
  EXPECT_FLOAT_EQ(kit->flareammo, 5);
  EXPECT_LE(kit->cooldown(), 0) << "no cooldown without a shot";

  GameObject* bare = tw->Create("Bare");
  kit->Barrel = barrel;
  kit->FlareProjectile = bare;
  Tap(1);
  EXPECT_TRUE(tw->Logged("Rigidbody component not found on the instantiated prefab!"));
  EXPECT_FLOAT_EQ(kit->flareammo, 5) << "no ammunition spent";
  EXPECT_GT(kit->cooldown(), 0.9f);
  EXPECT_TRUE(w().Find("Bare(Clone)"));
  tw->StepSeconds(10.1);
  EXPECT_FALSE(w().Find("Bare(Clone)")) << "still destroyed after its lifetime";
}

// A tool switch while the right hand is out leaves that hand where it is,
// keeps the slot, and brings the newly chosen hand home; choosing the out
// hand again takes it back from what it holds.
TEST_F(L, SwitchingToolsWhileTheRightHandIsOut) {
  GameObject* crate = Target("Crate", kCrateLayer, kRight, 3);
  KeyTap(KeyCode::Alpha2);
  Settle();
  Tap(1);
  ASSERT_EQ(kit->rightGrabbed(), crate);
  tw->StepSeconds(0.5);
  const Vector3 atCrate = purpleHand->transform()->position();
  ASSERT_EQ(purpleHand->transform()->parent(), crate->transform());

  KeyTap(KeyCode::Alpha1);
  tw->Step();
  EXPECT_EQ(purpleHand->transform()->parent(), crate->transform()) << "left where it was";
  EXPECT_VEC_NEAR(purpleHand->transform()->position(), atCrate, 1e-5);
  EXPECT_VEC_NEAR(greenHand->transform()->position(), kit->ogposright->position(), 1e-5);
  EXPECT_EQ(kit->rightGrabbed(), crate) << "selection keeps the slot";
  EXPECT_FALSE(purpleCable->enabled());
  EXPECT_TRUE(greenCable->enabled()) << "the slot's cable now runs from the green hand";

  KeyTap(KeyCode::Alpha2);
  EXPECT_EQ(purpleHand->transform()->parent(), purpleHome->transform()) << "marked for return and taken home";
  tw->Step();
  EXPECT_VEC_NEAR(purpleHand->transform()->position(), kit->ogposright->position(), 1e-5);
  Tap(1);  // the slot still holds the crate: the press lets go
  EXPECT_FALSE(kit->rightGrabbed());
  EXPECT_EQ(Sounds(kit->handretract, 0.5f), 1);
}

}  // namespace
