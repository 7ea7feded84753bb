// An animator controller: driven by an Animator in a small scene.
#include "platform/core/world.h"
#include "platform/scene/scene_manager.h"
#include "support.h"

// Stores the input as a controller asset first, then loads a scene whose Animator refers to it by
// path. Six frames at 1/60 second give the controller about 0.1 seconds to run.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WriteAsset("fuzz/input.controller.json", data, size);
  auto world = fuzz::MakeWorld();
  world->scenes().LoadSceneFromJson("Fuzzed", R"({"objects": [
    {"id": 1, "name": "Door", "components": [{"component": "Animator", "controller": "fuzz/input.controller.json"}]},
    {"id": 2, "parent": 1, "name": "Panel", "components": [{"component": "MeshFilter", "mesh": "builtin/cube"}]}]})");
  fuzz::Step(*world, 6);
  return 0;
}
