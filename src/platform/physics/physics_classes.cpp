#include "platform/physics/physics_classes.h"

#include "platform/reflect/registry.h"

void RegisterPhysicsClasses(Registry& r) {
  static bool done = false;
  if (done) return;
  done = true;
}
