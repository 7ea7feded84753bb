/*
 * Moves a character by sweeping its convex shape through the Bullet world instead of applying
 * forces. Move first pushes the shape out of anything it overlaps, then sweeps up, across and
 * down, and finally writes the shape's place, the transform, the velocity and the collision flags.
 * The sweeps and the overlap test share the same rules about layers, triggers and ignored pairs.
 * SimpleMove sits on top, turning a speed into a motion and keeping its own fall speed between
 * calls.
 */
#include "platform/physics/character_controller.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_impl.h"

namespace {

// Null without a world or without physics in it; Move treats both like an inactive controller.
PhysicsImpl* ImplOf(World* w) {
  if (!w) return nullptr;
  Physics* p = w->Get<Physics>();
  return p ? &p->impl() : nullptr;
}

// What stops a character's sweep: solid colliders on layers it collides
// with, not itself (nor a body on its own object), not triggers, not pairs
// set to ignore each other, and not a surface it is already leaving.
struct CharacterSweep : btCollisionWorld::ClosestConvexResultCallback {
  const PhysicsImpl& impl;
  const ColliderRec& self;
  btVector3 delta;
  CharacterSweep(const PhysicsImpl& i, const ColliderRec& s, const btVector3& from, const btVector3& to)
      : ClosestConvexResultCallback(from, to), impl(i), self(s), delta(to - from) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    // The user index says what kind of record owns the object, and the second index is its place
    // in that list.
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (o == self.object.get()) return false;
    if (o->getUserIndex() == kOwnerCollider) {
      const ColliderRec& r = impl.colliders[o->getUserIndex2()];
      if (r.trigger || !impl.LayersCollide(self.layer, r.layer)) return false;
      if (!impl.ignoredPairs.empty() && impl.PairIgnored(self.id, r.id)) return false;
      return true;
    }
    if (o->getUserIndex() == kOwnerBody) {
      const BodyRec& b = impl.bodies[o->getUserIndex2()];
      if (b.transform == self.transform || !impl.LayersCollide(self.layer, b.layer)) return false;
      if (!impl.ignoredPairs.empty())
        for (int s : b.solids)
          if (impl.PairIgnored(self.id, impl.colliders[s].id)) return false;
      return true;
    }
    return false;
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                     : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    // Only surfaces facing against the motion count. Moving along +x, a wall with normal (-1, 0,
    // 0) gives -1 and is kept, while the floor with normal (0, 1, 0) gives 0 and is passed over,
    // so it does not block a walk across it. Returning the unchanged fraction lets the sweep go on
    // looking.
    if (n.dot(delta) >= -1e-6f) return m_closestHitFraction;
    return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
  }
};

// Finds the deepest overlap and the shift that undoes it. Distances are negative inside a surface,
// so starting at 0 leaves out contacts that merely touch.
struct CharacterContacts : btCollisionWorld::ContactResultCallback {
  const PhysicsImpl& impl;
  const ColliderRec& self;
  float deepest = 0;
  btVector3 push{0, 0, 0};
  CharacterContacts(const PhysicsImpl& i, const ColliderRec& s) : impl(i), self(s) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    // The character itself needs no test here, since contactTest skips the object it was given.
    if (o->getUserIndex() == kOwnerCollider) {
      const ColliderRec& r = impl.colliders[o->getUserIndex2()];
      return !r.trigger && impl.LayersCollide(self.layer, r.layer) &&
             (impl.ignoredPairs.empty() || !impl.PairIgnored(self.id, r.id));
    }
    if (o->getUserIndex() != kOwnerBody) return false;
    const BodyRec& b = impl.bodies[o->getUserIndex2()];
    if (b.transform == self.transform || !impl.LayersCollide(self.layer, b.layer)) return false;
    if (!impl.ignoredPairs.empty())
      for (int s : b.solids)
        if (impl.PairIgnored(self.id, impl.colliders[s].id)) return false;
    return true;
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                           const btCollisionObjectWrapper*, int, int) override {
    float d = cp.getDistance();
    if (d < deepest) {
      deepest = d;
      // Bullet's normal points from the second object towards the first, so it is turned round
      // when the character is the second. A distance of -0.2 with an upward normal and the
      // character first gives a push of 0.2 up.
      float sign = w0->getCollisionObject() == self.object.get() ? 1.0f : -1.0f;
      push = cp.m_normalWorldOnB * sign * -d;
    }
    return 0;
  }
};

}  // namespace

