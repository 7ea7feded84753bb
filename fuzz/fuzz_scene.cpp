// A scene file: loaded as the active scene and played for a few frames.
#include <string>

#include "platform/core/world.h"
#include "platform/scene/scene_manager.h"
#include "support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto world = fuzz::MakeWorld();
  std::string text(reinterpret_cast<const char*>(data), size);
  if (world->scenes().LoadSceneFromJson("Fuzzed", text)) fuzz::Step(*world, 3);
  return 0;
}
