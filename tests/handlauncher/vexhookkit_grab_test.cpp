// Grab resolution: the six probes, the scanner boost, green power and batteries.

#include "handlauncher/powered_door.h"
#include "launcher_rig.h"

namespace {

using L = LauncherTest;

// Two probes see the same object in one press, because the mask below puts the crate layer on the
// handle probe as well as on the grabbable one. Neither hit cancels the other, so the log line and
// the grab sound come twice and two flight routines run side by side.
TEST_F(L, AnObjectOnTwoMasksStartsTwoFlightsAndTheHandleProbeKeepsIt) {
  GameObject* both = Target("Both", kCrateLayer, kLeft, 3);
  kit->handle = (1 << kHandleLayer) | (1 << kCrateLayer);
  Settle();
  Down(0);
  EXPECT_EQ(kit->leftGrabbed(), both);
  EXPECT_EQ(w().RunningRoutineCount(kit), 2);
  EXPECT_EQ(tw->LogCount("Layer Name of grabbedObject: "), 2);
  EXPECT_EQ(Sounds(kit->handgrab, 0.7f), 2);
}

// The crate at z = 2 does not shield the handle at z = 4, since a probe tests against its own mask
// and passes over what is not on it. Both hits count; the handle's comes later and overwrites the
// slot and the hand's parent.
TEST_F(L, ProbesRunInOrderAndTheLastHitFillsTheSlot) {
  Target("Crate", kCrateLayer, kLeft, 2);
  GameObject* handle = Target("Handle", kHandleLayer, kLeft, 4);
  Settle();
  Down(0);
  EXPECT_EQ(kit->leftGrabbed(), handle);
  EXPECT_EQ(leftHand->transform()->parent(), handle->transform()) << "rides the last object it grabbed";
  EXPECT_TRUE(tw->Logged("Layer Name of grabbedObject: Handle"));
  // 0.4 s is 24 frames at 1/60 s, just past the 0.36 s flight, so the hand has landed. The crate's
  // flight writes the position too, and the check below holds because the handle's flight writes
  // after it on the last frame.
  tw->StepSeconds(0.4);
  // Both flights end on the same frame, the handle's last.
  EXPECT_VEC_NEAR(leftHand->transform()->position(), Vector3(kLeft, 1, 3.75f), 1e-4);
}

// With no target in the scene the press must leave no trace: a slot filled by mistake would turn
// the next press into a release instead of a shot.
TEST_F(L, AMissChangesNothing) {
  Down(0);
  EXPECT_FALSE(kit->leftGrabbed());
  EXPECT_FALSE(kit->leftHandGrabbed);
  EXPECT_EQ(w().RunningRoutineCount(kit), 0);
  EXPECT_FALSE(leftCable->enabled());
}

struct ScannerCase {
  const char* name;
  KeyCode tool;
  int button;
  bool boost;
};

// Whether a scanner boosts depends on the tool and the button together, so the table varies them
// one at a time from the case that works. The grab itself succeeds in all three cases.
TEST_F(L, OnlyThePurpleHandBoostsOffAScanner) {
  const ScannerCase cases[] = {
      {"purple right", KeyCode::Alpha2, 1, true},
      {"purple left", KeyCode::Alpha2, 0, false},
      {"green right", KeyCode::Alpha1, 1, false},
  };
  for (const ScannerCase& c : cases) {
    // Calling SetUp again gives the case a fresh rig, so power, timers, sound counts and log lines
    // from the previous case cannot leak in. Whatever the test needs from the rig has to be
    // created or read after this call.
    SetUp();
    SCOPED_TRACE(c.name);
    GameObject* scanner = Target("Scanner", kScannerLayer, 0, 3);
    // Stretched along x so that one scanner at x = 0 stands in front of both hands, whichever
    // button the case presses.
    scanner->transform()->SetLocalScale(Vector3(4, 1, 1));
    KeyTap(c.tool);
    Settle();
    Down(c.button);
    EXPECT_EQ(c.button == 0 ? kit->leftGrabbed() : kit->rightGrabbed(), scanner) << "always a grab";
    EXPECT_EQ(tw->Logged("boost"), c.boost);
    EXPECT_EQ(kit->canboost, c.boost);
    // The velocity is read a few frames after the press, once physics has had time to apply the
    // impulse.
    tw->Step(3);
    if (c.boost) {
      EXPECT_NEAR(body->velocity().y, kit->upwardForce, 1e-3) << "impulse on a 1 kg body";
      EXPECT_EQ(Sounds(kit->electricbuzz, 1.1f), 1);
      EXPECT_EQ(Sounds(kit->electricbuzz, 1.3f), 1);
    } else {
      EXPECT_NEAR(body->velocity().y, 0, 1e-5);
      // A full second is well past the 0.4 s return delay, so a countdown started by mistake would
      // have brought the hand home by now.
      tw->StepSeconds(1.0);
      EXPECT_TRUE(c.button == 0 ? kit->leftHandGrabbed : kit->rightHandGrabbed) << "no automatic return";
    }
  }
}

// Only the green hand in the right slot takes power from a supply or gives
// it to a receiver, and only off objects on the named layers; every other
// hand or tool just grabs.
TEST_F(L, OnlyTheRightGreenHandMovesPower) {
  // The mask decides whether a probe hits at all, and the object's own layer decides whether the
  // hit moves power. The two rows on layer 18 separate these: the mask is set to match the layer,
  // so the grab succeeds and yet no power moves.
  struct Case {
    const char* name;
    KeyCode tool;
    int button;
    bool receiver;
    int layer;
    bool acts;
  };
  const Case cases[] = {
      {"green right supply", KeyCode::Alpha1, 1, false, kSupplyLayer, true},
      {"green left supply", KeyCode::Alpha1, 0, false, kSupplyLayer, false},
      {"purple right supply", KeyCode::Alpha2, 1, false, kSupplyLayer, false},
      {"flare slot supply", KeyCode::Alpha3, 1, false, kSupplyLayer, false},
      {"green right, supply mask but another layer", KeyCode::Alpha1, 1, false, 18, false},
      {"green right receiver", KeyCode::Alpha1, 1, true, kReceiverLayer, true},
      {"green left receiver", KeyCode::Alpha1, 0, true, kReceiverLayer, false},
      {"purple right receiver", KeyCode::Alpha2, 1, true, kReceiverLayer, false},
      {"flare slot receiver", KeyCode::Alpha3, 1, true, kReceiverLayer, false},
      {"green right, receiver mask but another layer", KeyCode::Alpha1, 1, true, 18, false},
  };
  for (const Case& c : cases) {
    SetUp();
    SCOPED_TRACE(c.name);
    (c.receiver ? kit->greenReceiver : kit->greenSupply) = 1 << c.layer;
    GameObject* target = Target("Target", c.layer, c.button == 0 ? kLeft : kRight, 3);
    KeyTap(c.tool);
    kit->HasGreenPower = c.receiver;  // a charged hand meets the receiver
    kit->greenpowerTime = 5;
    Settle();
    // Read after Settle and just before the press, because a charged launcher counts this time
    // down on each frame that passes.
    const float before = kit->greenpowerTime;
    Down(c.button);
    EXPECT_EQ(c.button == 0 ? kit->leftGrabbed() : kit->rightGrabbed(), target) << "always a grab";
    EXPECT_EQ(kit->canboost, c.acts);
    if (c.acts) {
      // Both hands come home 0.4 s after the hit, not sooner.
      const float timer = kit->retractTimer;
      // The return countdown has already lost one frame when the press is over: about 0.4 - 0.0167
      // = 0.383 s is left. The power time checked below is different, as it still has its full new
      // value after the same frame.
      EXPECT_NEAR(timer, kit->delayBeforeRetract - dt(), 1e-5f);
    }
    if (c.receiver) {
      // A delivery sets exactly 0.2, with no frame taken off, so the power countdown must run
      // before the grab within a frame. Where nothing is delivered, the charged hand simply loses
      // one frame of its 5 s.
      EXPECT_FLOAT_EQ(kit->greenpowerTime, c.acts ? 0.2f : before - dt());
      EXPECT_EQ(Sounds(kit->electricbuzz, 1.1f), c.acts ? 1 : 0);
    } else {
      EXPECT_EQ(kit->HasGreenPower, c.acts);
      // An uncharged launcher does not count down, which is why the rows that do not act expect
      // the time unchanged rather than one frame shorter.
      EXPECT_FLOAT_EQ(kit->greenpowerTime, c.acts ? 10 : before);
      EXPECT_EQ(Sounds(kit->grabElectricity, 1.1f), c.acts ? 1 : 0);
    }
  }
}

// The boost needs the scanner layer itself, not only a hit on the scanner
// mask; it starts the return countdown, and both hands go home 0.4 s later.
TEST_F(L, TheScannerBoostNeedsItsLayerAndStartsTheReturn) {
  for (int layer : {kScannerLayer, 18}) {
    SetUp();
    SCOPED_TRACE(layer);
    // The mask follows the case's layer so that the scanner probe hits both times; what differs is
    // just the layer of the object it finds.
    kit->purplehandscanner = 1 << layer;
    Target("Scanner", layer, kRight, 3);
    KeyTap(KeyCode::Alpha2);
    Settle();
    Down(1);
    const bool boost = layer == kScannerLayer;
    EXPECT_EQ(kit->canboost, boost);
    EXPECT_EQ(tw->Logged("boost"), boost);
    if (!boost) {
      tw->StepSeconds(1.0);
      EXPECT_TRUE(kit->rightHandGrabbed) << "an ordinary grab stays out";
      continue;
    }
    EXPECT_NEAR(kit->retractTimer, kit->delayBeforeRetract - dt(), 1e-5f) << "counted down once in the shot's frame";
    // About 0.383 s was left after the shot. These 21 frames take 0.35 s and leave some 0.033 s,
    // so the hand is still out; the next 0.1 s carries the timer past zero.
    tw->StepSeconds(0.35);
    EXPECT_TRUE(kit->rightHandGrabbed);
    tw->StepSeconds(0.1);
    EXPECT_FALSE(kit->rightHandGrabbed);
    // The timer is put back to 0.2 when the hands go home, not to the full delay and not to zero.
    EXPECT_FLOAT_EQ(kit->retractTimer, 0.2f);
  }
}

TEST_F(L, GreenPowerLastsTenSecondsFromASupply) {
  Target("Supply", kSupplyLayer, kRight, 3);
  kit->greenpowerTime = 3;  // a scene's starting value does not matter
  Settle();
  Down(1);
  EXPECT_TRUE(kit->HasGreenPower);
  // The supply overwrites the remaining time instead of adding to it: the 3 s set above would
  // otherwise give 13.
  EXPECT_FLOAT_EQ(kit->greenpowerTime, 10);
  EXPECT_EQ(Sounds(kit->grabElectricity, 1.1f), 1);
  // This also steps a frame, after which the glow, the light and the material are expected to show
  // the new power.
  Up(1);
  EXPECT_TRUE(effect->activeSelf());
  EXPECT_TRUE(light->activeSelf());
  EXPECT_EQ(greenRenderer->sharedMaterial(), kit->GreenGlow.Get());

  // Releasing the key used one frame, so 594 more leave 10 - 595/60, about 0.083 s. The following
  // six frames run it out, which places the switch-off close to ten seconds without depending on
  // the exact frame.
  tw->StepSeconds(9.9);
  EXPECT_TRUE(kit->HasGreenPower);
  tw->StepSeconds(0.1);
  EXPECT_FALSE(kit->HasGreenPower);
  EXPECT_FALSE(effect->activeSelf());
  EXPECT_FALSE(light->activeSelf());
  EXPECT_EQ(greenRenderer->sharedMaterial(), kit->normalgreen.Get());

  // Switched on by someone else, power-off puts it back at once.
  effect->SetActive(true);
  tw->Step();
  EXPECT_FALSE(effect->activeSelf());
}

TEST_F(L, DeliveringPowerCutsItToAFifthOfASecond) {
  GameObject* supply = Target("Supply", kSupplyLayer, kRight, 3);
  Settle();
  Tap(1);
  ASSERT_TRUE(kit->HasGreenPower);
  tw->StepSeconds(0.5);  // both hands back home; the slot still holds the supply
  EXPECT_FALSE(kit->rightHandGrabbed);
  EXPECT_EQ(kit->rightGrabbed(), supply);

  // Moved aside before the next shot; left in place, the supply would be hit along with the
  // receiver and the test would no longer show a delivery from stored power.
  supply->transform()->SetPosition(Vector3(10, 1, 3));
  Target("Receiver", kReceiverLayer, kRight, 3);
  Settle();
  Tap(1);  // lets go of the supply
  EXPECT_FALSE(kit->rightGrabbed());
  Down(1);
  // Over nine seconds were still on the clock, so this is a cut and not a top-up. Nine frames
  // later about 0.05 s is left, and six more end it.
  EXPECT_FLOAT_EQ(kit->greenpowerTime, 0.2f);
  EXPECT_EQ(Sounds(kit->electricbuzz, 1.1f), 1);
  EXPECT_TRUE(kit->canboost);
  tw->StepSeconds(0.15);
  EXPECT_TRUE(kit->HasGreenPower);
  tw->StepSeconds(0.1);
  EXPECT_FALSE(kit->HasGreenPower);
}

// The supply and the receiver take turns in front of the right hand while the other waits at x =
// 10. A filled slot makes the next press a release, so the presses must alternate grab and let go;
// one press too many or too few shifts the meaning of all that follow.
TEST_F(L, APoweredReceiverOpensItsDoorOnce) {
  GameObject* supply = Target("Supply", kSupplyLayer, kRight, 3);
  GameObject* receiver = Target("Receiver", kReceiverLayer, 10, 3);
  GameObject* doorObj = tw->Create("Door");
  doorObj->transform()->SetPosition(Vector3(12, 1, 3));
  auto* door = receiver->AddComponent<PoweredDoor>();
  door->launcher = kit;
  door->door = doorObj->transform();
  int fired = 0;
  // Counts the event so that a door firing again on later frames, while the slot still holds the
  // receiver, would show up as more than one.
  door->onPowered.AddListener([&] { ++fired; });
  Settle();

  // Without power the green hand only holds the receiver.
  receiver->transform()->SetPosition(Vector3(kRight, 1, 3));
  supply->transform()->SetPosition(Vector3(10, 1, 3));
  Settle();
  Tap(1);
  // Long enough for the flight to land, so the door stays shut for want of power and not because
  // the hand had yet to arrive.
  tw->StepSeconds(0.5);
  EXPECT_FALSE(door->isPowered());
  Tap(1);

  receiver->transform()->SetPosition(Vector3(10, 1, 3));
  supply->transform()->SetPosition(Vector3(kRight, 1, 3));
  Settle();
  Tap(1);  // take power
  tw->StepSeconds(0.5);
  Tap(1);  // let go of the supply
  receiver->transform()->SetPosition(Vector3(kRight, 1, 3));
  supply->transform()->SetPosition(Vector3(10, 1, 3));
  Settle();
  // Delivery leaves just 0.2 s of power, so the door has to notice the charged hand on its
  // receiver within that time. The checks after three more seconds show that it stays open once
  // the power has run out.
  Tap(1);  // deliver
  EXPECT_TRUE(door->isPowered());
  tw->StepSeconds(3.0);
  EXPECT_EQ(fired, 1);
  EXPECT_VEC_NEAR(doorObj->transform()->position(), Vector3(12, 1, 3) + door->openOffset, 1e-4);
}

// The door opens only for the selected, charged green hand holding its receiver.
TEST_F(L, OnlyTheChargedGreenHandOpensAPoweredDoor) {
  struct Case {
    const char* name;
    KeyCode tool;
    int button;
    bool charged, opens;
  };
  const Case cases[] = {
      {"charged green hand", KeyCode::Alpha1, 1, true, true},
      {"green hand without power", KeyCode::Alpha1, 1, false, false},
      {"purple hand, power on the launcher", KeyCode::Alpha2, 1, true, false},
      {"left hand, power on the launcher", KeyCode::Alpha1, 0, true, false},
  };
  for (const Case& c : cases) {
    SetUp();
    SCOPED_TRACE(c.name);
    GameObject* receiver = Target("Receiver", kReceiverLayer, c.button == 0 ? kLeft : kRight, 3);
    auto* door = receiver->AddComponent<PoweredDoor>();
    door->launcher = kit;
    KeyTap(c.tool);
    Settle();
    // Set directly rather than taken from a supply, and after the tool change and Settle, so that
    // the state is exactly the case's when the press comes.
    kit->HasGreenPower = c.charged;
    kit->greenpowerTime = 5;
    Down(c.button);
    // In the opening case the press itself cuts the power to 0.2 s; two frames, about 0.033 s,
    // fall well inside that.
    tw->Step(2);
    EXPECT_EQ(door->isPowered(), c.opens);
  }
}

// With no launcher assigned the door has nobody to ask for power. It must run its frames without
// failing and leave its panel at the origin, where it was created.
TEST_F(L, APoweredDoorWithoutALauncherStaysShut) {
  GameObject* receiver = Target("Receiver", kReceiverLayer, 10, 3);
  GameObject* doorObj = tw->Create("Door");
  auto* door = receiver->AddComponent<PoweredDoor>();
  door->door = doorObj->transform();
  tw->StepSeconds(0.5);
  EXPECT_FALSE(door->isPowered());
  EXPECT_VEC_NEAR(doorObj->transform()->position(), Vector3::zero, 1e-6);
}

// Both targets stand in line and one press hits both. The launcher starts without power, so the
// receiver can act only if the supply was handled first: the time goes to 10 and is then cut to
// 0.2.
TEST_F(L, ASupplyAndAReceiverInOneShotLeaveAFifthOfASecond) {
  Target("Supply", kSupplyLayer, kRight, 2);
  Target("Receiver", kReceiverLayer, kRight, 4);
  Settle();
  Down(1);
  EXPECT_TRUE(kit->HasGreenPower);
  EXPECT_FLOAT_EQ(kit->greenpowerTime, 0.2f);
}

TEST_F(L, BatteryIsCarriedThenTheNextOneIsThrown) {
  GameObject* first = Target("Battery1", kBatteryLayer, kLeft, 2, 0.3f);
  // Gravity is off so that the battery stays in the line of fire while the rig settles.
  Rigidbody* firstBody = first->AddComponent<Rigidbody>();
  firstBody->SetUseGravity(false);
  Settle();

  Down(0);
  // The parenting is the reverse of an ordinary grab: the battery becomes a child of the hand and
  // sits at its mount, while a hand that grabs a crate becomes a child of the crate. Being
  // kinematic keeps physics from pulling the battery off the mount.
  EXPECT_EQ(first->transform()->parent(), leftHand->transform());
  EXPECT_VEC_NEAR(first->transform()->position(), leftMount->transform()->position(), 1e-5);
  EXPECT_TRUE(firstBody->isKinematic());
  EXPECT_TRUE(kit->holdingBattery);
  EXPECT_TRUE(kit->canboost);
  EXPECT_FALSE(kit->canrealesebattery);
  EXPECT_TRUE(tw->Logged("letgo"));
  EXPECT_EQ(Sounds(kit->handgrab, 0.7f), 1);
  Up(0);
  EXPECT_FALSE(kit->canrealesebattery) << "not before a tenth of a second";

  KeyTap(KeyCode::Alpha2);
  EXPECT_TRUE(kit->greenhandout) << "tools are locked while carrying";
  tw->StepSeconds(0.1);
  EXPECT_TRUE(kit->canrealesebattery);
  tw->StepSeconds(0.4);
  EXPECT_FALSE(kit->leftHandGrabbed) << "home again 0.4 s after the pickup";
  EXPECT_EQ(first->transform()->parent(), leftHand->transform());

  // Emptying the slot does not put the battery down. It stays a child of the hand, which is why
  // the next battery hit is treated as a throw and not as a second pickup.
  Tap(0);  // a release: the slot still records the battery
  EXPECT_FALSE(kit->leftGrabbed());
  EXPECT_EQ(leftHand->transform()->parent(), leftHome->transform());

  GameObject* second = Target("Battery2", kBatteryLayer, kLeft, 2, 0.3f);
  Rigidbody* secondBody = second->AddComponent<Rigidbody>();
  secondBody->SetUseGravity(false);
  Settle();
  Down(0);
  // The throw acts on the battery just hit, not on the one being carried: the second is set loose
  // with its body no longer kinematic and flies along z, while the first keeps its place on the
  // hand.
  EXPECT_EQ(second->transform()->parent(), nullptr) << "thrown at once";
  EXPECT_FALSE(secondBody->isKinematic());
  EXPECT_FALSE(kit->holdingBattery);
  EXPECT_FALSE(kit->canrealesebattery);
  EXPECT_EQ(first->transform()->parent(), leftHand->transform()) << "the carried one stays";
  tw->Step(3);
  EXPECT_NEAR(secondBody->velocity().z, kit->throwforce, 1e-2);
}

// Neither battery has a Rigidbody, so both the pickup and the throw have to cope without one. The
// second is just left without a parent, and the carrying state still ends as after a real throw.
TEST_F(L, ABatteryWithoutABodyIsDroppedNotCrashed) {
  GameObject* first = Target("Battery1", kBatteryLayer, kLeft, 2, 0.3f);
  Settle();
  Tap(0);
  ASSERT_EQ(first->transform()->parent(), leftHand->transform());
  tw->StepSeconds(0.5);
  Tap(0);
  first->transform()->SetPosition(Vector3(5, 5, 5));  // out of the way
  GameObject* bare = Target("Bare", kBatteryLayer, kLeft, 2, 0.3f);
  Settle();
  Down(0);
  EXPECT_EQ(bare->transform()->parent(), nullptr);
  EXPECT_FALSE(kit->holdingBattery);
  // Runs on for some frames so that anything the throw left to happen later would also meet the
  // missing body here.
  tw->Step(10);
}

// In the flare slot the battery hit is refused and the slot stays empty, so the press after it is
// again a shot and not a release. The crate is grabbed as usual, but without the grab sound.
TEST_F(L, TheFlareSlotGrabsSilentlyButNeverABattery) {
  KeyTap(KeyCode::Alpha3);
  GameObject* battery = Target("Battery", kBatteryLayer, kRight, 2, 0.3f);
  Settle();
  Down(1);
  EXPECT_FALSE(kit->canPickupBattery);
  EXPECT_FALSE(kit->rightGrabbed());
  EXPECT_EQ(battery->transform()->parent(), nullptr);
  EXPECT_FLOAT_EQ(kit->flareammo, 4) << "the same press fires a flare";
  Up(1);
  battery->transform()->SetPosition(Vector3(5, 5, 5));
  GameObject* crate = Target("Crate", kCrateLayer, kRight, 3);
  Settle();
  tw->StepSeconds(1.0);  // flare cooldown
  Down(1);
  EXPECT_EQ(kit->rightGrabbed(), crate);
  EXPECT_TRUE(kit->rightHandGrabbed);
  EXPECT_FLOAT_EQ(kit->flareammo, 3) << "one press both shoots and grabs";
  EXPECT_EQ(Sounds(kit->handgrab), 0);
}

TEST_F(L, AHandRidingABatteryDoesNotAlsoCarryIt) {
  // On the grabbable and the battery masks: the first probe makes the hand
  // ride it, so carrying it as well would make each the other's child.
  kit->grabbableLayer = (1 << kCrateLayer) | (1 << kBatteryLayer);
  GameObject* battery = Target("Battery", kBatteryLayer, kLeft, 2, 0.3f);
  Settle();
  Down(0);
  EXPECT_TRUE(tw->Logged("already carry one another; the shot misses"));
  EXPECT_EQ(leftHand->transform()->parent(), battery->transform());
  EXPECT_EQ(battery->transform()->parent(), nullptr);
  EXPECT_FALSE(kit->holdingBattery);
  // The refused battery probe does not undo the earlier grab: the slot filled by the first probe
  // stays, and the next press releases the hand normally.
  EXPECT_EQ(kit->leftGrabbed(), battery);
  Up(0);
  Tap(0);
  EXPECT_EQ(leftHand->transform()->parent(), leftHome->transform());
}

// The left hand grabs first and becomes a child of the green one. If the green hand then grabbed
// the left, each would be the other's parent, so that shot has to count as a miss and leave the
// green hand at home with an empty slot.
TEST_F(L, TwoHandsNeverGrabEachOther) {
  // Each hand carries a collider on a grabbable layer and faces the other.
  for (GameObject* h : {leftHand, greenHand}) {
    h->layer = kCrateLayer;
    h->AddComponent<SphereCollider>()->SetRadius(0.05f);
  }
  // A quarter turn about y in opposite directions points the two holders at one another along x,
  // since the hands aim along z by default.
  kit->ogposleft->SetLocalRotation(Quaternion::Euler(0, 90, 0));
  kit->ogposright->SetLocalRotation(Quaternion::Euler(0, -90, 0));
  Settle();
  Down(0);
  ASSERT_EQ(leftHand->transform()->parent(), greenHand->transform());
  Up(0);
  Down(1);
  EXPECT_TRUE(tw->Logged("already carry one another; the shot misses"));
  EXPECT_EQ(greenHand->transform()->parent(), greenHome->transform());
  EXPECT_FALSE(kit->rightGrabbed());
  // Keeps the frames running while one hand rides the other, so that trouble from the shared
  // hierarchy would surface after the shot as well.
  tw->Step(30);
}

}  // namespace
