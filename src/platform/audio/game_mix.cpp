/*
 * Connects the game's mixer asset with the player's saved volumes and gives each voice its gain
 * through the mix. Mixer loads the asset on first use, keeps it in state shared by the world and
 * applies the saved levels; the other functions reach it through that call. Where there is no
 * mixer, levels read as full and setters can still write preferences.
 */
#include "platform/audio/game_mix.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/prefs/prefs.h"

namespace game_mix {

namespace {
// missing is latched, so a world without a mixer is not searched again for every voice.
struct MixState {
  bool looked = false;
  bool missing = false;
  bool applied = false;
  Ref<AudioMixer> mixer;  // asked for by every voice every frame: kept, not looked up
};

// std::clamp would pass NaN through, so any value that is not finite becomes full level.
float Clamp01(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f; }
}  // namespace

const char* PrefKey(MixGroup group) {
  switch (group) {
    case MixGroup::Master:
      return kMasterKey;
    case MixGroup::Music:
      return "MusicVolume";
    case MixGroup::Effects:
      return "SFXVolume";
    case MixGroup::Voice:
      return "VoiceVolume";
  }
  return kMasterKey;
}

// The group names equal their preference keys, but the master's do not: its parameter is "Volume"
// and its key is kMasterKey.
const char* Parameter(MixGroup group) {
  switch (group) {
    case MixGroup::Master:
      return "Volume";
    case MixGroup::Music:
      return "MusicVolume";
    case MixGroup::Effects:
      return "SFXVolume";
    case MixGroup::Voice:
      return "VoiceVolume";
  }
  return "Volume";
}

// A kept mixer whose reference has gone null is loaded again, unless an earlier attempt marked it
// missing.
AudioMixer* Mixer(World& world) {
  MixState& state = world.Shared<MixState>();
  if (AudioMixer* kept = state.mixer.Get()) return kept;
  if (state.missing) return nullptr;
  if (!state.looked) {
    state.looked = true;
    if (!world.assets().reader().Exists(kMixerPath)) {
      state.missing = true;
      world.log().Info(std::string("Audio: no ") + kMixerPath + "; sounds play without the game's mix");
      return nullptr;
    }
  }
  AudioMixer* mixer = world.assets().Load<AudioMixer>(kMixerPath);
  if (!mixer) {
    state.missing = true;
    return nullptr;
  }
  // ApplySavedVolumes calls Mixer again, so both the reference and applied must be set before it
  // runs; otherwise the two would recurse without end.
  state.mixer = Ref<AudioMixer>(mixer);
  // The first sound of the first scene already plays at the player's level.
  if (!state.applied) {
    state.applied = true;
    ApplySavedVolumes(world);
  }
  return mixer;
}

float MasterDb(World& world) {
  float db = 0;
  if (AudioMixer* m = Mixer(world)) m->GetFloat(Parameter(MixGroup::Master), db);
  return db;
}

// A value that is not finite is dropped whole, leaving mixer and preference as they were. The
// preference is stored after clamping, even without a mixer.
void SetMasterDb(World& world, float db, bool store) {
  if (!std::isfinite(db)) return;
  db = std::clamp(db, AudioMixer::kSilentDb, 0.0f);
  if (AudioMixer* m = Mixer(world)) m->SetFloat(Parameter(MixGroup::Master), db);
  if (store) world.prefs().SetFloat(kMasterKey, db);
}

float Volume(World& world, MixGroup group) {
  if (group == MixGroup::Master) return DbToGain(MasterDb(world));
  float db = 0;
  if (AudioMixer* m = Mixer(world)) m->GetFloat(Parameter(group), db);
  return Clamp01(DbToGain(db));
}

// The mixer takes decibels but a group's preference keeps the 0..1 value: 0.5 sets about -6 dB and
// stores 0.5. Only the master stores decibels.
void SetVolume(World& world, MixGroup group, float value, bool store) {
  value = Clamp01(value);
  if (group == MixGroup::Master) return SetMasterDb(world, GainToDb(value), store);
  if (AudioMixer* m = Mixer(world)) m->SetFloat(Parameter(group), GainToDb(value));
  if (store) world.prefs().SetFloat(PrefKey(group), value);
}

// Passes store as false because the values come from the preferences, so loading never writes them
// back.
void ApplySavedVolumes(World& world) {
  Prefs& prefs = world.prefs();
  if (!Mixer(world)) return;
  if (prefs.HasKey(kMasterKey)) SetMasterDb(world, prefs.GetFloat(kMasterKey, 0), false);
  for (MixGroup g : {MixGroup::Music, MixGroup::Effects, MixGroup::Voice})
    if (prefs.HasKey(PrefKey(g))) SetVolume(world, g, prefs.GetFloat(PrefKey(g), 1), false);
}

// A source's own group takes precedence over routing by clip. Without either a group or a mixer
// the gain is 1, and a clip with no path is routed by its name.
float RouteGain(World& world, const AudioSource& source, const AudioClip* clip) {
  AudioMixer* m = Mixer(world);  // first: a scene's own group of it must hear the saved levels too
  if (AudioMixerGroup* g = source.outputAudioMixerGroup.Get()) return g->Gain();
  if (!m) return 1;
  return m->GroupGain(m->RouteGroup(clip ? (clip->path.empty() ? clip->name : clip->path) : std::string()));
}

}  // namespace game_mix
