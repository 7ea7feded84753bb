#include "player/player_classes.h"

#include "platform/reflect/registry.h"

void RegisterPlayerClasses(Registry& r) {
  static bool done = false;
  if (done) return;
  done = true;
}
