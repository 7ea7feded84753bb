#pragma once
// Axis-aligned bounding box stored as center + extents (half size).

#include "platform/math/vector3.h"

struct Bounds {
  Vector3 center;
  Vector3 extents;

  constexpr Bounds() = default;
  // NOTE: the second argument is the full SIZE (extents = size / 2).
  constexpr Bounds(const Vector3& center_, const Vector3& size) : center(center_), extents(size * 0.5f) {}

  constexpr Vector3 size() const { return extents * 2.0f; }
  constexpr Vector3 min() const { return center - extents; }
  constexpr Vector3 max() const { return center + extents; }
  void SetSize(const Vector3& s) { extents = s * 0.5f; }
  void SetMin(const Vector3& v) { SetMinMax(v, max()); }
  void SetMax(const Vector3& v) { SetMinMax(min(), v); }
  void SetMinMax(const Vector3& mn, const Vector3& mx) {
    extents = (mx - mn) * 0.5f;
    center = mn + extents;
  }

  // Inclusive of the faces.
  bool Contains(const Vector3& p) const;
  // Grows to include the point / the other box.
  void Encapsulate(const Vector3& point) { SetMinMax(Vector3::Min(min(), point), Vector3::Max(max(), point)); }
  void Encapsulate(const Bounds& b) {
    Encapsulate(b.center - b.extents);
    Encapsulate(b.center + b.extents);
  }
  // Grows the SIZE by amount on every axis (extents by amount / 2).
  void Expand(float amount) { extents += Vector3(amount, amount, amount) * 0.5f; }
  void Expand(const Vector3& amount) { extents += amount * 0.5f; }
  // Inclusive overlap test (touching boxes intersect).
  bool Intersects(const Bounds& b) const;
  // Closest point on or inside the box (the point itself when inside).
  Vector3 ClosestPoint(const Vector3& p) const;
  // Squared distance from the point to the box (0 inside).
  float SqrDistance(const Vector3& p) const;
  // Ray (origin, dir; dir need not be normalized, must be non-zero) against the box.
  // distance is along the normalized direction; 0 when the origin is inside.
  bool IntersectRay(const Vector3& origin, const Vector3& dir, float& distance) const;
  bool IntersectRay(const Vector3& origin, const Vector3& dir) const {
    float d;
    return IntersectRay(origin, dir, d);
  }

  bool operator==(const Bounds& o) const { return center == o.center && extents == o.extents; }
  bool operator!=(const Bounds& o) const { return !(*this == o); }
};
