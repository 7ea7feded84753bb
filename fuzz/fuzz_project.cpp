// project.json: read when a world starts; a scene from the build list is
// loaded and played for a frame under the fuzzed settings.
#include <filesystem>

#include "platform/core/world.h"
#include "platform/scene/project_settings.h"
#include "platform/scene/scene_manager.h"
#include "support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WriteAsset("project.json", data, size);
  auto world = fuzz::MakeWorld();
  world->scenes().LoadSceneNow("0");
  fuzz::Step(*world, 2);
  return 0;
}
