/*
 * Keeps the list of enabled players and advances them in the order they joined, then steps the
 * tweens. Entries are weak in effect: one whose object is gone reads as null and is dropped.
 */
#include "platform/anim/animation_system.h"

#include <algorithm>

#include "platform/anim/animation.h"
#include "platform/anim/animator.h"

void AnimationSystem::Add(Behaviour* b) {
  // Joining twice must not advance a player twice in a frame.
  for (const auto& r : animated_)
    if (r.Get() == b) return;
  animated_.push_back(Ref<Behaviour>(b));
}

void AnimationSystem::Remove(Behaviour* b) {
  animated_.erase(std::remove_if(animated_.begin(), animated_.end(),
                                 [b](const Ref<Behaviour>& r) { return !r.Get() || r.Get() == b; }),
                  animated_.end());
}

void AnimationSystem::Advance(float dt) {
  // A snapshot: events and state callbacks may enable, disable or destroy animators.
  snapshot_ = animated_;
  for (const auto& r : snapshot_) {
    Behaviour* b = r.Get();
    // Checked at each turn, since a player earlier in the pass may have disabled or destroyed this
    // one.
    if (!b || !b->isActiveAndEnabled() || b->destroyRequested()) continue;
    if (auto* a = dynamic_cast<Animator*>(b))
      a->Advance(dt);
    else if (auto* p = dynamic_cast<Animation*>(b))
      p->Advance(dt);
  }
  animated_.erase(std::remove_if(animated_.begin(), animated_.end(), [](const Ref<Behaviour>& r) { return !r.Get(); }),
                  animated_.end());
  StepTweens(world_, dt, world_.time().unscaledDeltaTime);
}
