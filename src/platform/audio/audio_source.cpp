/*
 * Keeps the play state of a source as arithmetic on the audio clock, with nothing advanced from
 * frame to frame. Each voice stores an anchor, a clock time and the position the head had then,
 * and Head extends it at the current rate. Whatever changes the rate must therefore move the
 * anchors to the present first, which is what Rebase is for. The device is told little: a voice
 * holds its device number, EndVoice and SetTime give it back, and the audio system picks the voice
 * up again on its next sync.
 */
#include "platform/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_system.h"
#include "platform/core/world.h"

namespace {
// A voice whose clip is gone has length 0, which VoicePlaying treats as not playing.
double LengthOf(const AudioVoice& v) {
  const AudioClip* c = v.clip.Get();
  return c ? c->lengthExact() : 0.0;
}
}  // namespace

double AudioSource::Now() const { return world_ ? AudioClock(*world_) : 0.0; }

AudioSystem* AudioSource::system() const { return world_ ? world_->Get<AudioSystem>() : nullptr; }

void AudioSource::OnEnable() {
  if (AudioSystem* s = system()) s->AddSource(this);
  if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
  Stop();
  if (AudioSystem* s = system()) s->RemoveSource(this);
}

void AudioSource::OnDestroyComponent() {
  EndVoice(main_);
  for (AudioVoice& v : oneShots_) EndVoice(v);
  oneShots_.clear();
  if (AudioSystem* s = system()) s->RemoveSource(this);
}

// With the anchor at 2 s on clock time 10, pitch 2 and the clock at 13, the head is at 2 + 3 * 2 =
// 8. A startTime of 11 would make it 6. The result is neither wrapped nor capped, so callers
// compare it with the length or take the remainder.
double AudioSource::Head(const AudioVoice& v, double now) const {
  if (paused_) return v.anchorPosition;
  double from = std::max(v.anchorTime, v.startTime);
  return v.anchorPosition + std::max(0.0, now - from) * Rate();
}

bool AudioSource::VoicePlaying(const AudioVoice& v, double now) const {
  if (!v.active || !v.clip) return false;
  double length = LengthOf(v);
  if (length <= 0) return false;
  // A looping clip has no end, however far its head has run. One-shots ignore the loop flag.
  if (loop_ && !v.oneShot) return true;
  return Head(v, now) < length;
}

void AudioSource::Rebase(double now) {
  // Fold the head at the old rate before the rate or the pause state changes.
  auto fold = [&](AudioVoice& v) {
    if (!v.active) return;
    // Must come before the anchor time moves, since Head reads it. A startTime still ahead keeps
    // holding the head, because Head counts from the later of the two.
    v.anchorPosition = Head(v, now);
    v.anchorTime = now;
  };
  fold(main_);
  for (AudioVoice& v : oneShots_) fold(v);
}

void AudioSource::SetPitch(float value) {
  if (!(value >= 0)) {  // negative or NaN
    if (world_)
      world_->log().Once("audio.pitch." + std::to_string(GetInstanceID()), LogLevel::Warning,
                         Str("AudioSource on ", Path(), ": pitch ", value, " is not supported; using 0 (silent)"));
    value = 0;
  }
  if (value == pitch_) return;
  // Without this, going from pitch 1 to 2 after 4 seconds would apply the new rate to the past as
  // well and jump the head from 4 to 8.
  Rebase(Now());
  pitch_ = value;
}

void AudioSource::SetLoop(bool value) {
  if (value == loop_) return;
  double now = Now();
  // Turning the loop off lets the current pass finish rather than ending at once.
  if (loop_ && main_.active) {
    // The unwrapped head counts all passes: 7.5 s into a 3 s clip becomes 1.5, leaving 1.5 s to
    // play. Left as it was, it would lie past the end.
    double length = LengthOf(main_);
    double head = Head(main_, now);
    if (length > 0 && head >= length) {
      main_.anchorPosition = std::fmod(head, length);
      main_.anchorTime = now;
    }
  }
  loop_ = value;
}

void AudioSource::StartMain(double delay) {
  if (!world_ || !gameObject_) return;
  if (!isActiveAndEnabled()) {
    world_->log().Once("audio.disabled." + std::to_string(GetInstanceID()), LogLevel::Warning,
                       "Can not play a disabled audio source: " + Path());
    return;
  }
  if (!clip) {
    world_->log().Once("audio.noclip." + std::to_string(GetInstanceID()), LogLevel::Warning,
                       "AudioSource on " + Path() + " has no clip to play");
    return;
  }
  double now = Now();
  // Playing again restarts the clip, so the device voice of the previous run is given back before
  // main_ is filled anew.
  EndVoice(main_);
  paused_ = false;
  main_.clip = clip;
  main_.anchorTime = now;
  // A time set while nothing was playing is used for this start only, and is cleared below.
  main_.anchorPosition = std::clamp<double>(pendingTime_, 0.0, clip->lengthExact());
  main_.startTime = now + std::max(0.0, delay);
  main_.volumeScale = 1;
  main_.oneShot = false;
  main_.active = true;
  pendingTime_ = 0;
  if (AudioSystem* s = system()) s->VoiceStarted(*this, main_);
}

void AudioSource::Play() { StartMain(0); }

void AudioSource::PlayDelayed(float delay) {
  if (!(delay >= 0)) delay = 0;
  StartMain(delay);
}

