#pragma once
// A half-line in world space: what cameras turn screen points into and what
// ray casts take. The direction is kept normalised (a zero direction stays
// zero, and queries along it hit nothing).

#include "platform/math/vector3.h"

struct Ray {
  Vector3 origin;
  Vector3 direction = Vector3(0, 0, 1);

  Ray() = default;
  Ray(const Vector3& origin_, const Vector3& direction_) : origin(origin_), direction(direction_.Normalized()) {}
  Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};
