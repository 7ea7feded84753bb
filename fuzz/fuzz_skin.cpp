// An interface skin file.
#include "platform/core/world.h"
#include "platform/gui/gui.h"
#include "support.h"

// Loads the input as a GUISkin and ignores the result, so rejected and accepted files end alike.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzz::WriteAsset("fuzz/input.skin.json", data, size);
  auto world = fuzz::MakeWorld();
  world->assets().Load<GUISkin>(path);
  return 0;
}
