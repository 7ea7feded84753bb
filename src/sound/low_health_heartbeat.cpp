/*
 * Reads the player's health by field name each frame and turns it into the volume, pitch and
 * playing state of a looping heartbeat.
 */
#include "sound/low_health_heartbeat.h"

#include <algorithm>

#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "sound/state_probe.h"

void LowHealthHeartbeat::Start() {
  source_ = GetComponent<AudioSource>();
  if (AudioSource* s = source_.Get()) {
    s->SetLoop(true);
  } else {
    log().Warning(Str(Path(), ": LowHealthHeartbeat has no AudioSource beside it; no heartbeat"));
  }
}

void LowHealthHeartbeat::Update() {
  AudioSource* s = source_.Get();
  if (!s) return;
  const std::optional<Json> h = ReadState(world(), player.Get(), healthField);
  if (player.Get() && (!h || !h->is_number()))
    log().Once(Str("heartbeat:", GetInstanceID()), LogLevel::Warning,
               Str(Path(), ": LowHealthHeartbeat: the player has no number '", healthField, "'"));
  // An unreadable health counts as full, which keeps the heart silent while `below` is at most 1.
  const float health = h && h->is_number() ? h->get<float>() : fullHealth;
  const float threshold = fullHealth * below;
  const bool low = health > 0 && health < threshold && threshold > 0;
  if (!low) {
    if (s->isPlaying()) s->Stop();
    return;
  }
  // 0 at the threshold, 1 at death's door.
  const float danger = std::clamp(1 - health / threshold, 0.0f, 1.0f);
  s->volume = 0.4f + 0.6f * danger;
  s->SetPitch(1 + 0.4f * danger);
  if (!s->isPlaying()) s->Play();
}
