/*
 * Gives a monster its voice by reading its state from outside. Each Update follows the monster,
 * then checks health, alert and attack in that order and plays a clip on each change. Death ends
 * it: Die sets dead_, and later Updates return at once.
 */
#include "sound/monster_voice.h"

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "sound/state_probe.h"

void MonsterVoice::Start() {
  source_ = GetComponent<AudioSource>();
  AudioSource* s = source_.Get();
  if (!s) {
    log().Warning(Str(Path(), ": MonsterVoice has no AudioSource beside it; the monster stays silent"));
    return;
  }
  if (idleClip.Get()) {
    s->clip = idleClip;
    s->SetLoop(true);
    s->Play();
  }
}

std::optional<Json> MonsterVoice::State(const std::string& name) const {
  return ReadState(world(), monster.Get(), name);
}

bool MonsterVoice::Flag(const std::string& name) {
  // An empty name means the monster has no such flag, so it reads as false without a warning.
  if (name.empty()) return false;
  const std::optional<Json> v = State(name);
  if (!v || !v->is_boolean()) {
    log().Once(Str("monster-voice:", GetInstanceID(), ":", name), LogLevel::Warning,
               Str(Path(), ": MonsterVoice: the monster has no flag '", name, "'"));
    return false;
  }
  return v->get<bool>();
}

void MonsterVoice::Say(AudioClip* clip) {
  if (AudioSource* s = source_.Get(); s && clip) s->PlayOneShot(clip);
}

void MonsterVoice::Die() {
  dead_ = true;
  if (AudioSource* s = source_.Get()) {
    // The idle loop is stopped before the death clip starts, since Stop would cut a one-shot
    // already playing on the same source.
    if (s->clip.Get() == idleClip.Get()) s->Stop();
    Say(deathClip.Get());
  }
}

void MonsterVoice::Update() {
  if (dead_) return;
  GameObject* m = monster.Get();
  if (!m || !m->activeInHierarchy()) {
    // A monster that has not been active yet is still waiting to appear, so only one seen before
    // counts as dead.
    if (seen_) Die();  // killed and removed, or put away
    return;
  }
  seen_ = true;
  transform()->SetPosition(m->transform()->position());

  if (!healthField.empty()) {
    const std::optional<Json> h = State(healthField);
    if (h && h->is_number()) {
      const double now = h->get<double>();
      // The first reading only sets the baseline. From then on 100 to 80 plays the hurt clip and
      // 80 to 0 goes to Die without it, while healing just raises the baseline.
      if (health_ && now < *health_) {
        if (now <= 0) {
          health_ = now;
          Die();
          return;
        }
        Say(hurtClip.Get());
      }
      health_ = now;
    } else {
      log().Once(Str("monster-voice:", GetInstanceID(), ":", healthField), LogLevel::Warning,
                 Str(Path(), ": MonsterVoice: the monster has no number '", healthField, "'"));
    }
  }

  const double t = time().unscaledTime;
  bool alert = Flag(alertWhen);
  if (Transform* p = player.Get(); p && alertRange > 0)
    alert = alert || (p->position() - m->transform()->position()).Magnitude() <= alertRange;
  // Only the change from calm to alert speaks. One that falls inside the cooldown is dropped, not
  // delayed: alerted_ is set all the same, so the monster must calm down and be alerted again.
  if (alert && !alerted_ && t - lastAlert_ >= alertCooldown) {
    Say(alertClip.Get());
    lastAlert_ = t;
  }
  alerted_ = alert;

  const bool attack = Flag(attackWhen);
  // Sounds once as the flag turns true; an attack flag that stays up does not repeat the clip.
  if (attack && !attacking_) Say(attackClip.Get());
  attacking_ = attack;
}
