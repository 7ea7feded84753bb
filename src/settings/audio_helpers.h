#pragma once
// Sound helpers: AudioManager, a named sound bank that gives each entry its
// own audio source on the manager's object and plays it by name, and
// CheckSFXVolume, which sets one effect source's volume from the saved
// sound-effects level ("SFXVolume", 0 to 1).

#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/component.h"
#include "platform/core/object.h"

class Registry;

// One entry of the bank.
struct Sound {
  std::string name;  // what Play is called with (exact, case-sensitive)
  Ref<AudioClip> clip;
  float volume = 0;         // 0..1
  float pitch = 0;          // 0.1..3
  Ref<AudioSource> source;  // made by the manager when its object is created
};

class AudioManager : public Behaviour {
 public:
  std::vector<Sound> sounds;

  void Awake() override;
  // Plays the first entry with this name; an unknown name plays nothing.
  void Play(const std::string& name);
};

class CheckSFXVolume : public Behaviour {
 public:
  static constexpr const char* kKey = "SFXVolume";

  void Start() override;
  void UpdateVolume();

 private:
  bool Apply(float& volume);
};

void RegisterAudioHelpers(Registry& r);
