// Ray, sweep and overlap queries, layers and ignored pairs.

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_impl.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/project_settings.h"

namespace {

// Coarse test on a Bullet object before its shape is looked at: an object of
// its own (static, trigger, character) is one collider, so its layer and
// trigger flag decide here; parts of a body are sorted out per hit.
bool ObjectMayPass(const PhysicsImpl& impl, const btBroadphaseProxy* proxy, int mask, bool hitTriggers) {
  auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
  if (o->getUserIndex() == kOwnerCollider) return impl.PassesQuery(o->getUserIndex2(), mask, hitTriggers);
  // A body passes here whatever its layers are, because its colliders may belong to different game
  // objects; the result callbacks then call PassesQuery with the slot of the part that was hit. An
  // object with any other user index is refused.
  return o->getUserIndex() == kOwnerBody;
}

// Keeps the nearest accepted hit and the slot of its collider. A refused hit returns
// m_closestHitFraction unchanged, so the ray keeps its length and a collider behind the refused
// one can still be found.
struct ClosestRay : btCollisionWorld::ClosestRayResultCallback {
  const PhysicsImpl& impl;
  int mask;
  bool hitTriggers;
  int slot = -1;
  ClosestRay(const PhysicsImpl& i, const btVector3& from, const btVector3& to, int m, bool t)
      : ClosestRayResultCallback(from, to), impl(i), mask(m), hitTriggers(t) {
    // A ray that meets a mesh triangle from behind passes through it, so a ray starting inside a
    // closed mesh does not hit that mesh on the way out.
    m_flags |= btTriangleRaycastCallback::kF_FilterBackfaces;
  }
  bool needsCollision(btBroadphaseProxy* proxy) const override { return ObjectMayPass(impl, proxy, mask, hitTriggers); }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    // Bullet gives shape info when the hit is on a part of a shape, with the part or triangle
    // number in m_triangleIndex. A plain shape has none, and -1 tells SlotOf so.
    int s = impl.SlotOf(r.m_collisionObject, nullptr, r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1);
    if (s < 0 || !impl.PassesQuery(s, mask, hitTriggers)) return m_closestHitFraction;
    slot = s;
    return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
  }
};

// Collects hits along the whole ray. It leaves m_closestHitFraction alone, so an early hit does
// not shorten the ray, and a mesh can add one entry for each triangle crossed. RaycastAll sorts
// the entries and removes the repeats.
struct AllRays : btCollisionWorld::RayResultCallback {
  struct Hit {
    int slot;
    float fraction;
    btVector3 normal;
  };
  const PhysicsImpl& impl;
  int mask;
  bool hitTriggers;
  std::vector<Hit> hits;
  AllRays(const PhysicsImpl& i, int m, bool t) : impl(i), mask(m), hitTriggers(t) {
    m_flags |= btTriangleRaycastCallback::kF_FilterBackfaces;
  }
  bool needsCollision(btBroadphaseProxy* proxy) const override { return ObjectMayPass(impl, proxy, mask, hitTriggers); }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    int s = impl.SlotOf(r.m_collisionObject, nullptr, r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1);
    if (s < 0 || !impl.PassesQuery(s, mask, hitTriggers)) return m_closestHitFraction;
    // Despite the field's name, the normal may already be in world space. If it is not, it needs
    // the object's rotation alone, since a direction must not be moved by the object's position.
    btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                     : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    m_collisionObject = r.m_collisionObject;
    hits.push_back({s, r.m_hitFraction, n});
    return m_closestHitFraction;
  }
};

struct ClosestSweep : btCollisionWorld::ClosestConvexResultCallback {
  const PhysicsImpl& impl;
  int mask;
  bool hitTriggers;
  int slot = -1;
  ClosestSweep(const PhysicsImpl& i, const btVector3& from, const btVector3& to, int m, bool t)
      : ClosestConvexResultCallback(from, to), impl(i), mask(m), hitTriggers(t) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override { return ObjectMayPass(impl, proxy, mask, hitTriggers); }
  // Works like ClosestRay, but drops contacts at fraction 0 or less first. Returning the old
  // fraction for them matters: a collider the sphere already touches at the start must not hide
  // one farther along the path.
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    // Overlapping at the start is not a hit.
    if (r.m_hitFraction <= 0) return m_closestHitFraction;
    int s = impl.SlotOf(r.m_hitCollisionObject, nullptr, r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1);
    if (s < 0 || !impl.PassesQuery(s, mask, hitTriggers)) return m_closestHitFraction;
    slot = s;
    return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
  }
};

