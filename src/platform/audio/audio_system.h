#pragma once
// The audio facility of a world: it knows every enabled source and listener,
// keeps the list of sounds started (for the state dump), removes the
// temporary objects of PlayClipAtPoint once their sound ends, and, when the
// world asks for a real device, drives OpenAL from the sources' play state
// after LateUpdate (so 3D positions are the frame's final ones).
// Headless, or when no device opens, nothing is mixed but every play-state
// rule still holds.

#include <cstdint>
#include <deque>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/audio/reverb_zone.h"
#include "platform/core/object.h"
#include "platform/core/world.h"

class AudioSource;
class AudioListener;
class AudioClip;
class AlDevice;
struct AudioVoice;

class AudioSystem : public WorldSystem {
 public:
  explicit AudioSystem(World& world);
  ~AudioSystem() override;

  void Render() override;
  void SceneLoaded() override;
  void Pause(bool paused) override;
  nlohmann::json Dump() const override;

  struct StartedSound {
    int frame = 0;
    std::string source;  // object path
    std::string clip;    // asset path (or the clip's name for generated clips)
    float volumeScale = 1;
    float gain = 1;  // what the listener gets: volumes, mixer groups and saved levels
    bool oneShot = false;
  };
  // The most recent sounds started, oldest first (a long session keeps only these).
  static constexpr size_t kKeptSounds = 4000;
  const std::deque<StartedSound>& sounds() const { return sounds_; }

  // True when OpenAL is open and mixing (a window, or a loopback device).
  bool hasDevice() const { return device_ != nullptr; }
  ReverbPreset reverb() const { return reverb_.preset(); }
  // Opens an in-memory device (replacing any other) that mixes only when
  // RenderSamples is called: tests listen to the real mix with it.
  bool OpenLoopback(int frequency, std::string& error);
  // Mixes `frames` stereo frames of 16-bit samples into out (2 × frames values).
  bool RenderSamples(int16_t* out, int frames);

  // For sources and listeners.
  void AddSource(AudioSource* s);
  void RemoveSource(AudioSource* s);
  void AddListener(AudioListener* l);
  void RemoveListener(AudioListener* l);
  AudioListener* activeListener() const;
  void VoiceStarted(const AudioSource& s, const AudioVoice& v);
  void ReleaseVoice(int device);
  void AddTemporary(GameObject* go, AudioSource* s);
  int sourceCount() const { return static_cast<int>(sources_.size()); }
  const std::vector<AudioSource*>& sources() const { return sources_; }
  // A voice's gain through the source's volume and the mix, before the listener's.
  float MixGain(const AudioSource& s, const AudioVoice& v);
  // The same with the listener's volume: what is heard.
  float HeardGain(const AudioSource& s, const AudioVoice& v);

 private:
  void SyncDevice();
  void SyncVoice(AudioSource& s, AudioVoice& v, double now);
  int StealVoice(int priority);

  std::unique_ptr<AlDevice> device_;
  std::vector<AudioSource*> sources_;
  std::vector<Ref<AudioListener>> listeners_;
  struct Temporary {
    Ref<GameObject> object;
    Ref<AudioSource> source;
  };
  std::vector<Temporary> temporaries_;
  std::deque<StartedSound> sounds_;
  bool warnedNoListener_ = false;
  bool warnedVoices_ = false;
  ReverbFollower reverb_;
};
