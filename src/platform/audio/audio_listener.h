#pragma once
// The ears of the scene, usually on the main camera: sounds are placed
// relative to its object. Only the first listener to be enabled hears; a
// second one is logged once. The master volume and the pause flag belong to
// the world (AudioListener::SetVolume / SetPause), not to one listener.

#include "platform/core/component.h"

class World;

// The world's audio clock and master state, shared by sources and the device.
// The clock is the unscaled time with the spans spent paused (listener pause
// or focus loss) taken out, so paused sounds resume where they stopped.
struct AudioWorldState {
  float volume = 1;
  bool pause = false;
  bool focusPaused = false;
  double frozenAt = 0;
  double pausedTotal = 0;

  double Now(double unscaledTime) const { return (frozen() ? frozenAt : unscaledTime) - pausedTotal; }
  bool frozen() const { return pause || focusPaused; }
  void Freeze(bool listenerPause, bool focus, double unscaledTime);
};
AudioWorldState& AudioState(World& world);
double AudioClock(World& world);

class AudioListener : public Behaviour {
 public:
  void OnEnable() override;
  void OnDisable() override;

  static float volume(World& world);
  static void SetVolume(World& world, float value);  // master gain, above 1 allowed
  static bool pause(World& world);
  static void SetPause(World& world, bool value);

 protected:
  void OnDestroyComponent() override;
};
