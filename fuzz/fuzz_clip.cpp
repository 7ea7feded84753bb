// An animation clip: played by an Animation component and sampled.
#include "platform/core/world.h"
#include "platform/scene/scene_manager.h"
#include "support.h"

// Stores the input as a clip asset before loading a scene whose Animation names that path, since
// the reference needs the file in place. Six steps then play about 0.1 seconds of it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WriteAsset("fuzz/input.anim.json", data, size);
  auto world = fuzz::MakeWorld();
  world->scenes().LoadSceneFromJson("Fuzzed", R"({"objects": [
    {"id": 1, "name": "Spinner", "components": [{"component": "Animation", "clips": ["fuzz/input.anim.json"],
     "playAutomatically": true}]},
    {"id": 2, "parent": 1, "name": "Child", "components": [{"component": "Light"}]}]})");
  fuzz::Step(*world, 6);
  return 0;
}
