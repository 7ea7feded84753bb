#pragma once
// Flat colliders in the XY plane for tap and point tests on 2D content
// (world-space menus, tap targets). They take part in no simulation.

#include "platform/core/component.h"
#include "platform/math/vector2.h"

struct PhysicsImpl;

class Collider2D : public Behaviour {
 public:
  Vector2 offset;
  bool isTrigger = false;

  void OnEnable() override;
  void OnDisable() override;
  // Whether a world point lies inside (the object's rotation about z and its scale apply).
  bool OverlapPoint(const Vector2& point) const;
  // Distance along a unit direction to the outline (0 when starting inside), or false when missed.
  bool Raycast(const Vector2& origin, const Vector2& direction, float maxDistance, float& distance,
               Vector2& normal) const;

 protected:
  enum class Kind { Box, Circle };
  explicit Collider2D(Kind kind) : kind_(kind) {}
  void OnDestroyComponent() override;

 private:
  friend struct PhysicsImpl;
  Kind kind_;
  bool registered_ = false;
};

class BoxCollider2D : public Collider2D {
 public:
  BoxCollider2D() : Collider2D(Kind::Box) {}
  Vector2 size = Vector2::one;
};

class CircleCollider2D : public Collider2D {
 public:
  CircleCollider2D() : Collider2D(Kind::Circle) {}
  float radius = 0.5f;
};

struct RaycastHit2D {
  Collider2D* collider = nullptr;
  Vector2 point;
  Vector2 normal;
  float distance = 0;
  explicit operator bool() const { return collider != nullptr; }
};