// Receives the contact points of one pair from contactPairTest and turns them into slots. The same
// slot is pushed once per contact point, so out can hold duplicates until OverlapSphere removes
// them. The vector belongs to the caller and must outlive this object.
struct Overlaps : btCollisionWorld::ContactResultCallback {
  const PhysicsImpl& impl;
  const btCollisionObject* probe;
  int mask;
  bool hitTriggers;
  std::vector<int>& out;
  Overlaps(const PhysicsImpl& i, const btCollisionObject* p, int m, bool t, std::vector<int>& o)
      : impl(i), probe(p), mask(m), hitTriggers(t), out(o) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override { return ObjectMayPass(impl, proxy, mask, hitTriggers); }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                           const btCollisionObjectWrapper* w1, int, int index1) override {
    // Bullet can also report points where the shapes are close but apart, with a positive
    // distance. A gap above 0.0001 is no overlap, the same tolerance that SphereOverlaps::process
    // uses.
    if (cp.getDistance() > 1e-4f) return 0;
    // The probe can be on either side of the pair, so it is recognised by its pointer. The shape
    // and the part index must then both come from the other side, or SlotOf would look up the
    // wrong collider.
    bool firstIsProbe = w0->getCollisionObject() == probe;
    const btCollisionObjectWrapper* w = firstIsProbe ? w1 : w0;
    int s = impl.SlotOf(w->getCollisionObject(), w->getCollisionShape(), firstIsProbe ? index1 : index0);
    if (s >= 0 && impl.PassesQuery(s, mask, hitTriggers)) out.push_back(s);
    return 0;
  }
};

// The objects a query sphere may touch, from the broadphase. Spheres and
// capsules are answered by their distance alone (a yes or no is all an
// overlap needs, and Bullet's general convex test also works out how deep
// they sink in); every other shape gets Bullet's own contact test.
struct SphereOverlaps : btBroadphaseAabbCallback {
  PhysicsImpl& impl;
  Overlaps& cb;
  btVector3 centre;
  btScalar radius;
  SphereOverlaps(PhysicsImpl& i, Overlaps& c, const btVector3& at, btScalar r)
      : impl(i), cb(c), centre(at), radius(r) {}
  // Works out the gap between the query centre and the object's surface, then compares it with the
  // query radius. Every path returns true, so no result asks for the walk to end early.
  bool process(const btBroadphaseProxy* proxy) override {
    auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
    // The probe must not find itself, and needsCollision drops unwanted layers and triggers before
    // any distance is worked out.
    if (o == cb.probe || !cb.needsCollision(o->getBroadphaseHandle())) return true;
    const btCollisionShape* shape = o->getCollisionShape();
    const btTransform& pose = o->getWorldTransform();
    btScalar gap;
    if (shape->getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
      gap = (pose.getOrigin() - centre).length() - static_cast<const btSphereShape*>(shape)->getRadius();
    } else if (shape->getShapeType() == CAPSULE_SHAPE_PROXYTYPE) {
      auto* capsule = static_cast<const btCapsuleShape*>(shape);
      btVector3 axis(0, 0, 0);
      // Bullet's half height leaves out the round caps, so a and b below are the centres of the
      // two caps and the capsule is all that lies within its radius of the segment between them.
      axis[capsule->getUpAxis()] = capsule->getHalfHeight();
      btVector3 a = pose * -axis, b = pose * axis, ab = b - a;
      btScalar len2 = ab.length2();
      // t is the place on the segment nearest to the query centre, held between its ends. With a
      // at (0,-1,0), b at (0,1,0) and the centre at (2,3,0), 8 / 4 gives 2, clamped to 1, so the
      // distance is taken from b: about 2.83. A capsule without a straight part has len2 0 and
      // would divide by zero.
      btScalar t = len2 > 0 ? btClamped((centre - a).dot(ab) / len2, btScalar(0), btScalar(1)) : btScalar(0);
      gap = (a + ab * t - centre).length() - capsule->getRadius();
    } else if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
      // Bullet sees a box as its core grown by the margin: rounded edges.
      auto* box = static_cast<const btBoxShape*>(shape);
      const btVector3 core = box->getHalfExtentsWithoutMargin();
      // In the box's own space its sides line up with the axes, so each axis can be measured
      // separately.
      const btVector3 local = pose.invXform(centre);
      btVector3 outside(0, 0, 0);
      // Each axis counts just the part beyond the core. With a core of 0.96 on each axis, a margin
      // of 0.04 and local (1.5, 0.2, 0), outside is (0.54, 0, 0) and the gap 0.5. A centre inside
      // the core gives zero outside and a gap of minus the margin, which is an overlap for any
      // query radius.
      for (int k = 0; k < 3; ++k) outside[k] = std::max(btFabs(local[k]) - core[k], btScalar(0));
      gap = outside.length() - box->getMargin();
    } else {
      // This path relies on queryObject already having the query's position and radius, which
      // OverlapSphere sets before the walk. Hits are added by cb itself, so the distance check
      // below is skipped.
      impl.dynamics->contactPairTest(impl.queryObject.get(), o, cb);
      return true;
    }
    // The gap was measured from the query centre, so the query radius comes off here. Spheres with
    // centres 3 apart and an object radius of 1 leave a gap of 2, which a query radius of 2 just
    // reaches.
    if (gap - radius > 1e-4f) return true;
    int s = impl.SlotOf(o, shape, -1);
    // The layer and trigger check is needed again because ObjectMayPass lets bodies through
    // without looking at their collider.
    if (s >= 0 && impl.PassesQuery(s, cb.mask, cb.hitTriggers)) cb.out.push_back(s);
    return true;
  }
};

}  // namespace

