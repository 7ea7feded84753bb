#include "platform/gui/gui_classes.h"

#include "platform/reflect/registry.h"

void RegisterGuiClasses(Registry& r) {
  static bool done = false;
  if (done) return;
  done = true;
}
