/*
 * Answers point and ray tests on flat box and circle colliders by direct geometry, without Bullet
 * shapes. Enabling a collider appends it to the world's colliders2d list and disabling or
 * destroying it takes it out. The Physics queries walk that list, drop colliders outside the layer
 * mask, then call the collider's own test. Transforms and sizes are read during each call, so a
 * moved or resized collider is seen at once, without waiting for a step.
 */
#include "platform/physics/physics2d.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_impl.h"

namespace {
PhysicsImpl* ImplOf(World* w) {
  if (!w) return nullptr;
  Physics* p = w->Get<Physics>();
  return p ? &p->impl() : nullptr;
}
// The range test must come before the shift, since shifting a 32-bit value by 32 or more is
// undefined. A layer outside 0 to 31 matches no mask, not even kAllLayers.
bool InMask(const Collider2D* c, int mask) {
  int layer = c->gameObject()->layer;
  return layer >= 0 && layer < 32 && ((static_cast<uint32_t>(mask) >> layer) & 1u);
}
}  // namespace

void Collider2D::OnEnable() {
  PhysicsImpl* p = ImplOf(world_);
  // registered_ keeps a collider from being listed twice. Enabling again after a disable puts it
  // at the end, which changes its turn in OverlapPoint.
  if (!p || registered_) return;
  p->colliders2d.push_back(this);
  registered_ = true;
}

void Collider2D::OnDisable() {
  PhysicsImpl* p = ImplOf(world_);
  if (!p || !registered_) return;
  auto& list = p->colliders2d;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  registered_ = false;
}

void Collider2D::OnDestroyComponent() { OnDisable(); }

bool Collider2D::OverlapPoint(const Vector2& point) const {
  Transform* t = transform();
  if (kind_ == Kind::Circle) {
    const auto* c = static_cast<const CircleCollider2D*>(this);
    Vector3 s = t->lossyScale();
    // The larger axis scale is used, so the shape stays a circle under uneven scale: radius 0.5
    // with scale (2, -3) gives 1.5.
    float r = std::fabs(c->radius) * std::max(std::fabs(s.x), std::fabs(s.y));
    Vector3 center = t->TransformPoint(Vector3(offset.x, offset.y, 0));
    float dx = point.x - center.x, dy = point.y - center.y;
    return dx * dx + dy * dy <= r * r;
  }
  const auto* b = static_cast<const BoxCollider2D*>(this);
  Vector3 local = t->InverseTransformPoint(Vector3(point.x, point.y, t->position().z));
  return std::fabs(local.x - offset.x) <= std::fabs(b->size.x) * 0.5f &&
         std::fabs(local.y - offset.y) <= std::fabs(b->size.y) * 0.5f;
}

