/*
 * Works out a brightness or a swing angle each frame from elapsed time and seeded random draws.
 * LampFlicker blends between random levels, applies the pulse and any dropout, then scales the
 * light and the bulb's emission by the same clamped result. SwingingLight turns its object about
 * the rotation it had at the start. Both Start methods must run before Update, since they capture
 * the full values or rest pose that Update scales or turns.
 */
#include "world/lamps.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/assets.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/math/mathf.h"
#include "platform/reflect/registration.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"

uint64_t LampSeed(uint64_t runSeed, const std::string& path) {
  uint64_t h = 1469598103934665603ull;  // FNV-1a over the path
  for (unsigned char c : path) h = (h ^ c) * 1099511628211ull;
  // Unsigned arithmetic wraps by design. Objects with the same path get the same seed within a
  // run, and so the same draws.
  return h ^ (runSeed * 0x9E3779B97F4A7C15ull);
}

// --- LampFlicker -------------------------------------------------------------------

void LampFlicker::Start() {
  random_ = Random(LampSeed(world().options().seed, Path()));
  if (!lamp.Get()) lamp = GetComponent<Light>();
  if (Light* l = lamp.Get()) {
    // The intensity set in the scene counts as full brightness; Update only scales down from it.
    fullIntensity = l->intensity;
  } else {
    log().Warning(Str(Path(), ": LampFlicker has no Light to flicker"));
  }
  if (MeshRenderer* r = bulb.Get()) {
    glow_ = r->material();
    if (Material* m = glow_.Get()) fullEmission = m->emission;
  }
  // Keeps every drawn level between 1 - flickerDepth and 1, so 0.65 to 1 at the default depth.
  flickerDepth = std::clamp(flickerDepth, 0.0f, 1.0f);
  to_ = 1 - flickerDepth * random_.value();
}

void LampFlicker::Update() {
  Light* l = lamp.Get();
  if (!l) return;
  const float dt = time().deltaTime;
  clock_ += dt;
  if (flickerRate > 0) {
    step_ += dt * flickerRate;
    // A loop, because a long frame can cross several levels: at rate 9, half a second adds 4.5
    // steps, so at least four levels are drawn and the fraction carries over.
    while (step_ >= 1) {
      step_ -= 1;
      from_ = to_;
      to_ = 1 - flickerDepth * random_.value();
      // Dividing by the rate turns a chance per second into one per step: 0.1 / 9 is about 0.011.
      // Changing the flicker rate then leaves the frequency of dropouts roughly the same.
      if (dark_ <= 0 && random_.value() < dropoutChance / flickerRate) dark_ = dropoutTime;
    }
  }
  float level = from_ + (to_ - from_) * step_;
  // The factor swings between 1 and 0.1, starting at 1.
  if (pulsePeriod > 0) level *= 0.55f + 0.45f * std::cos(clock_ * 2 * Mathf::PI / pulsePeriod);
  if (dark_ > 0) {
    dark_ -= dt;
    level *= 0.05f;
  }
  level_ = std::clamp(level, 0.0f, 1.0f);
  l->intensity = fullIntensity * level_;
  if (Material* m = glow_.Get())
    m->emission = Color(fullEmission.r * level_, fullEmission.g * level_, fullEmission.b * level_, fullEmission.a);
}

// A level loaded over and over would otherwise keep every bulb's copy.
void LampFlicker::OnDestroy() {
  if (Material* m = glow_.Get()) world().assets().Release(m);
}

// --- SwingingLight -----------------------------------------------------------------

void SwingingLight::Start() {
  Random random(LampSeed(world().options().seed, Path()));
  rest = transform()->localRotation();
  // A random start within the period keeps lamps with equal periods from swinging in step.
  phase = period > 0 ? random.value() * period : 0;
  if (axis.SqrMagnitude() < 1e-8f) {
    log().Warning(Str(Path(), ": SwingingLight has no axis to swing about; it hangs still"));
    axis = Vector3(0, 0, 1);
    amplitude = 0;
  }
}

void SwingingLight::Update() {
  if (period <= 0) return;
  clock_ += time().deltaTime;
  const float angle = amplitude * std::sin((clock_ + phase) * 2 * Mathf::PI / period);
  // Turned from the stored rest pose, not the current one, so errors don't build up. With period
  // 2.8 and no phase, the full 14 degrees are reached at 0.7 seconds.
  transform()->SetLocalRotation(rest * Quaternion::AngleAxis(angle, axis.Normalized()));
}

void RegisterLamps(Registry& r) {
  r.Class<LampFlicker, Behaviour>("LampFlicker")
      .Field("lamp", &LampFlicker::lamp)
      .Field("bulb", &LampFlicker::bulb)
      .Field("flickerDepth", &LampFlicker::flickerDepth)
      .Field("flickerRate", &LampFlicker::flickerRate)
      .Field("dropoutChance", &LampFlicker::dropoutChance)
      .Field("dropoutTime", &LampFlicker::dropoutTime)
      .Field("pulsePeriod", &LampFlicker::pulsePeriod)
      .RunTime("level", &LampFlicker::level_);
  r.Class<SwingingLight, Behaviour>("SwingingLight")
      .Field("amplitude", &SwingingLight::amplitude)
      .Field("period", &SwingingLight::period)
      .Field("axis", &SwingingLight::axis)
      .RunTime("phase", &SwingingLight::phase);
}
