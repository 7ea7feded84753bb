#include "platform/audio/audio_classes.h"

#include "platform/reflect/registry.h"

void RegisterAudioClasses(Registry& r) {
  static bool done = false;
  if (done) return;
  done = true;
}
