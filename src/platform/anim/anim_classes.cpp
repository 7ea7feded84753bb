#include "platform/anim/anim_classes.h"

#include "platform/reflect/registry.h"

void RegisterAnimClasses(Registry& r) {
  static bool done = false;
  if (done) return;
  done = true;
}
