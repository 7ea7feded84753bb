/*
 * Goes through the game's real sound files and checks format, loudness and length, then loads the
 * game's mixer. The files are listed from the assets folder, so a new sound is checked without a
 * change here. What is asked of a file depends on its name: loops must join, voice lines may last
 * 10 s and other sounds 2 s.
 */
#include <gtest/gtest.h>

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
  ASSERT_GE(files.size(), 35u);
  for (const char* needed : {"audio/footstep_concrete_4.wav", "audio/hand_fire.wav", "audio/monster_scream.wav",
                             "audio/menu_music_loop.wav", "audio/electric_hum_loop.wav"})
    EXPECT_NE(std::find(files.begin(), files.end(), needed), files.end()) << needed;
  for (const std::string& f : files) {
    AudioClip* c = tw->assets().Load<AudioClip>(f);
    ASSERT_NE(c, nullptr) << f;
    EXPECT_EQ(c->channels(), 1) << f;
    EXPECT_EQ(c->frequency(), 22050) << f;
    const auto& pcm = c->pcm();
    double sum = 0;
    // Squares are summed as double, because two full-scale 16-bit squares already overflow an int.
    for (int16_t v : pcm) sum += double(v) * v;
    EXPECT_GT(std::sqrt(sum / pcm.size()), 300) << f << " is nearly silent";
    if (f.find("_loop") != std::string::npos) {
      // The seam is no bigger than the largest step inside the loop.
      int largest = 0;
      for (size_t i = 1; i < pcm.size(); ++i) largest = std::max(largest, std::abs(pcm[i] - pcm[i - 1]));
      // When a loop wraps, the last sample is followed by the first. If neighbours inside differ
      // by 900 at most, a jump of 2000 there would be heard as a click.
      EXPECT_LE(std::abs(pcm.front() - pcm.back()), largest) << f;
    } else if (f.find("audio/voice_") == 0) {
      EXPECT_LE(c->length(), 10.0f) << f << ": spoken lines are short";
    } else {
      EXPECT_LE(c->length(), 2.0f) << f;
    }
  }
  AudioMixer* mixer = tw->assets().Load<AudioMixer>("audio/game.mixer.json");
  ASSERT_NE(mixer, nullptr);
  float volume = 1;
  EXPECT_TRUE(mixer->GetFloat("Volume", volume));
  EXPECT_EQ(volume, 0);
}

}  // namespace