// The final say on whether one collider counts for a query. Slots out of range and records without
// a collider are refused, so callers may pass what SlotOf returned.
bool PhysicsImpl::PassesQuery(int slot, int layerMask, bool hitTriggers) const {
  if (slot < 0 || slot >= static_cast<int>(colliders.size())) return false;
  const ColliderRec& rec = colliders[slot];
  if (!rec.collider) return false;
  if (rec.trigger && !hitTriggers) return false;
  int layer = rec.collider->gameObject()->layer;
  // The range check comes before the shift, because shifting a 32-bit value by 32 or more is
  // undefined. The mask has one bit per layer: with mask 5, layer 2 gives 5 >> 2 = 1 and passes,
  // while layer 1 gives 2, whose lowest bit is 0, and fails.
  return layer >= 0 && layer < 32 && ((static_cast<uint32_t>(layerMask) >> layer) & 1u);
}

bool PhysicsImpl::HitTriggers(int q) const {
  if (q == static_cast<int>(QueryTriggerInteraction::Ignore)) return false;
  if (q == static_cast<int>(QueryTriggerInteraction::Collide)) return true;
  // Any value other than Ignore and Collide follows the setting shared by all queries.
  return owner.queriesHitTriggers;
}

// The length of the ray that lies inside the world's bounds: an infinite ray
// becomes a finite one without losing precision on the hit distance.
float PhysicsImpl::ClipToWorld(const btVector3& from, const btVector3& dir, float maxDistance) const {
  // Narrows the range tNear to tFar by one pair of box sides per axis. The direction must have
  // length 1 for these values to be distances. The result is counted from the ray's origin, so it
  // includes the stretch before the bounds. Callers treat 0 as a miss.
  btVector3 lo, hi;
  broadphase->getBroadphaseAabb(lo, hi);
  if (lo.x() > hi.x() || lo.y() > hi.y() || lo.z() > hi.z()) return 0;
  // The slack puts the end of the ray beyond a surface that lies exactly on the bounds, and gives
  // a flat world some thickness.
  lo -= btVector3(1, 1, 1);
  hi += btVector3(1, 1, 1);
  float tNear = 0, tFar = maxDistance;
  for (int a = 0; a < 3; ++a) {
    float d = dir[a], o = from[a];
    // A ray parallel to these two sides cannot cross them, and dividing by d would give infinity
    // or NaN. It is either between them all the way or misses the box.
    if (std::fabs(d) < 1e-12f) {
      if (o < lo[a] || o > hi[a]) return 0;
      continue;
    }
    // With x bounds of -11 to 11, an origin at x = -20 and a direction of +x, t0 is 9 and t1 is
    // 31, so an infinite ray is cut to 31. A negative direction meets the far side first, hence
    // the swap.
    float t0 = (lo[a] - o) / d, t1 = (hi[a] - o) / d;
    if (t0 > t1) std::swap(t0, t1);
    tNear = std::max(tNear, t0);
    tFar = std::min(tFar, t1);
    // tNear starts at 0, so bounds that lie wholly behind the origin give a negative tFar and end
    // here as well.
    if (tNear > tFar) return 0;
  }
  return tFar;
}

