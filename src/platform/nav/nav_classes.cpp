#include "platform/nav/nav_classes.h"

#include "platform/reflect/registry.h"

void RegisterNavClasses(Registry& r) {
  static bool done = false;
  if (done) return;
  done = true;
}
