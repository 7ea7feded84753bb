#include "settings/audio_helpers.h"

#include <sstream>

#include "platform/audio/audio_mixer.h"
#include "platform/audio/game_mix.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/prefs/prefs.h"
#include "platform/reflect/registration.h"

void AudioManager::Awake() {
  // Entries without a clip still get their source, so indices stay one to one.
  for (Sound& s : sounds) {
    AudioSource* source = gameObject()->AddComponent<AudioSource>();
    // A bank plays on request only: re-enabling the player must not fire every sound.
    source->playOnAwake = false;
    // These settings are handed over once, so later changes to an entry's volume or pitch don't
    // reach its source.
    source->clip = s.clip;
    source->volume = s.volume;
    source->SetPitch(s.pitch);
    s.source = source;
  }
}

void AudioManager::Play(const std::string& name) {
  for (Sound& s : sounds) {
    if (s.name != name) continue;
    if (AudioSource* source = s.source.Get())
      source->Play();
    else
      log().Warning("AudioManager on " + Path() + ": the sound \"" + name +
                    "\" has no source (the manager never woke)");
    // The first match ends the search even without a source, so a later entry with the same name
    // is not tried.
    return;
  }
  log().Warning("AudioManager on " + Path() + ": no sound named \"" + name + "\"");
}

void CheckSFXVolume::Start() {
  float volume = 0;
  if (Apply(volume)) {
    std::ostringstream line;
    line << "SFX volume: " << volume;
    log().Info(line.str());
  }
}

void CheckSFXVolume::UpdateVolume() {
  float volume = 0;
  Apply(volume);
}

bool CheckSFXVolume::Apply(float& volume) {
  AudioSource* source = GetComponent<AudioSource>();
  if (!source) {
    log().Once("CheckSFXVolume-no-source-" + std::to_string(GetInstanceID()), LogLevel::Warning,
               "CheckSFXVolume on " + Path() + ": no audio source on this object; nothing to set");
    return false;
  }
  volume = prefs().GetFloat(kKey, 0);
  source->volume = volume;
  // The level is in the source's own volume now; through the effects group as well it
  // would be applied twice (half the slider heard as a quarter).
  if (AudioMixer* mix = game_mix::Mixer(world())) source->outputAudioMixerGroup = mix->Group(0);
  return true;
}

void RegisterAudioHelpers(Registry& r) {
  r.Record<Sound>("Sound")
      .Field("name", &Sound::name)
      .Field("clip", &Sound::clip)
      .Field("volume", &Sound::volume, Range(0, 1))
      .Field("pitch", &Sound::pitch, Range(0.1f, 3))
      .RunTime("source", &Sound::source);
  r.Class<AudioManager, Behaviour>("AudioManager")
      .Field("sounds", &AudioManager::sounds)
      .Op("Play", &AudioManager::Play);
  r.Class<CheckSFXVolume, Behaviour>("CheckSFXVolume").Op("UpdateVolume", &CheckSFXVolume::UpdateVolume);
}
