/*
 * Tests points, rays and other boxes against an axis-aligned box. Every query works from the min
 * and max corners, which are computed from center and extents on each call. SqrDistance measures
 * to the result of ClosestPoint, and IntersectRay settles an inside origin through Contains before
 * it looks at the faces.
 */
#include "platform/math/bounds.h"

#include <cmath>

bool Bounds::Contains(const Vector3& p) const {
  Vector3 mn = min(), mx = max();
  return p.x >= mn.x && p.x <= mx.x && p.y >= mn.y && p.y <= mx.y && p.z >= mn.z && p.z <= mx.z;
}

bool Bounds::Intersects(const Bounds& b) const {
  Vector3 amin = min(), amax = max(), bmin = b.min(), bmax = b.max();
  return amin.x <= bmax.x && amax.x >= bmin.x && amin.y <= bmax.y && amax.y >= bmin.y && amin.z <= bmax.z &&
         amax.z >= bmin.z;
}

Vector3 Bounds::ClosestPoint(const Vector3& p) const {
  Vector3 mn = min(), mx = max();
  return {Mathf::Clamp(p.x, mn.x, mx.x), Mathf::Clamp(p.y, mn.y, mx.y), Mathf::Clamp(p.z, mn.z, mx.z)};
}

float Bounds::SqrDistance(const Vector3& p) const { return (ClosestPoint(p) - p).SqrMagnitude(); }

bool Bounds::IntersectRay(const Vector3& origin, const Vector3& dirIn, float& distance) const {
  distance = 0.0f;
  if (Contains(origin)) return true;
  Vector3 dir = dirIn.Normalized();
  if (dir == Vector3()) return false;
  Vector3 mn = min(), mx = max();
  float tmin = -Mathf::Infinity, tmax = Mathf::Infinity;
  for (int i = 0; i < 3; ++i) {
    float o = origin[i], d = dir[i];
    // The ray runs parallel to these two faces, so dividing by d is avoided: it misses unless the
    // origin lies between them.
    if (std::fabs(d) < 1e-12f) {
      if (o < mn[i] || o > mx[i]) return false;
      continue;
    }
    // Entry and exit distances for this axis: faces at -1 and 1 seen from -3 along +1 give 2 and
    // 4.
    float t1 = (mn[i] - o) / d, t2 = (mx[i] - o) / d;
    if (t1 > t2) std::swap(t1, t2);
    tmin = Mathf::Max(tmin, t1);
    tmax = Mathf::Min(tmax, t2);
    if (tmin > tmax) return false;
  }
  if (tmax < 0.0f) return false;
  distance = Mathf::Max(tmin, 0.0f);
  return true;
}
