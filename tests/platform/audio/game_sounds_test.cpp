/*
 * Walks all the .wav files in the game's audio folder and holds each to the rules of the set:
 * channel count, sample rate, loudness, and either a clean loop seam or a length limit. The path
 * alone decides which rules apply, so naming a new sound also picks its checks. The game's mixer
 * is loaded last to see that its exposed volume starts at 0.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/audio/audio_classes.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_mixer.h"
#include "platform/testing/test_world.h"

namespace {

// The committed sound set: each file decodes, is heard, and loops join cleanly.
TEST(GameSounds, EveryGeneratedSoundLoadsAndIsAudible) {
  RegisterAudioClasses(Registry::Default());
  TestWorld tw(GAME_ASSETS_DIR);
  std::vector<std::string> files = tw->assets().reader().List("audio", ".wav");
  ASSERT_GE(files.size(), 100u);
  for (const char* needed : {"audio/footstep_concrete_4.wav", "audio/hand_fire.wav", "audio/hand_miss.wav",
                             "audio/monster_scream.wav", "audio/menu_music_loop.wav", "audio/music_chase_loop.wav",
                             "audio/bed_level_loop.wav", "audio/stinger_1.wav", "audio/monster_brute_attack.wav"})
    EXPECT_NE(std::find(files.begin(), files.end(), needed), files.end()) << needed;
  for (const std::string& f : files) {
    AudioClip* c = tw->assets().Load<AudioClip>(f);
    ASSERT_NE(c, nullptr) << f;
    // Beds and music are stereo; everything else is mono so it can be placed in 3D.
    const bool wide = f.find("audio/bed_") == 0 || f.find("audio/music_") == 0;
    // Only these two prefixes mean stereo, so audio/menu_music_loop.wav has to be mono.
    EXPECT_EQ(c->channels(), wide ? 2 : 1) << f;
    EXPECT_EQ(c->frequency(), 44100) << f;
    const auto& pcm = c->pcm();
    // A failed channel check doesn't stop the test, so the stride is kept at 1 or more; a stride
    // of 0 would never end the loop below.
    const size_t ch = size_t(std::max(1, c->channels()));
    double sum = 0;
    for (int16_t v : pcm) sum += double(v) * v;
    // Root mean square over the samples of all channels; 300 is about 1% of the 16-bit peak of
    // 32767.
    EXPECT_GT(std::sqrt(sum / pcm.size()), 300) << f << " is nearly silent";
    if (f.find("_loop") != std::string::npos) {
      // The seam is no bigger than the largest step inside the loop.
      for (size_t k = 0; k < ch; ++k) {
        int largest = 0;
        for (size_t i = k + ch; i < pcm.size(); i += ch) largest = std::max(largest, std::abs(pcm[i] - pcm[i - ch]));
        // Samples are interleaved, so this compares a channel's first sample with its last, the
        // step heard when the loop wraps.
        EXPECT_LE(std::abs(pcm[k] - pcm[pcm.size() - ch + k]), largest) << f << " channel " << k;
      }
    } else if (f.find("audio/voice_") == 0) {
      EXPECT_LE(c->length(), 10.0f) << f << ": spoken lines are short";
    } else {
      EXPECT_LE(c->length(), 2.5f) << f;
    }
  }
  AudioMixer* mixer = tw->assets().Load<AudioMixer>("audio/game.mixer.json");
  ASSERT_NE(mixer, nullptr);
  // Starts at 1 so that reading 0 shows the call really wrote the value.
  float volume = 1;
  EXPECT_TRUE(mixer->GetFloat("Volume", volume));
  EXPECT_EQ(volume, 0);
}

}  // namespace
