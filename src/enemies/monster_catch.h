#pragma once
// A monster that catches the player ends the attempt. A level that runs its own
// death and retry takes the catch over through this hook; without one the
// monster reloads the scene itself.

#include <functional>

#include "platform/core/world.h"

struct MonsterCatch {
  std::function<bool()> handler;  // true: the catch was taken over
};

// True when something in the level took the catch over.
inline bool HandOverCatch(World& world) {
  auto& hook = world.Shared<MonsterCatch>();
  return hook.handler && hook.handler();
}
