// A material file, loaded and shown on a cube for a frame.
#include "platform/core/world.h"
#include "platform/render/material.h"
#include "platform/scene/scene_manager.h"
#include "support.h"

// Stores the input as a material, then reaches it in two ways: through the cube's MeshRenderer and
// by a direct typed Load. The file must be written before the scene that names it is loaded.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WriteAsset("fuzz/input.material.json", data, size);
  auto world = fuzz::MakeWorld();
  world->scenes().LoadSceneFromJson("Fuzzed", R"({"objects": [
    {"id": 1, "name": "Cube", "components": [{"component": "MeshFilter", "mesh": "builtin/cube"},
     {"component": "MeshRenderer", "materials": ["fuzz/input.material.json"]}]},
    {"id": 2, "name": "Camera", "position": [0, 0, -3], "components": [{"component": "Camera"}]}]})");
  world->assets().Load<Material>("fuzz/input.material.json");
  fuzz::Step(*world, 1);
  return 0;
}
