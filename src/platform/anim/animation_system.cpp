#include "platform/anim/animation_system.h"

#include <algorithm>

#include "platform/anim/animation.h"
#include "platform/anim/animator.h"

// Joining and leaving cost the same however many animators a scene holds, so a
// scene of thousands loads and tears down in time proportional to its size.
void AnimationSystem::Add(Behaviour* b) {
  if (!b || !places_.emplace(b->GetInstanceID(), animated_.size()).second) return;
  animated_.push_back(Ref<Behaviour>(b));
}

void AnimationSystem::Remove(Behaviour* b) {
  if (!b) return;
  auto it = places_.find(b->GetInstanceID());
  if (it == places_.end()) return;
  animated_[it->second] = Ref<Behaviour>();
  places_.erase(it);
  if (++holes_ > 64 && holes_ * 2 > animated_.size()) Compact();
}

void AnimationSystem::Compact() {
  animated_.erase(std::remove_if(animated_.begin(), animated_.end(), [](const Ref<Behaviour>& r) { return !r.Get(); }),
                  animated_.end());
  places_.clear();
  for (size_t i = 0; i < animated_.size(); ++i) places_.emplace(animated_[i].Get()->GetInstanceID(), i);
  holes_ = 0;
}

void AnimationSystem::Advance(float dt) {
  // A snapshot: events and state callbacks may enable, disable or destroy animators.
  snapshot_ = animated_;
  for (const auto& r : snapshot_) {
    Behaviour* b = r.Get();
    if (!b || !b->isActiveAndEnabled() || b->destroyRequested()) continue;
    if (auto* a = dynamic_cast<Animator*>(b))
      a->Advance(dt);
    else if (auto* p = dynamic_cast<Animation*>(b))
      p->Advance(dt);
  }
  if (holes_ > 0 || places_.size() != animated_.size() ||
      std::any_of(animated_.begin(), animated_.end(), [](const Ref<Behaviour>& r) { return !r.Get(); }))
    Compact();
  StepTweens(world_, dt, world_.time().unscaledDeltaTime);
}
