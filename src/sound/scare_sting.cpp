/*
 * Polls for one monster each frame and fires a single scare when its presence changes in the
 * chosen direction. Start records whether it is already there, Update compares that with the
 * present, and Fire stamps the time and notes the camera's rest position. From then on Update
 * stops watching and only runs Shake and Flash on the unscaled seconds since firing, so a paused
 * game doesn't stall them.
 */
#include "sound/scare_sting.h"

#include <cmath>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"

// A set `monster` settles the answer: if it is inactive or about to be destroyed the result is
// null, and the name isn't tried.
GameObject* ScareSting::Watched() {
  if (GameObject* m = monster.Get()) return m->activeInHierarchy() && !m->destroyRequested() ? m : nullptr;
  if (monsterName.empty()) return nullptr;
  GameObject* m = world().Find(monsterName);
  return m && m->activeInHierarchy() && !m->destroyRequested() ? m : nullptr;
}

void ScareSting::Start() {
  // A monster already present here doesn't count as appearing; it would have to go and come back.
  wasThere_ = Watched() != nullptr;
  if (Light* l = GetComponent<Light>()) l->intensity = 0;
}

void ScareSting::Update() {
  if (fired_) {
    const float since = float(time().unscaledTime - firedAt_);
    Shake(since);
    Flash(since);
    return;
  }
  GameObject* m = Watched();
  const bool there = m != nullptr;
  // On the `onGone` path `m` is null, so Fire skips the placing and keeps this object where it
  // stands.
  if (onGone ? (wasThere_ && !there) : (!wasThere_ && there)) Fire(m);
  wasThere_ = there;
}

void ScareSting::Fire(GameObject* m) {
  fired_ = true;
  firedAt_ = time().unscaledTime;
  Camera* cam = MainCamera(world());
  if (m && intoView && cam) {
    Transform* eye = cam->transform();
    Vector3 ahead = eye->forward();
    ahead.y = 0;
    // Looking straight up or down leaves nothing to normalise once y is dropped, hence a fixed
    // direction.
    if (ahead.Magnitude() < 1e-3f) ahead = Vector3(0, 0, 1);
    const Vector3 at = eye->position() + ahead.Normalized() * viewDistance;
    m->transform()->SetPosition(Vector3(at.x, m->transform()->position().y, at.z));
    m->transform()->LookAt(Vector3(eye->position().x, m->transform()->position().y, eye->position().z));
  }
  if (m) transform()->SetPosition(m->transform()->position() + Vector3(0, 1.5f, 0));
  if (AudioSource* s = GetComponent<AudioSource>(); s && sting.Get()) s->PlayOneShot(sting, stingVolume);
  if (cam) {
    shaken_ = cam->transform();
    shakeBase_ = cam->transform()->localPosition();
    shaking_ = true;
  }
  log().Info(Str(Path(), ": scare"));
  Shake(0);
  Flash(0);
}

void ScareSting::Shake(float since) {
  Transform* t = shaken_.Get();
  if (!shaking_ || !t) return;
  if (since >= shakeTime) {
    // Offsets are added to the rest position, so putting it back leaves no drift.
    t->SetLocalPosition(shakeBase_);
    shaking_ = false;
    return;
  }
  // A hard jolt that rings down: two unrelated wobbles so it never looks like a sway.
  const float left = 1 - since / shakeTime;
  // Squared, so halfway through `left` is 0.5 and a size of 0.08 is down to 0.02.
  const float a = shakeSize * left * left;
  const float w = 2 * 3.14159265f * since;
  t->SetLocalPosition(shakeBase_ + Vector3(a * std::sin(w * 31), a * std::sin(w * 23 + 1.3f), 0));
}

void ScareSting::Flash(float since) {
  Light* l = GetComponent<Light>();
  if (!l) return;
  if (since >= flashTime) {
    l->intensity = 0;
    return;
  }
  // Full at once, then stuttering out.
  const float left = 1 - since / flashTime;
  // With `flashTime` 0.7: at 0.1 s the fraction 0.7 is under `left` 0.86, so lit; at 0.4 s 0.8 is
  // over 0.43, so dark.
  const bool on = since < 0.08f || std::fmod(since * 17.0f, 1.0f) < left;
  l->intensity = on ? flashIntensity * left : 0;
}
