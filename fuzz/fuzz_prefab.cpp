// A prefab file: read as a template, validated as --validate does, then
// instantiated twice into a scene and played for a frame.
#include "platform/core/assets.h"
#include "platform/core/world.h"
#include "platform/scene/scene_loader.h"
#include "platform/scene/scene_manager.h"
#include "support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto world = fuzz::MakeWorld();
  const std::string path = fuzz::WriteAsset("fuzz/input.prefab.json", data, size);
  ValidateSceneFile(*world, path);
  world->scenes().LoadSceneFromJson("Empty", R"({"objects": []})");
  if (GameObject* tmpl = world->assets().LoadPrefab(path)) {
    world->Instantiate(tmpl);
    world->Instantiate(tmpl);
  }
  fuzz::Step(*world, 1);
  return 0;
}