void PhysicsImpl::PlaceCharacter(ColliderRec& rec, const Vector3& center) {
  // The shape stays upright whatever the rotation of its object.
  btTransform t(btQuaternion::getIdentity(), ToBt(center));
  rec.object->setWorldTransform(t);
  rec.object->setInterpolationWorldTransform(t);
  // Renews the bounds so that other queries find the character at its new place; there are none to
  // renew while it is outside the broadphase.
  if (rec.object->getBroadphaseHandle()) dynamics->updateSingleAabb(rec.object.get());
}

// Asks how far the shape could go and moves nothing. Distance is the hit fraction times the
// length, so a hit at 0.25 of a 2 unit sweep is 0.5 away.
PhysicsImpl::SweepHit PhysicsImpl::SweepCharacter(ColliderRec& rec, const Vector3& from, const Vector3& delta) {
  SweepHit out;
  if (delta.SqrMagnitude() < 1e-14f) return out;
  btVector3 a = ToBt(from), b = ToBt(from + delta);
  CharacterSweep cb(*this, rec, a, b);
  auto* shape = static_cast<btConvexShape*>(rec.shape.get());
  dynamics->convexSweepTest(shape, btTransform(btQuaternion::getIdentity(), a),
                            btTransform(btQuaternion::getIdentity(), b), cb);
  if (!cb.hasHit()) return out;
  out.hit = true;
  out.distance = cb.m_closestHitFraction * delta.Magnitude();
  out.normal = FromBt(cb.m_hitNormalWorld).Normalized();
  out.point = FromBt(cb.m_hitPointWorld);
  return out;
}

Vector3 PhysicsImpl::RecoverCharacter(ColliderRec& rec, Vector3 pos) {
  // Each pass undoes only the deepest overlap, as leaving one surface can press into another. It
  // stops early once 0.0001 or less is left, and after four passes takes what it has.
  for (int i = 0; i < 4; ++i) {
    PlaceCharacter(rec, pos);
    CharacterContacts cb(*this, rec);
    dynamics->contactTest(rec.object.get(), cb);
    if (cb.deepest > -1e-4f) break;
    pos += FromBt(cb.push);
  }
  return pos;
}

void CharacterController::SetRadius(float value) {
  radius_ = value;
  ShapeChanged();
}

void CharacterController::SetHeight(float value) {
  height_ = value;
  ShapeChanged();
}

