/*
 * Turns the walker's frame-to-frame movement into footstep sounds. LateUpdate follows the walker,
 * has the meter measure the distance and adds it up until a stride is full, when Step plays the
 * next clip.
 */
#include "sound/footfalls.h"

#include <cmath>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"

void Footfalls::Start() {
  source_ = GetComponent<AudioSource>();
  if (!source_.Get()) log().Warning(Str(Path(), ": Footfalls has no AudioSource beside it; its walker walks silent"));
}

void Footfalls::LateUpdate() {
  GameObject* m = walker.Get();
  if (!m || !m->activeInHierarchy()) {
    meter_.Reset();
    return;
  }
  const Vector3 at = m->transform()->position();
  transform()->SetPosition(at);
  const float distance = meter_.Measure(at, time().deltaTime, teleportSpeed);
  if (!moving()) {
    // The first stride after standing comes half a stride in, not a whole one.
    travelled_ = walkStride * 0.5f;
    return;
  }
  travelled_ += distance;
  const float stride = running() ? runStride : walkStride;
  if (travelled_ >= stride) {
    // The remainder carries over to keep the spacing even: 0.95 m at a 0.9 m stride leaves 0.05. A
    // frame that covers several strides still gives one step.
    travelled_ = std::fmod(travelled_, stride);
    Step();
  }
}

void Footfalls::Step() {
  AudioSource* s = source_.Get();
  if (!s || clips.empty()) return;
  // An empty slot still takes its turn, as a silent step.
  AudioClip* clip = clips[steps_ % clips.size()].Get();
  ++steps_;
  if (clip) s->PlayOneShot(clip, running() ? runVolume : walkVolume);
}
