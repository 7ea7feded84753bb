#pragma once
// Advances every enabled Animator and Animation, and the running tweens, in
// the frame's advance phase (after Update and the routines, before pointer
// events and LateUpdate). Order 200: before navigation (300), so a state
// callback's SetDestination moves the agent in the same frame.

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
  std::vector<Ref<Behaviour>> animated_;
  std::vector<Ref<Behaviour>> snapshot_;
};

void StepTweens(World& world, float scaledDt, float unscaledDt);