CollisionFlags CharacterController::Move(const Vector3& motion) {
  PhysicsImpl* p = ImplOf(world_);
  if (!p || slot_ < 0 || !p->colliders[slot_].object) {
    if (!warnedInactive_ && world_) {
      world_->log().Warning("CharacterController.Move called on inactive controller (" + Path() + ")");
      warnedInactive_ = true;
    }
    return CollisionFlags::None;
  }
  // One such value would spread through the sweeps into the transform, so it is turned away before
  // anything changes.
  if (!IsFinite(motion)) {
    world_->log().Error("CharacterController on " + Path() + ": Move got a motion that is not a number; ignored");
    return collisionFlags_;
  }
  const float dt = world_->time().deltaTime;
  // Too small to act on: the flags of the last real move still stand.
  if (motion.Magnitude() < minMoveDistance) {
    velocity_ = Vector3::zero;
    return collisionFlags_;
  }
  ColliderRec& rec = p->colliders[slot_];
  Transform* t = transform();
  // From the transform's position to the middle of the shape. The sweeps work with the middle, so
  // the offset is taken off again before the transform is written.
  const Vector3 offset = t->rotation() * Vector3::Scale(t->lossyScale(), center());
  const Vector3 start = t->position() + offset;
  Vector3 pos = p->RecoverCharacter(rec, start);
  const float skin = std::max(0.0f, skinWidth);
  // A surface can be stood on when its normal's y is at least this: a limit of 45 degrees gives
  // about 0.707.
  const float cosSlope = std::cos(std::clamp(slopeLimit, 0.0f, 90.0f) * Mathf::Deg2Rad);
  const Vector3 horizontal(motion.x, 0, motion.z);
  const bool walking = horizontal.SqrMagnitude() > 1e-12f;
  // Step room is taken only when there is sideways motion, so a character standing still is not
  // lifted.
  const float climb = walking ? std::max(0.0f, stepOffset) : 0.0f;
  CollisionFlags flags = CollisionFlags::None;

  // Up: the upward part of the motion plus room to step over a low obstacle.
  const float up = std::max(0.0f, motion.y);
  float raised = 0;
  if (up + climb > 0) {
    float rise = up + climb;
    auto hit = p->SweepCharacter(rec, pos, Vector3(0, rise + skin, 0));
    if (hit.hit) {
      rise = std::clamp(hit.distance - skin, 0.0f, rise);
      // A ceiling that only cuts into the step room is not reported; it has to shorten the upward
      // motion asked for.
      if (rise < up) flags = flags | CollisionFlags::Above;
    }
    pos.y += rise;
    // The part of the rise that was for stepping, given back on the way down. With a stepOffset of
    // 0.3, no upward motion and nothing overhead, all 0.3 is returned.
    raised = std::max(0.0f, rise - up);
  }

  // Across: slide along what is in the way; steep faces are walls.
  Vector3 remaining = horizontal;
  for (int i = 0; i < 4 && remaining.SqrMagnitude() > 1e-12f; ++i) {
    const float len = remaining.Magnitude();
    const Vector3 dir = remaining / len;
    auto hit = p->SweepCharacter(rec, pos, dir * (len + skin));
    if (!hit.hit) {
      pos += remaining;
      break;
    }
    // Stops a skin short of the surface, so the next sweep does not start in contact.
    const float travel = std::clamp(hit.distance - skin, 0.0f, len);
    pos += dir * travel;
    Vector3 n = hit.normal;
    if (n.y < cosSlope) {
      flags = flags | CollisionFlags::Sides;
      // Flattened so that sliding along a steep face cannot carry the character up it. A face
      // pointing straight down leaves no sideways direction, and the slide ends.
      n = Vector3(n.x, 0, n.z).Normalized();
      if (n.SqrMagnitude() == 0) break;
    }
    const Vector3 left = dir * (len - travel);
    // Takes away the part going into the surface. With (0.6, 0, 0) left and a normal of (-0.6, 0,
    // -0.8), (0.384, 0, -0.288) remains. On a walkable slope the normal keeps its y, so the slide
    // climbs.
    remaining = left - n * Vector3::Dot(left, n);
    // In a corner the slide can turn against the motion asked for; stopping there avoids moving
    // backwards.
    if (Vector3::Dot(remaining, horizontal) <= 0) break;
  }

  // Down: the downward motion plus the step height taken on the way up; the
  // probe reaches a little further so a character resting on the ground
  // (a skin above it) finds it.
  const float down = std::max(0.0f, -motion.y) + raised;
  // With no downward motion and no step to give back, the ground is not probed and Below stays
  // unset.
  if (down > 0) {
    auto hit = p->SweepCharacter(rec, pos, Vector3(0, -(down + 2 * skin), 0));
    if (!hit.hit) {
      pos.y -= down;
    } else {
      // A character already resting a skin above the ground gets a travel of 0 here and still
      // counts as standing.
      const float travel = std::clamp(hit.distance - skin, 0.0f, down);
      pos.y -= travel;
      if (hit.normal.y >= cosSlope) {
        flags = flags | CollisionFlags::Below;
      } else {
        // Too steep to stand on: what is left of the fall slides down the face.
        flags = flags | CollisionFlags::Sides;
        Vector3 left(0, -(down - travel), 0);
        // A remaining fall of 1 on a face with normal (0.8, 0.6, 0) becomes (0.48, -0.64, 0),
        // outwards and down.
        Vector3 slide = left - hit.normal * Vector3::Dot(left, hit.normal);
        auto slideHit = p->SweepCharacter(rec, pos, slide);
        pos += slideHit.hit ? slide.Normalized() * std::max(0.0f, slideHit.distance - skin) : slide;
      }
    }
  }

  p->PlaceCharacter(rec, pos);
  t->SetPosition(pos - offset);
  // Read after the write, so the record matches the position just set.
  rec.stamp = t->changeStamp();
  rec.lastGoodPosition = pos - offset;
  // Measured from where the character really went, including the push out of overlaps, not from
  // the motion asked for.
  velocity_ = dt > 0 ? (pos - start) / dt : Vector3::zero;
  collisionFlags_ = flags;
  return flags;
}

// Takes units per second and ignores speed.y; height comes from gravity alone, gathered in
// fallSpeed_ from call to call.
bool CharacterController::SimpleMove(const Vector3& speed) {
  if (!IsFinite(speed)) {
    if (world_) world_->log().Error("CharacterController on " + Path() + ": SimpleMove speed is not a number; ignored");
    return isGrounded();
  }
  const float dt = world_ ? world_->time().deltaTime : 0.0f;
  Physics* physics = world_ ? world_->Get<Physics>() : nullptr;
  const float g = physics ? physics->gravity.y : -9.81f;
  if (isGrounded() && fallSpeed_ < 0) fallSpeed_ = 0;
  // Gravity is added on the ground too, so Move always gets some downward motion to find the floor
  // with. At 0.02 seconds and -9.81 that is a speed of -0.1962 and a motion of about -0.004.
  fallSpeed_ += g * dt;
  Move(Vector3(speed.x * dt, fallSpeed_ * dt, speed.z * dt));
  if (isGrounded()) fallSpeed_ = 0;
  return isGrounded();
}
