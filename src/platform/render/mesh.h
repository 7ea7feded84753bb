#pragma once
// Triangle meshes: the built-in primitives ("builtin/cube", "builtin/sphere",
// "builtin/capsule", "builtin/cylinder", "builtin/plane" 10x10 on XZ,
// "builtin/quad" 1x1 on XY), glTF files, and meshes built at run time. Each
// world loads a path once, so every object drawing a primitive shares one
// mesh and one set of GPU buffers.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/assets.h"
#include "platform/math/bounds.h"
#include "platform/math/color.h"
#include "platform/math/matrix4x4.h"
#include "platform/math/quaternion.h"
#include "platform/math/vector2.h"
#include "platform/math/vector3.h"

class World;

// A model's skeleton: joints in parent-first order (a parent always comes
// before its children), each with its rest pose and inverse bind matrix,
// and the four joints and weights of every vertex.
struct MeshSkin {
  static constexpr int kMaxJoints = 64;
  struct Joint {
    std::string name;
    std::string path;  // names from the root joint down, '/'-joined
    int parent = -1;
    Vector3 position;
    Quaternion rotation = Quaternion::identity;
    Vector3 scale = Vector3(1, 1, 1);
    Matrix4x4 inverseBind = Matrix4x4::identity;
  };
  std::vector<Joint> joints;
  std::vector<std::array<uint8_t, 4>> vertexJoints;  // one per vertex
  std::vector<std::array<float, 4>> vertexWeights;   // sum to 1
};

// An animation of a model's joints, in our axes.
struct MeshClip {
  enum class Channel { Translation, Rotation, Scale };
  struct Track {
    int joint = 0;
    Channel channel = Channel::Translation;
    bool step = false;
    std::vector<float> times;
    std::vector<float> values;  // three per key, four (x, y, z, w) for rotations
  };
  std::string name;
  float length = 0;
  bool loop = true;  // "extras": {"loop": false} on the animation plays it once
  std::vector<Track> tracks;
};

class Mesh : public Asset {
 public:
  std::vector<Vector3> vertices;
  std::vector<Vector3> normals;
  std::vector<Vector2> uv;
  std::vector<Color> colors;        // optional; white when empty
  std::vector<uint32_t> triangles;  // three indices per triangle
  // A rigged model's skeleton and clips (shared by every copy of the mesh).
  std::shared_ptr<const MeshSkin> skin;
  std::shared_ptr<const std::vector<MeshClip>> clips;
  const MeshClip* FindClip(const std::string& clipName) const;
  // On a posed copy (SkinnedMesh): the model it bends, so a copy of a posed
  // object starts again from the rest pose.
  Ref<Mesh> posedFrom;

  static std::unique_ptr<Mesh> LoadAsset(World& world, const std::string& path, std::string& error);
  // The built-in primitive of that name ("cube", …); null for an unknown name.
  static std::unique_ptr<Mesh> MakeBuiltin(const std::string& name);

  Bounds bounds() const { return bounds_; }
  void RecalculateBounds();
  void RecalculateNormals();
  // Call after changing the arrays: checks indices (bad triangles are dropped
  // with a log line), refreshes bounds and marks the GPU copy stale.
  void UploadMeshData();
  // After moving vertices (and normals) in place, same count and triangles:
  // takes the new bounds and marks the GPU copy stale, skipping the checks.
  void VerticesMoved(const Bounds& newBounds);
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
