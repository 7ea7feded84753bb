/*
 * Checks the loudness a listener gets from a source once the player's saved levels and the mixer
 * groups have been applied. A helper puts a fresh source in the world and asks the audio system
 * for its gain, so nothing is rendered. The tests change one level at a time and compare gains,
 * then read the stored preferences back to see what was kept.
 */
#include "platform/audio/game_mix.h"

#include <gtest/gtest.h>

#include "platform/audio/audio_classes.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/core/game_object.h"
#include "platform/prefs/prefs.h"
#include "platform/testing/test_world.h"

namespace {

class GameMix : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterAudioClasses(Registry::Default());
    tw = std::make_unique<TestWorld>(GAME_ASSETS_DIR);
  }
  World& world() { return tw->world(); }
  // The gain the listener gets from a source playing a clip of the game.
  float Heard(const std::string& clip, const std::string& group = "") {
    // Each call adds a new source at half volume, so a full mix gives about 0.5 and two calls can
    // be compared directly.
    auto* s = tw->Create("Source")->AddComponent<AudioSource>();
    s->playOnAwake = false;
    s->volume = 0.5f;
    s->clip = world().assets().Load<AudioClip>(clip);
    if (!group.empty()) s->outputAudioMixerGroup = world().assets().Load<AudioMixerGroup>(group);
    return world().Get<AudioSystem>()->HeardGain(*s, [&] {
      AudioVoice v;
      v.clip = s->clip;
      return v;
    }());
  }
  std::unique_ptr<TestWorld> tw;
};

TEST_F(GameMix, SourcesWithoutAGroupPlayThroughTheGroupOfTheirKindAndEveryGroupFollowsTheMaster) {
  struct Case {
    const char* clip;
    MixGroup slider;  // the player's level that reaches it
  };
  for (Case k :
       {Case{"audio/voice_they_never_left.wav", MixGroup::Voice}, Case{"audio/menu_music_loop.wav", MixGroup::Music},
        Case{"audio/monster_growl.wav", MixGroup::Effects}, Case{"audio/ambient_wind_loop.wav", MixGroup::Effects}}) {
    SCOPED_TRACE(k.clip);
    // A new world for each clip; otherwise the muted master and zeroed groups of the case before
    // would still apply.
    SetUp();
    game_mix::SetVolume(world(), k.slider, 1, false);
    const float full = Heard(k.clip);
    EXPECT_GT(full, 0);
    game_mix::SetVolume(world(), k.slider, 0.5f, false);
    EXPECT_NEAR(Heard(k.clip), full * 0.5f, 1e-3f) << "follows its own slider";
    // With the other two groups at 0 the gain must stay put, which proves the clip passes through
    // one group besides the master.
    for (MixGroup other : {MixGroup::Music, MixGroup::Effects, MixGroup::Voice})
      if (other != k.slider) game_mix::SetVolume(world(), other, 0, false);
    EXPECT_NEAR(Heard(k.clip), full * 0.5f, 1e-3f) << "and no other";
    game_mix::SetMasterDb(world(), AudioMixer::kSilentDb, false);
    EXPECT_EQ(Heard(k.clip), 0);
  }
  // A scene's own group hangs under the same master.
  SetUp();
  EXPECT_GT(Heard("audio/ui_click.wav", "audio/game.mixer.json#SFX"), 0);
  game_mix::SetMasterDb(world(), AudioMixer::kSilentDb, false);
  EXPECT_EQ(Heard("audio/ui_click.wav", "audio/game.mixer.json#SFX"), 0);
  EXPECT_EQ(Heard("audio/ui_click.wav"), 0);
}

TEST_F(GameMix, SavedLevelsAreInTheMixFromTheFirstSound) {
  world().prefs().SetFloat("VolumePreference", -20);
  world().prefs().SetFloat("VoiceVolume", 0.25f);
  // The master level is in decibels and the voice level is linear: -20 dB is 10^(-20/20) = 0.1, so
  // 0.5 * 0.1 * 0.25 = 0.0125.
  EXPECT_NEAR(Heard("audio/voice_they_never_left.wav"), 0.5f * 0.1f * 0.25f, 1e-4f);
  EXPECT_NEAR(game_mix::Volume(world(), MixGroup::Master), 0.1f, 1e-4f);
  // Stored levels are kept in their unit and range; a bad one is clamped, not taken.
  game_mix::SetVolume(world(), MixGroup::Music, 7, true);
  EXPECT_EQ(world().prefs().GetFloat("MusicVolume", 0), 1);
  game_mix::SetMasterDb(world(), 12, true);
  // 12 dB is stored as 0, the top of the range. The fallback of -1 differs from it, so a key that
  // was never written fails too.
  EXPECT_EQ(world().prefs().GetFloat("VolumePreference", -1), 0);
}

}  // namespace
