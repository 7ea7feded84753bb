#pragma once
// The room reverb of the OpenAL device: one auxiliary effect slot that every
// device voice sends to, holding the preset of the listener's zone. Only made
// where the device has the effects extension; without it the game stays dry.
// No OpenAL type leaks out of this header.

#include <cstdint>
#include <memory>

class AlReverb {
 public:
  // Null when the device (an ALCdevice*) has no effects extension or refuses a slot.
  static std::unique_ptr<AlReverb> Create(void* alcDevice);
  ~AlReverb();
  // Sends an OpenAL source (an ALuint) through the slot.
  void Attach(uint32_t source);
  void Detach(uint32_t source);
  // 0 dry, 1 corridor, 2 hall, 3 vent (ReverbPreset's values).
  void Set(int preset);

 private:
  struct Impl;
  explicit AlReverb(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};
