/*
 * Registers listeners with the audio system as they are enabled and disabled, and keeps the
 * world-wide audio clock, master volume and pause flags that live in the shared AudioWorldState.
 */
#include "platform/audio/audio_listener.h"

#include "platform/audio/audio_system.h"
#include "platform/core/world.h"

// The clock stops only when both flags were clear, and restarts only when both are clear again.
// Frozen at 10 and released at 14, pausedTotal grows by 4, so the clock reads on from 10.
void AudioWorldState::Freeze(bool listenerPause, bool focus, double unscaledTime) {
  bool was = frozen();
  pause = listenerPause;
  focusPaused = focus;
  bool now = frozen();
  if (!was && now) frozenAt = unscaledTime;
  if (was && !now) pausedTotal += unscaledTime - frozenAt;
}

AudioWorldState& AudioState(World& world) { return world.Shared<AudioWorldState>(); }

double AudioClock(World& world) { return AudioState(world).Now(world.time().unscaledTime); }

void AudioListener::OnEnable() {
  if (AudioSystem* s = world().Get<AudioSystem>()) s->AddListener(this);
}

void AudioListener::OnDisable() {
  if (AudioSystem* s = world().Get<AudioSystem>()) s->RemoveListener(this);
}

void AudioListener::OnDestroyComponent() {
  if (world_)
    if (AudioSystem* s = world_->Get<AudioSystem>()) s->RemoveListener(this);
}

float AudioListener::volume(World& world) { return AudioState(world).volume; }

void AudioListener::SetVolume(World& world, float value) {
  if (!(value >= 0)) value = 0;
  AudioState(world).volume = value;
}

bool AudioListener::pause(World& world) { return AudioState(world).pause; }

void AudioListener::SetPause(World& world, bool value) {
  AudioWorldState& s = AudioState(world);
  s.Freeze(value, s.focusPaused, world.time().unscaledTime);
}
