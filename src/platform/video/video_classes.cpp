#include "platform/video/video_classes.h"

#include "platform/reflect/registry.h"

void RegisterVideoClasses(Registry& r) {
  static bool done = false;
  if (done) return;
  done = true;
}
