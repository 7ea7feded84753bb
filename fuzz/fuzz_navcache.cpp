// A navigation cache file. The cache sits in the player's writable data
// folder, so its checksum proves nothing: the bytes are stored the way the
// game stores a mesh it built (with a valid header and checksum), read back,
// adopted and queried. The raw bytes are also read as a whole cache file.
#include <cstring>

#include "platform/nav/nav_builder.h"
#include "platform/nav/nav_mesh.h"
#include "support.h"

namespace {
void Query(const NavMesh& mesh) {
  NavMeshPath path;
  NavMeshHit hit;
  const Vector3 points[] = {{0, 0, 0}, {3, 0, 4}, {-5, 1, -5}, {1e7f, 0, 0}, {0, -1e7f, 0}};
  for (const Vector3& a : points) {
    mesh.SamplePosition(a, hit, 10.0f, NavMesh::AllAreas);
    for (const Vector3& b : points) {
      mesh.CalculatePath(a, b, NavMesh::AllAreas, path);
      mesh.Raycast(a, b, hit, NavMesh::AllAreas);
    }
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string file = fuzz::ScratchDir() + "/fuzz.nav";
  std::string error;
  unsigned char* read = nullptr;
  int readSize = 0;
  if (WriteNavCache(file, 42, data, static_cast<int>(size), error) && ReadNavCache(file, 42, read, readSize, error)) {
    NavMesh mesh;
    if (mesh.Adopt(read, readSize, error)) Query(mesh);
  }
  uint64_t key = 0;
  if (size >= 16) std::memcpy(&key, data + 8, sizeof key);
  fuzz::WriteFile(file, data, size);
  if (ReadNavCache(file, key, read, readSize, error)) {
    NavMesh mesh;
    if (mesh.Adopt(read, readSize, error)) Query(mesh);
  }
  return 0;
}
