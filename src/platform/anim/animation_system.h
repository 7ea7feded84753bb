#pragma once
// Advances every enabled Animator and Animation, and the running tweens, in
// the frame's advance phase (after Update and the routines, before pointer
// events and LateUpdate). Order 200: before navigation (300), so a state
// callback's SetDestination moves the agent in the same frame.

#include <unordered_map>
#include <vector>

#include "platform/core/world.h"

class Behaviour;

class AnimationSystem : public WorldSystem {
 public:
  using WorldSystem::WorldSystem;
  void Advance(float dt) override;
  // Animators and clip players join while enabled, in the order they were enabled.
  void Add(Behaviour* b);
  void Remove(Behaviour* b);

 private:
  void Compact();  // drops the emptied places, keeping the order

  std::vector<Ref<Behaviour>> animated_;    // empty where one left since the last Compact
  std::unordered_map<int, size_t> places_;  // instance id -> place in animated_
  size_t holes_ = 0;
  std::vector<Ref<Behaviour>> snapshot_;
};

void StepTweens(World& world, float scaledDt, float unscaledDt);
