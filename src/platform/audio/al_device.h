#pragma once
// The OpenAL side of the audio system: a pool of OpenAL sources ("device
// voices"), one buffer per short clip (uploaded on first use, again when the
// clip's samples change), a small streaming queue per voice for long clips,
// the listener, and an optional loopback mode that mixes into memory on
// request. No OpenAL type leaks out of this header.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/math/vector3.h"

class AudioClip;
struct ObjectHandle;

struct DeviceVoiceParams {
  float gain = 1;
  float pitch = 1;  // 0 holds the voice (paused, silent)
  bool spatial = false;
  Vector3 position;  // engine axes
  float minDistance = 1;
  float maxDistance = 500;
  float rolloff = 1;  // scales the distance attenuation (the source's spatial blend)
  bool linearRolloff = false;
};

class AlDevice {
 public:
  static constexpr int kMaxVoices = 64;
  // Clips longer than this are streamed through a queue of short buffers.
  static constexpr double kStreamAboveSeconds = 10.0;
  static constexpr int kStreamBuffers = 4;
  static constexpr double kStreamChunkSeconds = 0.25;

  // The default output device; null with a reason when none opens.
  static std::unique_ptr<AlDevice> Open(std::string& error);
  // A device that renders only when Render is called (stereo 16-bit).
  static std::unique_ptr<AlDevice> OpenLoopback(int frequency, std::string& error);
  ~AlDevice();

  const std::string& name() const { return name_; }
  // A free voice, or -1 when all are busy.
  int Acquire();
  void Release(int voice);
  // Starts `clip` on a voice at `offset` seconds.
  bool Start(int voice, const AudioClip& clip, double offset, bool loop);
  void Update(int voice, const DeviceVoiceParams& params);
  void SetListener(const Vector3& position, const Vector3& forward, const Vector3& up, float gain);
  void Pause(bool paused);
  // The room reverb every voice sends to (0 dry .. 3, ReverbPreset); dry where
  // the device has no effects extension.
  void SetReverb(int preset);
  bool Render(int16_t* out, int frames);
  // Drops buffers of clips that no longer exist.
  void CollectBuffers();

 private:
  struct Impl;
  explicit AlDevice(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
  std::string name_;
};
