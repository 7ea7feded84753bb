#include "platform/ui/ui_classes.h"

#include "platform/reflect/registry.h"

void RegisterUiClasses(Registry& r) {
  static bool done = false;
  if (done) return;
  done = true;
}
