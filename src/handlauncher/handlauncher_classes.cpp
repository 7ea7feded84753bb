#include "handlauncher/handlauncher_classes.h"

#include "platform/reflect/registry.h"

void RegisterHandlauncherClasses(Registry& r) {
  static bool done = false;
  if (done) return;
  done = true;
}
