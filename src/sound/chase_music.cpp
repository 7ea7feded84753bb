/*
 * Fades a looping source in and out with the monsters' chases. Each Update asks every MonsterVoice
 * whether it is chasing, keeps the time since one last was, and moves a level between 0 and 1 that
 * drives both volume and playback.
 */
#include "sound/chase_music.h"

#include <algorithm>

#include "platform/audio/audio_source.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "sound/monster_voice.h"

void ChaseMusic::Start() {
  source_ = GetComponent<AudioSource>();
  AudioSource* s = source_.Get();
  if (!s) {
    log().Warning(Str(Path(), ": ChaseMusic has no AudioSource beside it; no chase music"));
    return;
  }
  s->SetLoop(true);
  s->volume = 0;
}

void ChaseMusic::Update() {
  AudioSource* s = source_.Get();
  if (!s) return;
  const float dt = time().unscaledDeltaTime;
  bool chased = false;
  for (const MonsterVoice* v : FindObjectsOfType<MonsterVoice>()) chased = chased || v->chasing();
  sinceChase_ = chased ? 0 : sinceChase_ + dt;
  // The level also climbs during the hold, so a short chase can still reach full. With riseTime
  // 1.5 a frame of 0.03 s adds 0.02; a time of 0 jumps at once and avoids the division.
  if (sinceChase_ <= holdTime)
    level_ = riseTime > 0 ? std::min(1.0f, level_ + dt / riseTime) : 1.0f;
  else
    level_ = fallTime > 0 ? std::max(0.0f, level_ - dt / fallTime) : 0.0f;
  s->volume = volume * level_;
  // The loop runs only while it is heard, so each chase starts it from the top.
  if (level_ > 0 && !s->isPlaying()) {
    s->Play();
  } else if (level_ <= 0 && s->isPlaying()) {
    s->Stop();
  }
}