// Turns a Bullet hit into the result callers see. It does not check the slot, so callers must have
// a valid one.
void PhysicsImpl::FillHit(int slot, const btVector3& point, const btVector3& normal, float distance,
                          RaycastHit& hit) const {
  const ColliderRec& rec = colliders[slot];
  hit.point = FromBt(point);
  hit.normal = FromBt(normal).Normalized();
  hit.distance = distance;
  hit.collider = rec.collider;
  hit.rigidbody = rec.body >= 0 ? bodies[rec.body].rb : nullptr;
  // A collider that is part of a body reports the body's transform, which may be on another game
  // object than the collider.
  hit.transform = hit.rigidbody ? hit.rigidbody->transform() : rec.collider->transform();
}

namespace {
bool UsableRay(const Vector3& origin, const Vector3& direction, float maxDistance) {
  // A direction shorter than about 0.000001 is refused, since it cannot be normalized to anything
  // useful. An infinite maxDistance is allowed, because ClipToWorld makes it finite.
  return IsFinite(origin) && IsFinite(direction) && direction.SqrMagnitude() > 1e-12f && maxDistance > 0 &&
         !std::isnan(maxDistance);
}
}  // namespace

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                      int layerMask, QueryTriggerInteraction q) {
  if (!UsableRay(origin, direction, maxDistance)) return false;
  PhysicsImpl& m = *impl_;
  // Transforms changed since the last push must reach Bullet before the query, or it would see the
  // old positions. This must also come before ClipToWorld, which reads the world's bounds.
  if (m.anyDirty) m.PushTransforms();
  btVector3 from = ToBt(origin), dir = ToBt(direction.Normalized());
  float length = m.ClipToWorld(from, dir, maxDistance);
  if (length <= 0) return false;
  btVector3 to = from + dir * length;
  ClosestRay cb(m, from, to, layerMask, m.HitTriggers(static_cast<int>(q)));
  m.dynamics->rayTest(from, to, cb);
  if (!cb.hasHit() || cb.slot < 0) return false;
  // The fraction is relative to the clipped ray, so it is multiplied by length and not by
  // maxDistance: 0.25 of a ray of 40 is a distance of 10. On a miss, hit is left as the caller
  // passed it.
  m.FillHit(cb.slot, cb.m_hitPointWorld, cb.m_hitNormalWorld, cb.m_closestHitFraction * length, hit);
  return true;
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                      QueryTriggerInteraction q) {
  RaycastHit hit;
  return Raycast(origin, direction, hit, maxDistance, layerMask, q);
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask, QueryTriggerInteraction q) {
  return Raycast(ray.origin, ray.direction, hit, maxDistance, layerMask, q);
}

bool Physics::Raycast(const Ray& ray, float maxDistance, int layerMask, QueryTriggerInteraction q) {
  RaycastHit hit;
  return Raycast(ray.origin, ray.direction, hit, maxDistance, layerMask, q);
}

