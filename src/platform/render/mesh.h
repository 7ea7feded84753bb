#pragma once
// Triangle meshes: the built-in primitives ("builtin/cube", "builtin/sphere",
// "builtin/capsule", "builtin/cylinder", "builtin/plane" 10x10 on XZ,
// "builtin/quad" 1x1 on XY), glTF files, and meshes built at run time. Each
// world loads a path once, so every object drawing a primitive shares one
// mesh and one set of GPU buffers.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/assets.h"
#include "platform/math/bounds.h"
#include "platform/math/color.h"
#include "platform/math/vector2.h"
#include "platform/math/vector3.h"

class World;

class Mesh : public Asset {
 public:
  std::vector<Vector3> vertices;
  std::vector<Vector3> normals;
  std::vector<Vector2> uv;
  std::vector<Color> colors;        // optional; white when empty
  std::vector<uint32_t> triangles;  // three indices per triangle

  static std::unique_ptr<Mesh> LoadAsset(World& world, const std::string& path, std::string& error);
  // The built-in primitive of that name ("cube", …); null for an unknown name.
  static std::unique_ptr<Mesh> MakeBuiltin(const std::string& name);

  Bounds bounds() const { return bounds_; }
  void RecalculateBounds();
  void RecalculateNormals();
  // Call after changing the arrays: checks indices (bad triangles are dropped
  // with a log line), refreshes bounds and marks the GPU copy stale.
  void UploadMeshData();
  int vertexCount() const { return static_cast<int>(vertices.size()); }
  uint64_t version() const { return version_; }
  uint32_t sortId() const { return sortId_; }

  std::shared_ptr<void> gpu;  // the GL device's buffers
  uint64_t gpuVersion = 0;

  Mesh();

 private:
  Bounds bounds_;
  uint64_t version_ = 1;
  uint32_t sortId_;
};
