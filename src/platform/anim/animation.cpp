/*
 * Plays one clip at a time on its object, chosen by name, with an optional fade from the clip
 * before. While enabled the component is listed with AnimationSystem, whose pass calls Advance;
 * Play, CrossFade, Stop and Rewind only change the state that the next Advance reads. Advance
 * moves the running time, samples and blends the pose, writes it to the object and fires events
 * last.
 */
#include "platform/anim/animation.h"

#include <cmath>

#include "platform/anim/animation_system.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"

void Animation::OnEnable() {
  if (auto* sys = world_->Get<AnimationSystem>()) sys->Add(this);
}

void Animation::OnDisable() {
  if (auto* sys = world_->Get<AnimationSystem>()) sys->Remove(this);
}

void Animation::Start() {
  if (playAutomatically && !playing_) Play();
}

AnimationClip* Animation::GetClip(const std::string& n) const {
  // The list is searched before the default clip, and a clip answers to its short name or its full
  // path.
  if (n.empty()) return nullptr;
  for (const auto& c : clips)
    if (c && (c->ClipName() == n || c->path == n)) return c.Get();
  if (clip && (clip->ClipName() == n || clip->path == n)) return clip.Get();
  return nullptr;
}

bool Animation::Play() {
  AnimationClip* c = clip.Get();
  if (!c && !clips.empty()) c = clips.front().Get();
  if (!c) return false;
  return Play(c->ClipName());
}

bool Animation::Play(const std::string& n) {
  AnimationClip* c = GetClip(n);
  if (!c) {
    world_->log().Once("animation-play:" + std::to_string(GetInstanceID()) + ":" + n, LogLevel::Warning,
                       "Animation.Play: the animation state \"" + n +
                           "\" could not be played because it couldn't be "
                           "found (" +
                           Path() + ")");
    return false;
  }
  if (playing_ == c && playingRef_) return true;  // already playing: no rewind
  playing_ = c;
  playingRef_ = c;
  fadingFrom_ = nullptr;
  time_ = 0;
  fresh_ = true;
  return true;
}

void Animation::CrossFade(const std::string& n, float fadeLength) {
  // Play resets playing_ and time_, so both are read first. An unknown name leaves the current
  // clip running; with nothing to fade from, or a length of zero or less, the change is a cut.
  AnimationClip* from = playing_;
  float fromTime = time_;
  if (!Play(n) || from == playing_ || !from || fadeLength <= 0) return;
  fadingFrom_ = from;
  fadeFromTime_ = fromTime;
  fadeTime_ = 0;
  fadeLength_ = fadeLength;
}

void Animation::Stop() {
  playing_ = nullptr;
  playingRef_.Reset();
  fadingFrom_ = nullptr;
  time_ = 0;
}

void Animation::Stop(const std::string& n) {
  if (playing_ && GetClip(n) == playing_) Stop();
}

void Animation::Rewind() {
  time_ = 0;
  fresh_ = true;
}

bool Animation::IsPlaying(const std::string& n) const { return playing_ && playingRef_ && GetClip(n) == playing_; }

WrapMode Animation::WrapOf(const AnimationClip* c) const {
  if (wrapMode != WrapMode::Default) return wrapMode;
  return c->loop ? WrapMode::Loop : WrapMode::Once;
}

void Animation::Advance(float dt) {
  if (!playing_ || !playingRef_) {
    playing_ = nullptr;
    return;
  }
  AnimationClip* c = playing_;
  float len = c->length;
  // EventsBetween leaves out its lower bound, so a fresh start begins just below 0 to include an
  // event at time 0.
  float prev = fresh_ ? -1e-6f : time_;
  fresh_ = false;
  time_ += dt * speed;
  WrapMode mode = WrapOf(c);
  float clipTime = time_;
  bool ended = false;
  if (mode == WrapMode::Loop)
    clipTime = std::fmod(time_, len);
  else if (mode == WrapMode::PingPong) {
    // With a 1 s clip, time 1.25 gives m = 1.25 and a clip time of 0.75, on the way back.
    float m = std::fmod(time_, 2 * len);
    clipTime = m <= len ? m : 2 * len - m;
  } else {
    clipTime = std::min(time_, len);
    ended = mode == WrapMode::Once && time_ >= len;
  }

  c->Sample(clipTime, pose_);
  if (fadingFrom_) {
    fadeTime_ += dt;
    fadeFromTime_ += dt * speed;
    if (fadeTime_ >= fadeLength_) {
      fadingFrom_ = nullptr;
    } else {
      fadingFrom_->Sample(std::min(fadeFromTime_, fadingFrom_->length), blend_);
      // The old pose is the base and the new one gains weight: 0.1 s into a 0.3 s fade it counts
      // for a third.
      BlendSamples(blend_, pose_, fadeTime_ / fadeLength_);
      pose_.swap(blend_);
    }
  }
  ApplySamples(*world_, gameObject_, pose_);

  // Events: once per loop for looping clips, up to the end otherwise.
  events_.clear();
  if (mode == WrapMode::Loop) {
    float a = prev < 0 ? prev : std::fmod(prev, len);
    // A 1 s loop going from 0.9 to 1.1 takes the events in (0.9, 1] and then those up to 0.1.
    if (std::floor(std::max(0.0f, prev) / len) < std::floor(time_ / len)) {
      c->EventsBetween(a, len, events_);
      c->EventsBetween(-1e-6f, clipTime, events_);
    } else {
      c->EventsBetween(a, clipTime, events_);
    }
  } else if (prev < len) {
    c->EventsBetween(prev, std::min(time_, len), events_);
  }
  std::vector<ClipEvent> due;
  for (const ClipEvent* e : events_) due.push_back(*e);
  // Stopping comes before the events, so a clip that one of them starts is not stopped here.
  if (ended) Stop();
  for (const ClipEvent& e : due) FireClipEvent(*world_, gameObject_, e);
}