std::vector<RaycastHit> Physics::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                            int layerMask, QueryTriggerInteraction q) {
  std::vector<RaycastHit> out;
  if (!UsableRay(origin, direction, maxDistance)) return out;
  PhysicsImpl& m = *impl_;
  if (m.anyDirty) m.PushTransforms();
  btVector3 from = ToBt(origin), dir = ToBt(direction.Normalized());
  float length = m.ClipToWorld(from, dir, maxDistance);
  if (length <= 0) return out;
  btVector3 to = from + dir * length;
  AllRays cb(m, layerMask, m.HitTriggers(static_cast<int>(q)));
  m.dynamics->rayTest(from, to, cb);
  auto& hits = cb.hits;
  // One hit per collider (its nearest), nearest first, ties by joining order.
  std::sort(hits.begin(), hits.end(), [&m](const AllRays::Hit& a, const AllRays::Hit& b) {
    // Sorting by id puts all hits of one collider side by side, nearest first. The unique call
    // below keeps the first of each run, so it depends on this order.
    if (a.slot != b.slot) return m.colliders[a.slot].id < m.colliders[b.slot].id;
    return a.fraction < b.fraction;
  });
  hits.erase(std::unique(hits.begin(), hits.end(),
                         [](const AllRays::Hit& a, const AllRays::Hit& b) { return a.slot == b.slot; }),
             hits.end());
  // The stable sort keeps the id order among equal fractions. Hits (id 7, 0.5), (id 3, 0.5), (id
  // 7, 0.2) become (3, 0.5), (7, 0.2) after the first two steps and (7, 0.2), (3, 0.5) here.
  std::stable_sort(hits.begin(), hits.end(),
                   [](const AllRays::Hit& a, const AllRays::Hit& b) { return a.fraction < b.fraction; });
  for (const auto& h : hits) {
    RaycastHit hit;
    m.FillHit(h.slot, from.lerp(to, h.fraction), h.normal, h.fraction * length, hit);
    out.push_back(hit);
  }
  return out;
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, int layerMask,
                                            QueryTriggerInteraction q) {
  return RaycastAll(ray.origin, ray.direction, maxDistance, layerMask, q);
}

bool Physics::Linecast(const Vector3& start, const Vector3& end, RaycastHit& hit, int layerMask,
                       QueryTriggerInteraction q) {
  // The difference gives both the direction and the length, and Raycast normalizes it. When start
  // equals end the direction is zero, so the result is false.
  Vector3 d = end - start;
  return Raycast(start, d, hit, d.Magnitude(), layerMask, q);
}

bool Physics::Linecast(const Vector3& start, const Vector3& end, int layerMask, QueryTriggerInteraction q) {
  RaycastHit hit;
  return Linecast(start, end, hit, layerMask, q);
}

bool Physics::SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                         float maxDistance, int layerMask, QueryTriggerInteraction q) {
  if (!UsableRay(origin, direction, maxDistance) || std::isnan(radius)) return false;
  // Without a radius there is nothing to sweep, so the cast becomes a plain ray. That ray can hit
  // a collider by other rules than the sweep, such as skipping the back of mesh triangles.
  if (radius <= 0) return Raycast(origin, direction, hit, maxDistance, layerMask, q);
  PhysicsImpl& m = *impl_;
  if (m.anyDirty) m.PushTransforms();
  btVector3 from = ToBt(origin), dir = ToBt(direction.Normalized());
  float length = m.ClipToWorld(from, dir, maxDistance);
  if (length <= 0) return false;
  // ClipToWorld measures the path of the centre, but the sphere can still touch something while
  // its centre is up to one radius past the bounds. A clipped length of 11 with radius 2 becomes
  // 13, or 12 if maxDistance is 12.
  length = std::min(maxDistance, length + radius);
  btVector3 to = from + dir * length;
  // The query sphere is shared with OverlapSphere and keeps its last radius, so it must be set
  // before each use.
  m.querySphere->setUnscaledRadius(radius);
  btTransform a(btQuaternion::getIdentity(), from), b(btQuaternion::getIdentity(), to);
  ClosestSweep cb(m, from, to, layerMask, m.HitTriggers(static_cast<int>(q)));
  m.dynamics->convexSweepTest(m.querySphere.get(), a, b, cb);
  if (!cb.hasHit() || cb.slot < 0) return false;
  // The point is where the surfaces touch, but the distance is how far the sphere's centre
  // travelled, so the two do not match as they do for a ray.
  m.FillHit(cb.slot, cb.m_hitPointWorld, cb.m_hitNormalWorld, cb.m_closestHitFraction * length, hit);
  return true;
}

