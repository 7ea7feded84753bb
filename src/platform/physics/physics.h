#pragma once
// The physics world of one game World: steps the simulation at the fixed
// step, keeps bodies and transforms in sync, reports contacts to behaviours,
// and answers ray, sweep and overlap queries against layer masks.
//
// Each fixed step: changed transforms are pushed in (a transform write
// teleports a body; kinematic bodies follow their transforms), the
// simulation advances by exactly the fixed step, dynamic bodies write their
// pose back, then OnTrigger*/OnCollision* run per collider pair in a fixed
// order. Queries see the world as of the last step (plus MovePosition and
// Rigidbody.position writes, which apply at once).

#include <memory>
#include <string>
#include <vector>

#include "platform/core/world.h"
#include "platform/math/mathf.h"
#include "platform/math/vector2.h"
#include "platform/math/vector3.h"
#include "platform/physics/collision.h"
#include "platform/physics/physics2d.h"
#include "platform/physics/ray.h"
#include "platform/reflect/enum_names.h"

class Collider;
class Collider2D;
struct PhysicsImpl;

enum class QueryTriggerInteraction { UseGlobal = 0, Ignore = 1, Collide = 2 };
GAME_ENUM_NAMES(QueryTriggerInteraction, UseGlobal, Ignore, Collide)

constexpr int kIgnoreRaycastLayer = 2;
constexpr int kAllLayers = -1;
constexpr int kDefaultRaycastLayers = ~(1 << kIgnoreRaycastLayer);

// A solid collider as builders of static data (the navigation mesh) see it,
// in the space of the collider's object: a box around the shape, or the
// name of a mesh collider's mesh.
struct SolidShape {
  enum class Type { Box, Mesh };
  Type type = Type::Box;
  Vector3 center;    // box centre
  Vector3 size;      // box full size (a sphere's or capsule's extent)
  std::string mesh;  // Mesh: the collider's mesh name ("builtin/cube", a file, or "")
};

class Physics : public WorldSystem {
 public:
  explicit Physics(World& world);
  ~Physics() override;

  Vector3 gravity = Vector3(0, -9.81f, 0);
  bool queriesHitTriggers = true;

  void FixedStep(float dt) override;

  // Nearest hit along a ray; a ray starting inside a collider does not report it.
  bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance = Mathf::Infinity,
               int layerMask = kDefaultRaycastLayers, QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance = Mathf::Infinity,
               int layerMask = kDefaultRaycastLayers, QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = Mathf::Infinity,
               int layerMask = kDefaultRaycastLayers, QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  bool Raycast(const Ray& ray, float maxDistance = Mathf::Infinity, int layerMask = kDefaultRaycastLayers,
               QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  // Every collider along the ray, nearest first (one hit per collider).
  std::vector<RaycastHit> RaycastAll(const Vector3& origin, const Vector3& direction,
                                     float maxDistance = Mathf::Infinity, int layerMask = kDefaultRaycastLayers,
                                     QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = Mathf::Infinity,
                                     int layerMask = kDefaultRaycastLayers,
                                     QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  bool Linecast(const Vector3& start, const Vector3& end, RaycastHit& hit, int layerMask = kDefaultRaycastLayers,
                QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  bool Linecast(const Vector3& start, const Vector3& end, int layerMask = kDefaultRaycastLayers,
                QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  // A sphere swept along a ray; colliders it overlaps at the start are not reported.
  bool SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                  float maxDistance = Mathf::Infinity, int layerMask = kDefaultRaycastLayers,
                  QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  bool SphereCast(const Ray& ray, float radius, RaycastHit& hit, float maxDistance = Mathf::Infinity,
                  int layerMask = kDefaultRaycastLayers,
                  QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  // Colliders touching the sphere, in the order they joined the world.
  std::vector<Collider*> OverlapSphere(const Vector3& position, float radius, int layerMask = kAllLayers,
                                       QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  bool CheckSphere(const Vector3& position, float radius, int layerMask = kAllLayers,
                   QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);

  // Pairs and layers that pass through each other (for this world only).
  void IgnoreCollision(Collider* a, Collider* b, bool ignore = true);
  bool GetIgnoreCollision(Collider* a, Collider* b) const;
  void IgnoreLayerCollision(int a, int b, bool ignore = true);
  bool GetIgnoreLayerCollision(int a, int b) const;
  int NameToLayer(const std::string& name) const;  // -1 for an unknown name
  std::string LayerToName(int layer) const;        // "" for an unnamed layer

  // 2D: the first collider (in the order they were enabled) containing the point.
  Collider2D* OverlapPoint(const Vector2& point, int layerMask = kAllLayers);
  RaycastHit2D Raycast2D(const Vector2& origin, const Vector2& direction, float distance = Mathf::Infinity,
                         int layerMask = kDefaultRaycastLayers);
  // Where a 3D ray (a screen tap) meets a 2D collider's plane inside it; nearest first.
  RaycastHit2D GetRayIntersection2D(const Ray& ray, float distance = Mathf::Infinity,
                                    int layerMask = kDefaultRaycastLayers);

  // The enabled, non-trigger box, sphere, capsule and mesh colliders of an
  // object, in component order (character controllers are not solids).
  static std::vector<SolidShape> SolidShapesOf(const GameObject& go);

  PhysicsImpl& impl() { return *impl_; }

 private:
  std::unique_ptr<PhysicsImpl> impl_;
};

inline Physics& Component::physics() const { return system<Physics>(); }
