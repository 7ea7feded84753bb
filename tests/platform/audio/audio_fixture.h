/*
 * Builds WAV files in memory and gives each audio test its own assets folder and world. The
 * constructor registers the audio classes and writes two tones; the world is made on the first
 * call of tw(), which Clip, Source and System go through as well. A test can therefore write files
 * before any world exists. Frames last 0.01 s, and the timing tests count on that.
 */
#pragma once
// A headless world over a scratch assets folder that each test fills with
// the sound and mixer files it needs (written here, so a broken file is
// exactly as broken as the test says).

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/audio/audio_classes.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/testing/test_world.h"

// A 16-bit PCM WAV file of a sine tone.
inline std::string WavBytes(float seconds, int frequency = 22050, int channels = 1, float hz = 440) {
  int frames = static_cast<int>(std::lround(seconds * frequency));
  // Channels are interleaved, and each one gets the same tone.
  std::vector<int16_t> pcm(static_cast<size_t>(frames) * channels);
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      pcm[static_cast<size_t>(i) * channels + c] =
          static_cast<int16_t>(12000 * std::sin(2 * 3.14159265 * hz * i / frequency));
  // WAV numbers go lowest byte first: 22050 is 0x5622 and is written as 22 56 00 00.
  auto u32 = [](std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s += char((v >> (8 * i)) & 0xff);
  };
  auto u16 = [](std::string& s, uint16_t v) {
    s += char(v & 0xff);
    s += char(v >> 8);
  };
  uint32_t dataBytes = static_cast<uint32_t>(pcm.size() * 2);
  std::string s = "RIFF";
  // The size counts what follows this field: 4 bytes for WAVE, 24 for the format chunk and 8 for
  // the data header, plus the samples.
  u32(s, 36 + dataBytes);
  s += "WAVEfmt ";
  u32(s, 16);
  u16(s, 1);
  u16(s, static_cast<uint16_t>(channels));
  u32(s, static_cast<uint32_t>(frequency));
  u32(s, static_cast<uint32_t>(frequency * channels * 2));
  u16(s, static_cast<uint16_t>(channels * 2));
  u16(s, 16);
  s += "data";
  u32(s, dataBytes);
  s.append(reinterpret_cast<const char*>(pcm.data()), dataBytes);
  return s;
}

class AudioTest : public ::testing::Test {
 protected:
  AudioTest() {
    RegisterAudioClasses(Registry::Default());
    // Process id and test name keep tests that run in parallel out of each other's folders.
    root_ = std::filesystem::temp_directory_path() / ("audio_test_" + std::to_string(::getpid()) + "_" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "audio");
    Write("audio/click.wav", WavBytes(0.3f));
    Write("audio/long.wav", WavBytes(1.0f));
  }
  ~AudioTest() override {
    // With an error code remove_all reports a failed delete without throwing, which a destructor
    // must not do.
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }

  void Write(const std::string& rel, const std::string& bytes) {
    // The temporary stream closes at the end of the statement, so the bytes are on disk before a
    // load follows.
    std::ofstream(root_ / rel, std::ios::binary) << bytes;
  }
  TestWorld& tw() {
    if (!tw_) {
      tw_ = std::make_unique<TestWorld>(root_.string());
      tw_->dt = 0.01f;
    }
    return *tw_;
  }
  AudioClip* Clip(const std::string& path) { return tw()->assets().Load<AudioClip>(path); }
  // A source on a new object that does not play by itself.
  AudioSource* Source(const std::string& name = "Speaker") {
    auto* s = tw().Create(name)->AddComponent<AudioSource>();
    s->playOnAwake = false;
    return s;
  }
  AudioSystem& System() { return *tw()->Get<AudioSystem>(); }

  std::filesystem::path root_;
  std::unique_ptr<TestWorld> tw_;
};
