// What the player hears of a shot: a miss clatters, a grab clanks (and does not
// clatter), and holding the fire key on a held object strains the cable once.

#include "launcher_rig.h"

namespace {

class HandSounds : public LauncherTest {
 protected:
  void SetUp() override {
    LauncherTest::SetUp();
    kit->handmiss = Load<AudioClip>("audio/hand_miss.wav");
    kit->ropestrain = Load<AudioClip>("audio/rope_strain.wav");
  }
};

TEST_F(HandSounds, AMissedShotMakesItsSoundAndAGrabDoesNot) {
  Settle();
  Down(0);
  Up(0);
  EXPECT_EQ(Sounds(kit->handmiss), 1);
  EXPECT_EQ(Sounds(kit->handgrab), 0);

  Target("Crate", kCrateLayer, kRight, 3);
  Settle();
  Down(1);
  EXPECT_EQ(Sounds(kit->handgrab), 1);
  EXPECT_EQ(Sounds(kit->handmiss), 1) << "the grab clattered too";
  for (int i = 0; i < 20; ++i) tw->Step();  // still held: the pull starts
  EXPECT_EQ(Sounds(kit->ropestrain), 1);
}

}  // namespace
