// A glTF model, text or binary (chosen by the binary magic).
#include <cstring>

#include "platform/core/world.h"
#include "platform/render/mesh.h"
#include "support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const bool binary = size >= 4 && std::memcmp(data, "glTF", 4) == 0;
  const std::string path = fuzz::WriteAsset(binary ? "fuzz/input.glb" : "fuzz/input.gltf", data, size);
  auto world = fuzz::MakeWorld();
  if (Mesh* mesh = world->assets().Load<Mesh>(path)) {
    mesh->RecalculateNormals();
    mesh->RecalculateBounds();
  }
  return 0;
}
