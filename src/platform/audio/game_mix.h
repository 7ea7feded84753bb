#pragma once
// The game's one sound mix. Every source plays through the game mixer
// (audio/game.mixer.json): a Master group with Music, Effects, Voice and Interface
// under it. A source that names no group of its own is routed by its clip, as the
// mixer file's "routes" say (voice lines to Voice, menu music to Music, ...), and
// otherwise to the file's "defaultGroup" (Effects).
//
// The player's volumes are preferences, read into the mixer at every scene load and
// whenever a menu changes them, so each scene starts at the level the player chose:
//   "VolumePreference"  the master level in dB (-80 is silence, 0 full)
//   "MusicVolume", "SFXVolume", "VoiceVolume"  the group levels, 0..1
// A key that was never written leaves the mixer file's own level.

#include <string>

class World;
class AudioMixer;
class AudioSource;
class AudioClip;

enum class MixGroup { Master, Music, Effects, Voice };

namespace game_mix {

constexpr const char* kMixerPath = "audio/game.mixer.json";
constexpr const char* kMasterKey = "VolumePreference";

// The preference key of a group's level, and the mixer parameter it drives.
const char* PrefKey(MixGroup group);
const char* Parameter(MixGroup group);

// The game mixer, or null where the assets have none (logged once).
AudioMixer* Mixer(World& world);

// Levels as sliders show them: 0..1 (the master's dB read as a gain).
float Volume(World& world, MixGroup group);
// Sets a level now; `store` also writes its preference (saved with the others).
void SetVolume(World& world, MixGroup group, float value, bool store);
// The master in dB, the unit of "VolumePreference".
float MasterDb(World& world);
void SetMasterDb(World& world, float db, bool store);

// Puts the saved levels into the mixer.
void ApplySavedVolumes(World& world);

// The gain of a source's clip through its groups up to the master (no source volume).
float RouteGain(World& world, const AudioSource& source, const AudioClip* clip);

}  // namespace game_mix
