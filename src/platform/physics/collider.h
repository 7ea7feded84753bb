#pragma once
// Colliders give an object a shape for contacts and queries. A collider
// belongs to the nearest Rigidbody above it in the hierarchy (its own object
// or a parent), which then moves it; without one it is static. Colliders
// join the physics world when enabled and leave it when disabled or
// destroyed; every setter works before the object wakes up.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/math/bounds.h"
#include "platform/math/vector3.h"

class Rigidbody;
class Physics;
struct PhysicsImpl;

class Collider : public Behaviour {
 public:
  enum class Kind { Box, Sphere, Capsule, Mesh, Character };

  bool isTrigger() const { return isTrigger_; }
  void SetIsTrigger(bool value);
  const Vector3& center() const { return center_; }
  void SetCenter(const Vector3& value);

  void OnEnable() override;
  void OnDisable() override;

  // The body that moves this collider (null when static).
  Rigidbody* attachedRigidbody() const;
  // World-space box around the collider as the physics world last saw it.
  Bounds bounds() const;
  Kind kind() const { return kind_; }

 protected:
  explicit Collider(Kind kind) : kind_(kind) {}
  void OnDestroyComponent() override;
  // Asks the physics world to rebuild this collider's shape before the next step.
  void ShapeChanged();

  friend struct PhysicsImpl;
  friend class Physics;
  Kind kind_;
  bool isTrigger_ = false;
  Vector3 center_;
  int slot_ = -1;  // index in the physics world's collider table while registered
};

class BoxCollider : public Collider {
 public:
  BoxCollider() : Collider(Kind::Box) {}
  const Vector3& size() const { return size_; }
  void SetSize(const Vector3& value);

 private:
  Vector3 size_ = Vector3::one;
};

class SphereCollider : public Collider {
 public:
  SphereCollider() : Collider(Kind::Sphere) {}
  float radius() const { return radius_; }
  void SetRadius(float value);

 private:
  float radius_ = 0.5f;
};

class CapsuleCollider : public Collider {
 public:
  CapsuleCollider() : Collider(Kind::Capsule) {}
  float radius() const { return radius_; }
  void SetRadius(float value);
  float height() const { return height_; }
  void SetHeight(float value);
  int direction() const { return direction_; }  // 0 = x, 1 = y, 2 = z
  void SetDirection(int value);

 private:
  float radius_ = 0.5f;
  float height_ = 2.0f;
  int direction_ = 1;
};

// Triangles for a MeshCollider; shared between copies of a collider.
struct PhysicsMeshData {
  std::vector<Vector3> vertices;
  std::vector<int> indices;  // three per triangle
};

// A static triangle mesh, or its convex hull when `convex` is set (or when it
// rides on a Rigidbody, which cannot carry a concave shape). `mesh` names a
// built-in primitive ("builtin/cube", "builtin/plane", …) or a JSON mesh file
// ({"vertices": [[x, y, z], …], "indices": [i, …]}); SetMesh takes geometry
// directly, e.g. from the renderer's loaded models.
class MeshCollider : public Collider {
 public:
  MeshCollider() : Collider(Kind::Mesh) {}
  const std::string& mesh() const { return meshName_; }
  void SetMeshName(const std::string& name);
  void SetMesh(std::vector<Vector3> vertices, std::vector<int> indices);
  bool convex() const { return convex_; }
  void SetConvex(bool value);

  // The geometry in use (null until loaded or set).
  const std::shared_ptr<const PhysicsMeshData>& meshData() const { return data_; }

 private:
  friend struct PhysicsImpl;
  std::string meshName_;
  bool convex_ = false;
  std::shared_ptr<const PhysicsMeshData> data_;
  bool loadTried_ = false;
};

// The geometry of a built-in primitive by name (null for an unknown name):
// cube 1×1×1, sphere of radius 0.5, capsule 2 high, cylinder 2 high,
// plane 10×10 on XZ facing up, quad 1×1 on XY facing −z.
std::shared_ptr<const PhysicsMeshData> BuiltinPhysicsMesh(const std::string& name);
