#pragma once
// A decoded sound: 16-bit samples, interleaved by channel, at one frequency.
// Clips come from wav, ogg or flac files under the assets folder (decoded
// once, on load, through the asset reader) or are made at run time with
// Create and filled with SetData (generated tones, recorded buffers).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/assets.h"

class World;

class AudioClip : public Asset {
 public:
  static constexpr int kMaxChannels = 8;
  static constexpr int kMaxFrequency = 384000;
  // Anything longer is refused on load: a clip lives in memory whole.
  static constexpr int64_t kMaxSamples = int64_t(1) << 27;

  static std::unique_ptr<AudioClip> LoadAsset(World& world, const std::string& path, std::string& error);
  // A silent clip of `samples` frames; null for a channel count, frequency or
  // length out of range. The caller keeps it (world.assets().Add).
  static std::unique_ptr<AudioClip> Create(const std::string& name, int samples, int channels, int frequency);

  float length() const { return frequency_ > 0 ? static_cast<float>(samples_) / frequency_ : 0.0f; }
  double lengthExact() const { return frequency_ > 0 ? static_cast<double>(samples_) / frequency_ : 0.0; }
  int samples() const { return samples_; }  // frames per channel
  int channels() const { return channels_; }
  int frequency() const { return frequency_; }

  // Float samples in [-1, 1], interleaved, starting at frame `offsetSamples`.
  // False (nothing copied) when the range does not fit the clip.
  bool GetData(float* out, int count, int offsetSamples) const;
  bool SetData(const float* in, int count, int offsetSamples);

  const std::vector<int16_t>& pcm() const { return pcm_; }
  // Rises whenever SetData changes the samples, so devices re-upload.
  unsigned version() const { return version_; }

 private:
  std::vector<int16_t> pcm_;
  int samples_ = 0;
  int channels_ = 1;
  int frequency_ = 44100;
  unsigned version_ = 0;
};