// Can be called repeatedly: once the device number is -1 there is nothing left to release.
void AudioSource::EndVoice(AudioVoice& v) {
  if (v.device >= 0)
    if (AudioSystem* s = system()) s->ReleaseVoice(v.device);
  v.device = -1;
  v.active = false;
  v.clip.Reset();
}

void AudioSource::Stop() {
  EndVoice(main_);
  for (AudioVoice& v : oneShots_) EndVoice(v);
  oneShots_.clear();
  paused_ = false;
  pendingTime_ = 0;
}

void AudioSource::Pause() {
  if (paused_) return;
  double now = Now();
  // Has to run while paused_ is still false; once it is set, Head returns the bare anchor and the
  // time played since would be lost.
  Rebase(now);
  paused_ = true;
  pausedAt_ = now;
}

void AudioSource::UnPause() {
  if (!paused_) return;
  double now = Now();
  auto resume = [&](AudioVoice& v) {
    v.anchorTime = now;
    // A delay that had not run out keeps its remainder: due at 12, paused at 10 and resumed at 15,
    // the sound now starts at 17.
    if (v.startTime > pausedAt_) v.startTime += now - pausedAt_;
  };
  resume(main_);
  for (AudioVoice& v : oneShots_) resume(v);
  paused_ = false;
}

// Closes the gaps in place and keeps the order, oldest first, which PlayOneShot needs when it cuts
// the front. A moved voice leaves its device number behind in the old slot, so leftover slots are
// erased without EndVoice, which would silence the moved voice.
void AudioSource::PruneOneShots(double now) {
  auto keep = oneShots_.begin();
  for (auto it = oneShots_.begin(); it != oneShots_.end(); ++it) {
    if (VoicePlaying(*it, now)) {
      if (keep != it) *keep = std::move(*it);
      ++keep;
    } else {
      EndVoice(*it);
    }
  }
  oneShots_.erase(keep, oneShots_.end());
}

void AudioSource::PlayOneShot(AudioClip* oneShotClip, float volumeScale) {
  if (!world_ || !gameObject_) return;
  if (!oneShotClip) {
    world_->log().Once("audio.oneshot." + std::to_string(GetInstanceID()), LogLevel::Warning,
                       "PlayOneShot was called with no clip on " + Path());
    return;
  }
  if (!isActiveAndEnabled()) {
    world_->log().Once("audio.disabled." + std::to_string(GetInstanceID()), LogLevel::Warning,
                       "Can not play a disabled audio source: " + Path());
    return;
  }
  double now = Now();
  PruneOneShots(now);
  if (oneShots_.size() >= static_cast<size_t>(kMaxOneShots)) {
    EndVoice(oneShots_.front());
    oneShots_.erase(oneShots_.begin());
  }
  // Sources that never play a one-shot allocate nothing.
  if (oneShots_.capacity() == 0) oneShots_.reserve(4);
  AudioVoice& v = oneShots_.emplace_back();
  v.clip = Ref<AudioClip>(oneShotClip);
  v.anchorTime = now;
  v.anchorPosition = 0;
  v.startTime = now;
  v.volumeScale = volumeScale;
  v.oneShot = true;
  v.active = true;
  // A one-shot started while the source is paused waits for UnPause with the rest.
  if (AudioSystem* s = system()) s->VoiceStarted(*this, v);
}

// A freeze of the whole world does not make this false: the clock stands still, so the head stays
// short of the end.
bool AudioSource::isPlaying() const {
  if (paused_) return false;
  double now = Now();
  if (VoicePlaying(main_, now)) return true;
  for (const AudioVoice& v : oneShots_)
    if (VoicePlaying(v, now)) return true;
  return false;
}

float AudioSource::time() const {
  // With no active clip this reports where the next Play would begin. After a clip has run out by
  // itself, main_ is still active and the result stays at its length.
  if (!main_.active || !main_.clip) return pendingTime_;
  double length = LengthOf(main_);
  double head = Head(main_, Now());
  if (length <= 0) return 0;
  if (loop_) return static_cast<float>(std::fmod(head, length));
  return static_cast<float>(std::min(head, length));
}

void AudioSource::SetTime(float seconds) {
  if (!(seconds >= 0)) seconds = 0;
  if (!main_.active || !main_.clip) {
    pendingTime_ = seconds;
    return;
  }
  double length = LengthOf(main_);
  main_.anchorPosition = std::min<double>(seconds, length);
  main_.anchorTime = Now();
  // The device seeks on its next sync.
  if (main_.device >= 0)
    if (AudioSystem* s = system()) {
      // Giving the device voice back makes SyncVoice acquire one again and start it at the new
      // head.
      s->ReleaseVoice(main_.device);
      main_.device = -1;
    }
}

void AudioSource::PlayClipAtPoint(World& world, AudioClip* playClip, const Vector3& position, float volume) {
  if (!playClip) {
    world.log().Warning("PlayClipAtPoint was called with no clip");
    return;
  }
  GameObject* go = world.CreateGameObject("One shot audio");
  go->transform()->SetPosition(position);
  auto* source = go->AddComponent<AudioSource>();
  source->clip = Ref<AudioClip>(playClip);
  source->spatialBlend = 1;
  source->volume = volume;
  source->Play();
  // With an audio system the object lives until its sound has really ended, which follows pauses
  // and pitch; otherwise the clip length serves as a fixed lifetime.
  if (AudioSystem* s = world.Get<AudioSystem>())
    s->AddTemporary(go, source);
  else
    world.Destroy(go, playClip->length());
}
