#pragma once
// A sound emitter on a game object. Its play state (what plays, where the
// play head is, whether it has ended) is kept here on the audio clock, which
// follows the world's unscaled time, so isPlaying and time are exact and the
// same headless and in a window, and a click still ends while the game is
// paused with timeScale 0. The audio device only follows this state.
//
// playOnAwake plays the clip each time the source becomes enabled (OnEnable),
// as scenes expect from a source that starts with its object; disabling the
// source stops it. PlayOneShot voices overlap each other and the clip, count
// in isPlaying and are cut by Stop. Pitch scales the play rate: 0 holds the
// play head (silent, still playing), negative pitch is taken as 0.

#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_mixer.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/math/vector3.h"
#include "platform/reflect/enum_names.h"

class World;
class AudioSystem;

// How a 3D source fades with distance between minDistance and maxDistance.
// Custom curves are not drawn by this engine and fade like Logarithmic.
enum class AudioRolloffMode { Logarithmic = 0, Linear = 1, Custom = 2 };
GAME_ENUM_NAMES(AudioRolloffMode, Logarithmic, Linear, Custom)

// One playing sound of a source: the clip itself or a one-shot.
struct AudioVoice {
  Ref<AudioClip> clip;
  double anchorTime = 0;      // audio-clock time at which the head was at anchorPosition
  double anchorPosition = 0;  // seconds into the clip
  double startTime = 0;       // the head stays put before this (PlayDelayed)
  float volumeScale = 1;
  bool active = false;
  bool oneShot = false;
  int device = -1;  // the device's voice, -1 while unheard
};

class AudioSource : public Behaviour {
 public:
  static constexpr int kMaxOneShots = 32;  // beyond this the oldest one-shot is cut

  Ref<AudioClip> clip;
  Ref<AudioMixerGroup> outputAudioMixerGroup;
  float volume = 1;  // gains above 1 are allowed
  bool playOnAwake = true;
  bool mute = false;
  float spatialBlend = 0;   // 0: 2D, 1: fully 3D
  float minDistance = 1;    // metres: full volume inside
  float maxDistance = 500;  // metres: attenuation stops here
  AudioRolloffMode rolloffMode = AudioRolloffMode::Logarithmic;
  int priority = 128;  // 0 most important, 256 least; decides who keeps a device voice

  void OnEnable() override;
  void OnDisable() override;

  float pitch() const { return pitch_; }
  void SetPitch(float value);
  bool loop() const { return loop_; }
  void SetLoop(bool value);

  void Play();
  void PlayDelayed(float delay);  // seconds of audio-clock time
  void Stop();
  void Pause();
  void UnPause();
  void PlayOneShot(AudioClip* oneShotClip, float volumeScale = 1);
  void PlayOneShot(const Ref<AudioClip>& oneShotClip, float volumeScale = 1) {
    PlayOneShot(oneShotClip.Get(), volumeScale);
  }
  // The clip or any one-shot is playing (false while paused by Pause).
  bool isPlaying() const;
  // Play head of the clip in seconds (within the clip when looping).
  float time() const;
  void SetTime(float seconds);

  // Plays a clip at a point on a temporary object removed once it ends.
  static void PlayClipAtPoint(World& world, AudioClip* clip, const Vector3& position, float volume = 1);

  // For the audio device.
  double Head(const AudioVoice& v, double now) const;
  bool VoicePlaying(const AudioVoice& v, double now) const;
  bool paused() const { return paused_; }
  AudioVoice& mainVoice() { return main_; }
  std::vector<AudioVoice>& oneShots() { return oneShots_; }
  int systemIndex = -1;

 protected:
  void OnDestroyComponent() override;

 private:
  double Now() const;
  float Rate() const { return paused_ ? 0.0f : pitch_; }
  void Rebase(double now);
  void StartMain(double delay);
  void EndVoice(AudioVoice& v);
  void PruneOneShots(double now);
  AudioSystem* system() const;

  float pitch_ = 1;
  bool loop_ = false;
  bool paused_ = false;
  double pausedAt_ = 0;
  float pendingTime_ = 0;  // set before Play: where it starts
  AudioVoice main_;
  std::vector<AudioVoice> oneShots_;
};
