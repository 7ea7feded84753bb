#include "game/register_all.h"

#include "platform/core/core_classes.h"
#include "platform/reflect/registry.h"

void RegisterAllClasses(Registry& r) {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterCoreClasses(r);
  r.Finish();
}
