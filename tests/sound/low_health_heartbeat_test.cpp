/*
 * Walks a target's health through a list of values and checks after each whether the heartbeat's
 * audio source is playing. The health is written straight into the target, and the heartbeat gets
 * two frames to react.
 */
#include "sound/low_health_heartbeat.h"

#include "enemies/gun_and_targets.h"
#include "platform/audio/audio_source.h"
#include "sound_test.h"

namespace {

// The heart is heard only between death and a third of full health, louder and
// faster the lower the health; healing or dying silences it.
TEST_F(SoundTest, TheHeartbeatFollowsLowHealth) {
  ASSERT_TRUE(Load({
      Obj(1, "Player", {0, 0, 0}, Json::array({{{"component", "Target"}, {"health", 50}}})),
      Obj(2, "Heart", {0, 0, 0},
          Json::array({{{"component", "AudioSource"}, {"clip", "audio/heartbeat_fast.wav"}, {"playOnAwake", false}},
                       {{"component", "LowHealthHeartbeat"},
                        {"player", Ref(1)},
                        {"healthField", "health"},
                        {"fullHealth", 50},
                        {"below", 0.4}}})),
  }));
  Target* health = Find("Player")->GetComponent<Target>();
  AudioSource* heart = Find("Heart")->GetComponent<AudioSource>();
  // A full health of 50 and a fraction of 0.4 put the threshold at 20, so 25 is silent and 15 is
  // heard. The 12 after 0 shows that the heart can start again after a death.
  const struct {
    float health;
    bool heard;
  } steps[] = {{50, false}, {25, false}, {15, true}, {4, true}, {0, false}, {12, true}, {45, false}};
  float lastVolume = 0;
  for (const auto& s : steps) {
    health->health = s.health;
    tw->Step(2);
    EXPECT_EQ(heart->isPlaying(), s.heard) << "health " << s.health;
    if (s.health == 4) {
      EXPECT_GT(heart->volume, lastVolume);
      EXPECT_GT(heart->pitch(), 1.2f);
    }
    // Kept only from heard steps, so health 4 is compared with the volume at 15.
    if (s.heard) lastVolume = heart->volume;
  }
}

}  // namespace