bool Collider2D::Raycast(const Vector2& origin, const Vector2& direction, float maxDistance, float& distance,
                         Vector2& normal) const {
  Transform* t = transform();
  // A start inside counts as a hit at distance 0 whatever maxDistance is, and its normal points
  // back along the ray.
  if (OverlapPoint(origin)) {
    distance = 0;
    normal = Vector2(-direction.x, -direction.y);
    return true;
  }
  if (kind_ == Kind::Circle) {
    const auto* c = static_cast<const CircleCollider2D*>(this);
    Vector3 s = t->lossyScale();
    float r = std::fabs(c->radius) * std::max(std::fabs(s.x), std::fabs(s.y));
    Vector3 center = t->TransformPoint(Vector3(offset.x, offset.y, 0));
    float ox = origin.x - center.x, oy = origin.y - center.y;
    float b = ox * direction.x + oy * direction.y;
    float cc = ox * ox + oy * oy - r * r;
    // The quadratic has no leading factor because direction is unit length. From (-3, 0) along (1,
    // 0) to a unit circle at the origin, b is -3, cc is 8 and disc is 1, so hit is 2.
    float disc = b * b - cc;
    if (disc < 0) return false;
    float hit = -b - std::sqrt(disc);
    if (hit < 0 || hit > maxDistance) return false;
    distance = hit;
    normal = Vector2(ox + direction.x * hit, oy + direction.y * hit).Normalized();
    return true;
  }
  // The box in its own space: the ray's parameter is the same there, as the map is affine.
  const auto* box = static_cast<const BoxCollider2D*>(this);
  float z = t->position().z;
  Vector3 lo = t->InverseTransformPoint(Vector3(origin.x, origin.y, z));
  Vector3 ld = t->InverseTransformVector(Vector3(direction.x, direction.y, 0));
  float half[2] = {std::fabs(box->size.x) * 0.5f, std::fabs(box->size.y) * 0.5f};
  float o[2] = {lo.x - offset.x, lo.y - offset.y}, d[2] = {ld.x, ld.y};
  // Starting tFar at maxDistance lets the slab test below also reject boxes that are too far away.
  float tNear = 0, tFar = maxDistance;
  int axis = -1;
  float sign = 0;
  for (int a = 0; a < 2; ++a) {
    // A ray parallel to this pair of sides can't be divided by d. It misses if it runs outside
    // them, otherwise they set no limit.
    if (std::fabs(d[a]) < 1e-12f) {
      if (std::fabs(o[a]) > half[a]) return false;
      continue;
    }
    float t0 = (-half[a] - o[a]) / d[a], t1 = (half[a] - o[a]) / d[a];
    float s = -1;
    if (t0 > t1) {
      std::swap(t0, t1);
      s = 1;
    }
    // The ray is inside the box only once it has entered both slabs, so the later entry gives the
    // distance and the face.
    if (t0 > tNear) {
      tNear = t0;
      axis = a;
      sign = s;
    }
    tFar = std::min(tFar, t1);
    if (tNear > tFar) return false;
  }
  if (axis < 0) return false;
  distance = tNear;
  Vector3 ln = axis == 0 ? Vector3(sign, 0, 0) : Vector3(0, sign, 0);
  Vector3 wn = t->TransformDirection(ln);
  normal = Vector2(wn.x, wn.y).Normalized();
  return true;
}

Collider2D* Physics::OverlapPoint(const Vector2& point, int layerMask) {
  for (Collider2D* c : impl_->colliders2d)
    if (InMask(c, layerMask) && c->OverlapPoint(point)) return c;
  return nullptr;
}

RaycastHit2D Physics::Raycast2D(const Vector2& origin, const Vector2& direction, float distance, int layerMask) {
  RaycastHit2D best;
  Vector2 dir = direction.Normalized();
  // Written as a negation so that a NaN distance is refused along with negative ones.
  if (dir.SqrMagnitude() == 0 || !(distance >= 0)) return best;
  float bestDistance = distance;
  for (Collider2D* c : impl_->colliders2d) {
    if (!InMask(c, layerMask)) continue;
    float d;
    Vector2 n;
    // Passing bestDistance shortens the search after each hit. The first hit may lie exactly at
    // the limit; after that only a strictly nearer one replaces it, so ties keep the collider
    // enabled earlier.
    if (c->Raycast(origin, dir, bestDistance, d, n) && (!best.collider || d < bestDistance)) {
      best.collider = c;
      best.distance = d;
      best.normal = n;
      best.point = Vector2(origin.x + dir.x * d, origin.y + dir.y * d);
      bestDistance = d;
    }
  }
  return best;
}

RaycastHit2D Physics::GetRayIntersection2D(const Ray& ray, float distance, int layerMask) {
  RaycastHit2D best;
  if (std::fabs(ray.direction.z) < 1e-9f) return best;
  float bestDistance = distance;
  for (Collider2D* c : impl_->colliders2d) {
    if (!InMask(c, layerMask)) continue;
    // Each collider is tested in the plane at its own z: from z -10 with direction z 0.5, a
    // collider at z 0 gives t = 20. An equal t replaces the earlier hit, so here ties go to the
    // collider enabled later.
    float t = (c->transform()->position().z - ray.origin.z) / ray.direction.z;
    if (t < 0 || t > bestDistance) continue;
    Vector3 p = ray.GetPoint(t);
    if (!c->OverlapPoint(Vector2(p.x, p.y))) continue;
    best.collider = c;
    best.distance = t;
    best.point = Vector2(p.x, p.y);
    best.normal = Vector2(0, 0);
    bestDistance = t;
  }
  return best;
}
