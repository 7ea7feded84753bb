#include "platform/render/render_classes.h"

#include "platform/reflect/registry.h"

void RegisterRenderClasses(Registry& r) {
  static bool done = false;
  if (done) return;
  done = true;
}
