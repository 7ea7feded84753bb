// An input script: loaded and replayed over a small scene.
#include <optional>

#include "platform/core/world.h"
#include "platform/input/scripted_input.h"
#include "platform/scene/scene_manager.h"
#include "support.h"

// Parses the input as a script and replays its first eight frames over a scene holding one camera.
// A script that fails to load ends the run before the cost of building a world.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzz::ScratchDir() + "/input.json";
  fuzz::WriteFile(path, data, size);
  ScriptedInput script;
  script.onWarning = [](const std::string&) {};
  std::string error;
  if (!script.LoadFile(path, error)) return 0;
  auto world = fuzz::MakeWorld();
  world->scenes().LoadSceneFromJson("Fuzzed", R"({"objects": [
    {"id": 1, "name": "Camera", "components": [{"component": "Camera"}]}]})");
  for (int frame = 0; frame < 8; ++frame) {
    float dt = script.DtAt(frame).value_or(1.0f / 60.0f);
    // The frame's input goes in before Step, so that step sees it.
    script.ApplyFrame(frame, world->input());
    (void)script.CallsAt(frame);
    world->Step(dt);
  }
  return 0;
}
