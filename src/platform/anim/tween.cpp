/*
 * Runs timed changes of transforms and plain values, kept in one list per world. The Tween
 * functions capture start and end values in a closure and Add queues it; StepTweens then advances
 * each entry by scaled or unscaled time, eases the progress and applies it. Ending a tween only
 * empties its slot, and StepTweens removes empty slots at its end, so code walking the list must
 * expect nulls.
 */
#include "platform/anim/tween.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/core/transform.h"
#include "platform/core/world.h"

float Evaluate(Ease ease, float t) {
  // With the input clamped, each curve starts at 0 and ends at 1, apart from float rounding.
  t = std::clamp(t, 0.0f, 1.0f);
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::InQuad:
      return t * t;
    case Ease::OutQuad:
      return 1 - (1 - t) * (1 - t);
    case Ease::InOutQuad:
      // The two halves meet at 0.5; at t = 0.75 this gives 1 - 0.25 / 2 = 0.875.
      return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.0f) / 2;
    case Ease::InCubic:
      return t * t * t;
    case Ease::OutCubic:
      return 1 - std::pow(1 - t, 3.0f);
    case Ease::InOutCubic:
      return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.0f) / 2;
    case Ease::OutBack: {
      // c3 = c1 + 1 makes the curve start at 0, as 1 - c3 + c1 = 0. It rises past 1 before
      // settling: t = 0.5 gives about 1.088.
      const float c1 = 1.70158f, c3 = c1 + 1;
      return 1 + c3 * std::pow(t - 1, 3.0f) + c1 * std::pow(t - 1, 2.0f);
    }
    case Ease::InOutSine:
      return -(std::cos(3.14159265f * t) - 1) / 2;
  }
  return t;
}

namespace {

struct RunningTween {
  int id = 0;
  Ref<Object> owner;
  // Tells a tween that never had an owner, which keeps running, from one whose owner is gone,
  // which is dropped; the reference reads null in both cases.
  bool hasOwner = false;
  float elapsed = 0, duration = 0;
  TweenOptions options;
  std::function<void(float)> apply;  // eased progress 0..1
};

// Per world: the tweens in flight.
struct TweenState {
  // Held by pointer so that a running tween stays put in memory when a callback adds another and
  // the vector grows.
  std::vector<std::unique_ptr<RunningTween>> tweens;
  // Ids start at 1 because 0 is returned when no tween was made.
  int nextId = 1;
};

int Add(World& world, Object* owner, float duration, TweenOptions options, std::function<void(float)> apply) {
  auto& st = world.Shared<TweenState>();
  auto t = std::make_unique<RunningTween>();
  t->id = st.nextId++;
  t->owner = Ref<Object>(owner);
  t->hasOwner = owner != nullptr;
  // A negative, infinite or NaN duration becomes 0, and such a tween finishes on its first step
  // after any delay.
  t->duration = std::isfinite(duration) ? std::max(0.0f, duration) : 0;
  t->options = std::move(options);
  t->apply = std::move(apply);
  st.tweens.push_back(std::move(t));
  return st.tweens.back()->id;
}

}  // namespace

namespace {

// A tween of one Vector3 of a transform, read at the start through get and
// written through set.
template <class Get>
int TweenVector(World& world, Transform* target, Get get, void (Transform::*set)(const Vector3&), const Vector3& to,
                float duration, TweenOptions options) {
  if (!target) return 0;
  Ref<Transform> ref(target);
  // The start value is read when the tween is created, not when its delay ends, so movement during
  // the delay is overwritten.
  Vector3 from = get(*target);
  return Add(world, target, duration, std::move(options), [ref, from, to, set](float u) {
    if (Transform* t = ref.Get()) (t->*set)(Vector3::LerpUnclamped(from, to, u));
  });
}

}  // namespace

int Tween::Move(World& world, Transform* target, const Vector3& to, float duration, TweenOptions options) {
  return TweenVector(
      world, target, [](const Transform& t) { return t.position(); }, &Transform::SetPosition, to, duration,
      std::move(options));
}

int Tween::MoveLocal(World& world, Transform* target, const Vector3& to, float duration, TweenOptions options) {
  return TweenVector(
      world, target, [](const Transform& t) { return t.localPosition(); }, &Transform::SetLocalPosition, to, duration,
      std::move(options));
}

int Tween::Scale(World& world, Transform* target, const Vector3& to, float duration, TweenOptions options) {
  return TweenVector(
      world, target, [](const Transform& t) { return t.localScale(); }, &Transform::SetLocalScale, to, duration,
      std::move(options));
}

int Tween::Value(World& world, Object* owner, float from, float to, float duration, std::function<void(float)> set,
                 TweenOptions options) {
  // Without a setter there is nothing to drive, so no tween is queued. With an easing that
  // overshoots, the setter can receive values beyond the end value.
  if (!set) return 0;
  return Add(world, owner, duration, std::move(options),
             [from, to, set = std::move(set)](float u) { set(from + (to - from) * u); });
}

void Tween::Kill(World& world, int id, bool complete) {
  auto& st = world.Shared<TweenState>();
  for (auto& t : st.tweens)
    if (t && t->id == id) {
      // Writes the end value directly, but onComplete is not called on this path, with or without
      // complete.
      if (complete) t->apply(1);
      t.reset();
    }
}

void Tween::KillAll(World& world, Object* target) {
  for (auto& t : world.Shared<TweenState>().tweens)
    if (t && t->owner.Get() == target) t.reset();
}

int Tween::Running(World& world) {
  int n = 0;
  // Counts tweens still waiting out their delay, but not slots already emptied.
  for (auto& t : world.Shared<TweenState>().tweens) n += t != nullptr;
  return n;
}

// Steps every tween; called by the animation system in the frame's advance phase.
void StepTweens(World& world, float scaledDt, float unscaledDt) {
  auto& st = world.Shared<TweenState>();
  // Index loop: a completion callback may start new tweens.
  for (size_t i = 0; i < st.tweens.size(); ++i) {
    // The size is read afresh on each pass, so a tween added by a callback gets its first step
    // within this same call.
    RunningTween* t = st.tweens[i].get();
    if (!t) continue;
    if (t->hasOwner && !t->owner.Get()) {
      // Dropped without a last apply and without onComplete.
      st.tweens[i].reset();
      continue;
    }
    float dt = t->options.unscaledTime ? unscaledDt : scaledDt;
    if (t->options.delay > 0) {
      t->options.delay -= dt;
      if (t->options.delay > 0) continue;
      // Time left over after the delay goes into the tween: a delay of 0.1 and a step of 0.25
      // leave 0.15 elapsed.
      dt = -t->options.delay;
      t->options.delay = 0;
    }
    t->elapsed += dt;
    // A zero duration counts as finished at once, which also avoids dividing by zero.
    float u = t->duration > 0 ? std::min(1.0f, t->elapsed / t->duration) : 1;
    t->apply(Evaluate(t->options.ease, u));
    if (u >= 1) {
      // The tween leaves its slot before onComplete runs, so Running no longer counts it and Kill
      // cannot find it, while the callback itself stays alive until it returns.
      auto done = std::move(st.tweens[i]);
      if (done->options.onComplete) done->options.onComplete();
    }
  }
  // Compacting waits until the loop is over, because removing entries earlier would shift the
  // indexes it walks.
  st.tweens.erase(std::remove(st.tweens.begin(), st.tweens.end(), nullptr), st.tweens.end());
}
