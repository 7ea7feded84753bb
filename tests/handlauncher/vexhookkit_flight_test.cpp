// Hand flight: the timed flight out, release during a flight, and the
// automatic return after a power-type hit.

#include "launcher_rig.h"

namespace {

using L = LauncherTest;

TEST_F(L, TheFlightBlendsFromWhereTheHandIsAndLandsExactlyAtItsTime) {
  Target("Crate", kCrateLayer, kLeft, 3);
  Settle();
  const Vector3 start = leftHand->transform()->position();
  const Vector3 target(kLeft, 1, 2.75f);
  const Quaternion rotation = leftHand->transform()->rotation();
  Down(0);
  EXPECT_VEC_NEAR(leftHand->transform()->position(), start, 1e-6);  // the shot's own step does not move it
  tw->Step();
  EXPECT_VEC_NEAR(leftHand->transform()->position(), start + (target - start) * (dt() / 0.36f), 1e-4);

  // 0.36 s at 1/60 s: the 22nd frame after the shot is the first at or after it.
  for (int frame = 2; frame < 22; ++frame) tw->Step();
  EXPECT_EQ(w().RunningRoutineCount(kit), 1);
  tw->Step();
  EXPECT_EQ(w().RunningRoutineCount(kit), 0);
  EXPECT_VEC_NEAR(leftHand->transform()->position(), target, 1e-5);
  const Quaternion after = leftHand->transform()->rotation();
  EXPECT_NEAR(Quaternion::Dot(after, rotation), 1, 1e-5) << "only the position flies";
}

TEST_F(L, AReleaseDuringTheFlightLetsTheFlightFinishFirst) {
  Target("Crate", kCrateLayer, kLeft, 3);
  Settle();
  const Vector3 target(kLeft, 1, 2.75f);
  Tap(0);
  tw->Step(2);
  Down(0);  // fifth frame of the flight: let go
  EXPECT_FALSE(kit->leftHandGrabbed);
  EXPECT_FALSE(kit->leftGrabbed());
  EXPECT_EQ(leftHand->transform()->parent(), leftHome->transform());
  for (int frame = 5; frame < 22; ++frame) {
    tw->Step();
    EXPECT_GT((leftHand->transform()->position() - kit->ogposleft->position()).Magnitude(), 0.1f)
        << "the flight still places it, frame " << frame;
  }
  tw->Step();
  EXPECT_VEC_NEAR(leftHand->transform()->position(), target, 1e-5);
  tw->Step();
  EXPECT_VEC_NEAR(leftHand->transform()->position(), kit->ogposleft->position(), 1e-5);
}

TEST_F(L, APowerTypeHitSendsBothHandsHomeButKeepsTheSlots) {
  GameObject* crate = Target("Crate", kCrateLayer, kLeft, 3);
  GameObject* supply = Target("Supply", kSupplyLayer, kRight, 3);
  Settle();
  Tap(0);
  Down(1);
  ASSERT_TRUE(kit->canboost);
  int frames = 1;
  while (kit->rightHandGrabbed && frames < 60) {
    tw->Step();
    ++frames;
  }
  // 0.4 s after the hit, both hands together.
  EXPECT_NEAR(frames * dt(), kit->delayBeforeRetract, 1.5 * dt());
  EXPECT_FALSE(kit->leftHandGrabbed);
  EXPECT_FALSE(kit->canboost);
  EXPECT_FLOAT_EQ(kit->retractTimer, 0.2f);
  EXPECT_EQ(greenHand->transform()->parent(), greenHome->transform());
  EXPECT_EQ(leftHand->transform()->parent(), leftHome->transform());
  EXPECT_EQ(kit->rightGrabbed(), supply);
  EXPECT_EQ(kit->leftGrabbed(), crate);

  Up(1);
  tw->Step();
  // Home, still showing the cable to the holder.
  EXPECT_VEC_NEAR(greenHand->transform()->position(), kit->ogposright->position(), 1e-5);
  EXPECT_TRUE(greenCable->enabled());
  ASSERT_EQ(greenCable->positionCount(), 2);
  EXPECT_VEC_NEAR(greenCable->GetPosition(0), greenHand->transform()->position(), 1e-5);
  EXPECT_VEC_NEAR(greenCable->GetPosition(1), kit->rightCableHolder->position(), 1e-5);

  const int before = Sounds(kit->handretract, 0.5f);
  Tap(1);  // a release, not a shot
  EXPECT_FALSE(kit->rightGrabbed());
  EXPECT_EQ(Sounds(kit->handretract, 0.5f), before + 1);
}

TEST_F(L, UnparentHandDetachesTheHandsThatAreOut) {
  Target("Crate", kCrateLayer, kLeft, 3);
  Settle();
  Tap(0);
  w().CallOperation(kit, "UnparentHand", {});
  EXPECT_FALSE(kit->leftHandGrabbed);
  EXPECT_EQ(leftHand->transform()->parent(), nullptr);
  EXPECT_EQ(greenHand->transform()->parent(), greenHome->transform()) << "a hand at home stays";

  Target("Box", kCrateLayer, kRight, 3);
  Settle();
  Tap(1);
  ASSERT_TRUE(kit->rightHandGrabbed);
  tw->StepSeconds(0.5);
  const Vector3 there = greenHand->transform()->position();
  w().CallOperation(kit, "UnparentHand", {});
  EXPECT_FALSE(kit->rightHandGrabbed);
  EXPECT_EQ(greenHand->transform()->parent(), nullptr);
  EXPECT_VEC_NEAR(greenHand->transform()->position(), there, 1e-5);  // detached where it is
}

}  // namespace