bool Physics::SphereCast(const Ray& ray, float radius, RaycastHit& hit, float maxDistance, int layerMask,
                         QueryTriggerInteraction q) {
  return SphereCast(ray.origin, radius, ray.direction, hit, maxDistance, layerMask, q);
}

std::vector<Collider*> Physics::OverlapSphere(const Vector3& position, float radius, int layerMask,
                                              QueryTriggerInteraction q) {
  std::vector<Collider*> out;
  // Written as a negated comparison so that a NaN radius is refused together with negative ones.
  if (!IsFinite(position) || !(radius >= 0)) return out;
  PhysicsImpl& m = *impl_;
  if (m.anyDirty) m.PushTransforms();
  // A radius of 0 is allowed and acts almost as a point. The same lower limit is passed to
  // SphereOverlaps below, so that its distance tests and Bullet's contact test agree on the size.
  m.querySphere->setUnscaledRadius(std::max(radius, 1e-4f));
  m.queryObject->setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(position)));
  std::vector<int> slots;
  Overlaps cb(m, m.queryObject.get(), layerMask, m.HitTriggers(static_cast<int>(q)), slots);
  SphereOverlaps each(m, cb, ToBt(position), std::max(radius, 1e-4f));
  btVector3 lo, hi;
  m.querySphere->getAabb(m.queryObject->getWorldTransform(), lo, hi);
  m.broadphase->aabbTest(lo, hi, each);
  // Sorting by id gives a fixed order that does not depend on the broadphase, and brings
  // duplicates together for the unique call.
  std::sort(slots.begin(), slots.end(), [&m](int a, int b) { return m.colliders[a].id < m.colliders[b].id; });
  slots.erase(std::unique(slots.begin(), slots.end()), slots.end());
  for (int s : slots) out.push_back(m.colliders[s].collider);
  return out;
}

bool Physics::CheckSphere(const Vector3& position, float radius, int layerMask, QueryTriggerInteraction q) {
  return !OverlapSphere(position, radius, layerMask, q).empty();
}

// --- layers and ignored pairs -------------------------------------------------------

namespace {
// Finds the Bullet object that stands for a collider: its own if it has one, otherwise the body it
// is part of. In the second case the object is shared with the body's other colliders.
btCollisionObject* ObjectOf(PhysicsImpl& m, int slot) {
  if (slot < 0) return nullptr;
  ColliderRec& rec = m.colliders[slot];
  if (rec.object) return rec.object.get();
  if (rec.body >= 0) return m.bodies[rec.body].body.get();
  return nullptr;
}
}  // namespace

void Physics::IgnoreCollision(Collider* a, Collider* b, bool ignore) {
  PhysicsImpl& m = *impl_;
  if (!a || !b) {
    world_.log().Warning("Physics.IgnoreCollision: a collider is null");
    return;
  }
  // Like the pair itself, the setting lasts while both colliders stay enabled.
  if (a->slot_ < 0 || b->slot_ < 0 || a == b) return;
  int64_t ia = m.colliders[a->slot_].id, ib = m.colliders[b->slot_].id;
  // The smaller id goes in the upper half, so both orders of the same pair give one key: ids 3 and
  // 7 give 3 * 2^32 + 7 either way. Each id gets 32 bits.
  uint64_t key = ia < ib ? (uint64_t(ia) << 32 | uint32_t(ib)) : (uint64_t(ib) << 32 | uint32_t(ia));
  if (ignore)
    m.ignoredPairs.insert(key);
  else
    m.ignoredPairs.erase(key);
  btCollisionObject* oa = ObjectOf(m, a->slot_);
  btCollisionObject* ob = ObjectOf(m, b->slot_);
  // An object without a broadphase handle is not in the broadphase and has no cached pair to
  // change, so the stored key is enough.
  if (!oa || !ob || !oa->getBroadphaseHandle() || !ob->getBroadphaseHandle()) return;
  if (ignore)
    m.dynamics->getPairCache()->removeOverlappingPair(oa->getBroadphaseHandle(), ob->getBroadphaseHandle(),
                                                      m.dispatcher.get());
  else
    m.Refilter(oa);
}

