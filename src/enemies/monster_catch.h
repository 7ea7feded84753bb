#pragma once
// The two ways a monster ends an attempt on its own: catching the player
// (which used to reload the scene) and dying where the level wants it (which
// used to load the next scene). A level that runs its own death, retry and
// completion takes them over through these hooks; without one the monster
// changes the scene itself.

#include <functional>

#include "platform/core/world.h"

struct MonsterCatch {
  std::function<bool()> handler;   // the player was caught; true: taken over
  std::function<bool()> levelEnd;  // the level's monster goal is met; true: taken over
};

// True when something in the level took the catch over.
inline bool HandOverCatch(World& world) {
  auto& hook = world.Shared<MonsterCatch>();
  return hook.handler && hook.handler();
}

// True when something in the level took the end of the level over.
inline bool HandOverLevelEnd(World& world) {
  auto& hook = world.Shared<MonsterCatch>();
  return hook.levelEnd && hook.levelEnd();
}