bool Physics::GetIgnoreCollision(Collider* a, Collider* b) const {
  if (!a || !b || a->slot_ < 0 || b->slot_ < 0) return false;
  return impl_->PairIgnored(impl_->colliders[a->slot_].id, impl_->colliders[b->slot_].id);
}

void Physics::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (a < 0 || a >= 32 || b < 0 || b >= 32) {
    world_.log().Error("Physics.IgnoreLayerCollision: layer numbers must be 0 to 31 (got " + std::to_string(a) + ", " +
                       std::to_string(b) + ")");
    return;
  }
  PhysicsImpl& m = *impl_;
  // Asking for the state that already holds must not cost a pass over every object below.
  if (GetIgnoreLayerCollision(a, b) == ignore) return;
  if (ignore) {
    // The table is kept symmetric, so both rows change together: for layers 3 and 5, bit 5 of row
    // 3 and bit 3 of row 5. When a equals b, both lines change the same bit.
    m.layerCollide[a] &= ~(1u << b);
    m.layerCollide[b] &= ~(1u << a);
  } else {
    m.layerCollide[a] |= 1u << b;
    m.layerCollide[b] |= 1u << a;
  }
  // Colliders that are parts of a body have no object of their own, so they are covered by the
  // loop over bodies.
  for (auto& rec : m.colliders)
    if (rec.collider && rec.object) m.Refilter(rec.object.get());
  for (auto& body : m.bodies)
    if (body.rb && body.inWorld) m.Refilter(body.body.get());
}

bool Physics::GetIgnoreLayerCollision(int a, int b) const {
  // A layer out of range counts as not ignored, without the error that IgnoreLayerCollision logs.
  if (a < 0 || a >= 32 || b < 0 || b >= 32) return false;
  return !impl_->LayersCollide(a, b);
}

int Physics::NameToLayer(const std::string& name) const { return world_.project().NameToLayer(name); }
std::string Physics::LayerToName(int layer) const { return world_.project().LayerToName(layer); }

// Reads the components directly and not Bullet's objects, so colliders need no slot to be listed.
// It looks at this game object alone, without its children, and sizes are as set on the collider,
// with no scale applied.
std::vector<SolidShape> Physics::SolidShapesOf(const GameObject& go) {
  std::vector<SolidShape> out;
  for (const auto& c : go.components()) {
    auto* col = dynamic_cast<const Collider*>(c.get());
    if (!col || col->destroyRequested() || !col->enabled() || col->isTrigger()) continue;
    SolidShape s;
    s.center = col->center();
    if (auto* box = dynamic_cast<const BoxCollider*>(col)) {
      s.size = box->size();
    } else if (auto* sphere = dynamic_cast<const SphereCollider*>(col)) {
      float d = 2 * sphere->radius();
      s.size = Vector3(d, d, d);
    } else if (auto* capsule = dynamic_cast<const CapsuleCollider*>(col)) {
      float r = capsule->radius();
      s.size = Vector3(2 * r, 2 * r, 2 * r);
      // The check guards the index into size. Radius 0.5, height 2 and direction 1 give (1, 2, 1);
      // a height of 0.3 would be less than the two caps, so the size stays (1, 1, 1).
      if (capsule->direction() >= 0 && capsule->direction() <= 2)
        s.size[capsule->direction()] = std::max(capsule->height(), 2 * r);
    } else if (auto* mesh = dynamic_cast<const MeshCollider*>(col)) {
      s.type = SolidShape::Type::Mesh;
      s.mesh = mesh->mesh();
    } else {
      continue;
    }
    out.push_back(std::move(s));
  }
  return out;
}
