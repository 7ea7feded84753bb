/*
 * Runs the game's rigid bodies, colliders and contact callbacks on Bullet, keeping Bullet and the
 * scene's transforms in agreement. Colliders and bodies live in slot tables, and Bullet's objects
 * carry those slots as user indices so a contact leads back to its record. A fixed step pushes
 * changed transforms and forces in, steps Bullet once, writes the resulting poses back, collects
 * touching pairs sorted by key, and compares them with the last step's pairs to report enter, stay
 * and exit. Sleeping pairs are carried over instead of being read again, which relies on step
 * counters and structureVersion noticing whatever changed in between.
 */
#include "platform/physics/physics.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <typeinfo>

#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/collider.h"
#include "platform/physics/joints.h"
#include "platform/physics/physics_impl.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/project_settings.h"

// A hit without a collider gives null here, so callers can ask for the object before checking the
// collider.
GameObject* RaycastHit::gameObject() const { return collider ? collider->gameObject() : nullptr; }

namespace {

// Contact points closer than this count as touching (Bullet keeps points a
// little apart before it drops them).
constexpr float kTouchDistance = 0.005f;

// Decides which Bullet objects may meet at all: never two static ones, never
// two parts of one body, never layers the matrix keeps apart or pairs game
// code asked to ignore.
struct PairFilter : btOverlapFilterCallback {
  PhysicsImpl* impl;
  explicit PairFilter(PhysicsImpl* i) : impl(i) {}

  struct Side {
    bool mobile = false, character = false, trigger = false;
    int body = -1, layer = 0, slot = -1;
  };
  // User index 1 says which table user index 2 points into. A solid collider on a body has no
  // Bullet object of its own and is described by its body; a collider seen here with a body is
  // therefore one of its triggers, which counts as mobile because the body carries it. An object
  // with neither tag keeps the defaults and counts as immobile.
  Side Describe(const btCollisionObject* o) const {
    Side s;
    if (o->getUserIndex() == kOwnerCollider) {
      const ColliderRec& r = impl->colliders[o->getUserIndex2()];
      s.slot = o->getUserIndex2();
      s.body = r.body;
      s.character = r.character != nullptr;
      s.trigger = r.trigger;
      s.mobile = r.body >= 0 || s.character;
      s.layer = r.layer;
    } else if (o->getUserIndex() == kOwnerBody) {
      s.body = o->getUserIndex2();
      s.mobile = true;
      s.layer = impl->bodies[s.body].layer;
    }
    return s;
  }
  bool Ignored(const btCollisionObject* a, const btCollisionObject* b) const {
    auto ids = [this](const btCollisionObject* o, uint32_t* out, int cap) {
      int n = 0;
      if (o->getUserIndex() == kOwnerCollider) {
        out[n++] = impl->colliders[o->getUserIndex2()].id;
      } else if (o->getUserIndex() == kOwnerBody) {
        for (int s : impl->bodies[o->getUserIndex2()].solids)
          if (n < cap) out[n++] = impl->colliders[s].id;
      }
      return n;
    };
    uint32_t ia[16], ib[16];
    int na = ids(a, ia, 16), nb = ids(b, ib, 16);
    for (int i = 0; i < na; ++i)
      for (int j = 0; j < nb; ++j)
        if (impl->PairIgnored(ia[i], ib[j])) return true;
    return false;
  }
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
    auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
    Side a = Describe(o0), b = Describe(o1);
    if (!a.mobile && !b.mobile) return false;
    // This is what stops a body from setting off its own triggers: both sides carry the same body
    // index.
    if (a.body >= 0 && a.body == b.body) return false;
    // A character only needs triggers and bodies; static walls are swept, not simulated.
    if ((a.character && !b.mobile && !b.trigger) || (b.character && !a.mobile && !a.trigger)) return false;
    if (!impl->LayersCollide(a.layer, b.layer)) return false;
    // The empty test comes first so that collecting collider ids for a pair costs nothing while no
    // pair is ignored.
    if (!impl->ignoredPairs.empty() && Ignored(o0, o1)) return false;
    return true;
  }
};

// Bullet meets a static collider and a sleeping body again every step, as
// the static one never sleeps. Once the two have met where both are now,
// meeting again gives exactly the contacts they already have, so the pair is
// left alone until either of them moves.
class Dispatcher : public btCollisionDispatcher {
 public:
  Dispatcher(btCollisionConfiguration* config, PhysicsImpl* impl) : btCollisionDispatcher(config), impl_(impl) {}
  // SettledPair expects the static collider first and Bullet gives the two in either order, so it
  // is asked both ways round. The flag is up only while Step runs Bullet, and only if the contacts
  // of the last step can still be reused.
  bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
    if (!btCollisionDispatcher::needsCollision(a, b)) return false;
    return !impl_->skipSettledPairs || !(impl_->SettledPair(a, b) || impl_->SettledPair(b, a));
  }

 private:
  PhysicsImpl* impl_;
};

}  // namespace

// --- set-up -------------------------------------------------------------------

namespace {
// Bullet finds a leaving body in its list of moving bodies by a linear search,
// so taking a level's bodies out one by one costs the square of their number.
// Here each body keeps its place in that list (user index 3); the list ends up
// in exactly the order Bullet would leave it in.
class DynamicsWorld : public btDiscreteDynamicsWorld {
 public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
  void addRigidBody(btRigidBody* body) override {
    btDiscreteDynamicsWorld::addRigidBody(body);
    NoteAdded(body);
  }
  void addRigidBody(btRigidBody* body, int group, int mask) override {
    btDiscreteDynamicsWorld::addRigidBody(body, group, mask);
    NoteAdded(body);
  }
  // Does what Bullet's remove does, swapping the leaving body with the last and dropping the end,
  // but without the search. Taking B out of [A, B, C, D] gives [A, D, C], and D's noted place
  // changes from 3 to 1.
  void removeRigidBody(btRigidBody* body) override {
    auto& moving = m_nonStaticRigidBodies;
    int at = body->getUserIndex3();
    // The noted place is trusted only if the list really holds this body there. A static body has
    // no place in the list, so it takes Bullet's own route.
    if (at < 0 || at >= moving.size() || moving[at] != body) {
      btDiscreteDynamicsWorld::removeRigidBody(body);
      return;
    }
    moving.swap(at, moving.size() - 1);
    moving.pop_back();
    // When the leaving body was the last one, at now equals the size and no other body has changed
    // place.
    if (at < moving.size()) moving[at]->setUserIndex3(at);
    body->setUserIndex3(-1);
    // Calls the collision world directly, because the dynamics world's removeCollisionObject would
    // hand a rigid body back to removeRigidBody.
    btCollisionWorld::removeCollisionObject(body);
  }

 private:
  // Bullet appends a body to the moving list only when it is not static, so the body has a place
  // to note only if it is now the last entry.
  void NoteAdded(btRigidBody* body) {
    auto& moving = m_nonStaticRigidBodies;
    if (moving.size() > 0 && moving[moving.size() - 1] == body) body->setUserIndex3(moving.size() - 1);
  }
};
}  // namespace

PhysicsImpl::PhysicsImpl(World& w, Physics& o) : world(w), owner(o) {
  config = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher = std::make_unique<Dispatcher>(config.get(), this);
  broadphase = std::make_unique<btDbvtBroadphase>();
  solver = std::make_unique<btSequentialImpulseConstraintSolver>();
  dynamics = std::make_unique<DynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(), config.get());
  dynamics->setGravity(ToBt(appliedGravity));
  filter = std::make_unique<PairFilter>(this);
  // The filter goes in before any object joins, since Bullet consults it when two bounding boxes
  // begin to overlap and not again for a pair it already holds.
  dynamics->getPairCache()->setOverlapFilterCallback(filter.get());
  querySphere = std::make_unique<btSphereShape>(0.5f);
  queryObject = std::make_unique<btCollisionObject>();
  queryObject->setCollisionShape(querySphere.get());
  ProjectSettings& project = world.project();
  // Turns the project's layer matrix into one bit mask per layer, with bit b of layerCollide[a]
  // set when a meets b. A layer that meets only layers 0 and 3 gets 1 + 8 = 9.
  for (int a = 0; a < 32; ++a) {
    layerCollide[a] = 0;
    for (int b = 0; b < 32; ++b)
      if (project.LayersCollide(a, b)) layerCollide[a] |= 1u << b;
  }
}

// Joints go first because a Bullet constraint points at its bodies. Bodies and colliders then
// leave the world while it still exists; a broadphase handle is what shows that a collider's
// object is in it.
PhysicsImpl::~PhysicsImpl() {
  for (auto& j : joints) DropJoint(j);
  for (auto& b : bodies)
    if (b.body && b.inWorld) dynamics->removeRigidBody(b.body.get());
  for (auto& c : colliders)
    if (c.object && c.object->getBroadphaseHandle()) dynamics->removeCollisionObject(c.object.get());
}

Physics::Physics(World& world) : WorldSystem(world), impl_(std::make_unique<PhysicsImpl>(world, *this)) {}
Physics::~Physics() = default;

// --- poses ----------------------------------------------------------------------

namespace {
btTransform MakeTransform(const Vector3& p, const Quaternion& q) { return btTransform(ToBt(q), ToBt(p)); }
}  // namespace

// Reads a transform's pose and records it as the last good one. If a number in it is not finite,
// the recorded pose is returned and also written back into the transform, so the bad value does
// not linger in the scene. The error is logged once per registration, as logged is cleared only
// when a collider or body is added.
bool PhysicsImpl::CheckPose(Transform* t, Vector3& pos, Quaternion& rot, Vector3& lastPos, Quaternion& lastRot,
                            bool& logged) {
  pos = t->position();
  rot = t->rotation();
  if (IsFinite(pos) && IsFinite(rot)) {
    lastPos = pos;
    lastRot = rot;
    return true;
  }
  if (!logged) {
    world.log().Error("Physics: " + t->gameObject()->Path() +
                      " has a position or rotation that is not a number; keeping its last valid pose");
    logged = true;
  }
  pos = lastPos;
  rot = lastRot;
  t->SetPositionAndRotation(pos, rot);
  return false;
}

// Works from the last good pose and not the live transform, so CheckPose must have run first. The
// centre is scaled, then turned, then added: a centre of (0, 1, 0) on an unrotated object of scale
// 2 lands 2 units up. For a character the object's rotation still turns this offset, although the
// capsule itself stays upright.
btTransform PhysicsImpl::ColliderWorldTransform(const ColliderRec& rec) const {
  Transform* t = rec.transform;
  Vector3 p = rec.lastGoodPosition;
  Quaternion q = rec.lastGoodRotation;
  Vector3 center = rec.collider->center();
  if (center.SqrMagnitude() > 0) p = p + q * Vector3::Scale(t->lossyScale(), center);
  // A character's capsule stays upright whatever its object's rotation.
  if (rec.character) q = Quaternion::identity;
  return MakeTransform(p, q);
}

btTransform PhysicsImpl::BodyWorldTransform(const BodyRec& b) const {
  return MakeTransform(b.lastGoodPosition, b.lastGoodRotation);
}

// Moves a collider that has its own Bullet object. The step number noted here is what the
// settled-pair tests compare, so a static collider must be moved through this method or sleeping
// bodies would keep contacts with its old place.
void PhysicsImpl::PlaceOwnObject(ColliderRec& rec) {
  Vector3 p;
  Quaternion q;
  CheckPose(rec.transform, p, q, rec.lastGoodPosition, rec.lastGoodRotation, rec.badPoseLogged);
  btTransform t = ColliderWorldTransform(rec);
  rec.object->setWorldTransform(t);
  rec.object->setInterpolationWorldTransform(t);
  rec.placedAt = stepsDone;
  if (rec.object->isStaticObject()) lastStaticPlacement = stepsDone;
  // During Attach the object is not in the world yet and has no box to refresh; adding it
  // afterwards computes one.
  if (rec.object->getBroadphaseHandle()) dynamics->updateSingleAabb(rec.object.get());
}

// --- colliders -------------------------------------------------------------------

int PhysicsImpl::FindBodyFor(Collider* c, const Rigidbody* excluding) const {
  // Climbs from the collider's own object towards the root, and the first object with a registered
  // body wins. Bodies that are excluded or have no slot are passed over, so the search goes on to
  // the parents. The result is a body slot, or -1 for a collider that no body carries.
  for (Transform* t = c->transform(); t; t = t->parent()) {
    const GameObject* go = t->gameObject();
    auto [first, last] = bodiesByOwner.equal_range(go);
    if (first == last) continue;
    // With a single body on the object the map entry settles it, which saves walking the component
    // list.
    if (std::next(first) == last) {
      const Rigidbody* rb = bodies[first->second].rb;
      if (rb && rb != excluding && rb->slot_ >= 0) return rb->slot_;
      continue;
    }
    // Several bodies on one object: the first in component order carries the colliders.
    for (const auto& comp : go->components()) {
      auto* rb = dynamic_cast<Rigidbody*>(comp.get());
      if (rb && rb != excluding && rb->slot_ >= 0) return rb->slot_;
    }
  }
  return -1;
}

// Slots are reused but ids only rise, so sorting by id gives the order in which colliders joined,
// whatever slots they landed in. Adding a collider that already has a slot does nothing.
void PhysicsImpl::AddCollider(Collider* c) {
  if (c->slot_ >= 0) return;
  int slot;
  if (!freeColliders.empty()) {
    slot = freeColliders.back();
    freeColliders.pop_back();
  } else {
    slot = static_cast<int>(colliders.size());
    colliders.emplace_back();
  }
  ColliderRec& rec = colliders[slot];
  rec.collider = c;
  rec.character = c->kind_ == Collider::Kind::Character ? static_cast<CharacterController*>(c) : nullptr;
  rec.transform = c->transform();
  rec.owner = c->gameObject();
  rec.id = nextColliderId++;
  rec.body = -1;
  rec.dirty = false;
  rec.badPoseLogged = false;
  // A collider whose very first pose is invalid has nothing earlier to fall back on, so it is put
  // at the origin unrotated.
  rec.lastGoodPosition = Vector3::zero;
  rec.lastGoodRotation = Quaternion::identity;
  c->slot_ = slot;
  Attach(slot);
}

// Detach must come before the shape is released, since a body's compound or Bullet object may
// still point at it. Raising the generation lets contact pairs recorded for the old occupant be
// told from those of the next collider in this slot.
void PhysicsImpl::RemoveCollider(Collider* c) {
  int slot = c->slot_;
  if (slot < 0) return;
  Detach(slot);
  ColliderRec& rec = colliders[slot];
  rec.collider = nullptr;
  rec.character = nullptr;
  rec.transform = nullptr;
  rec.owner = nullptr;
  rec.shape.reset();
  rec.meshArrays.reset();
  ++rec.gen;
  c->slot_ = -1;
  freeColliders.push_back(slot);
}

// The rebuild waits for the next PushTransforms, so several setters called in a row cost one
// rebuild. An unregistered collider needs no mark, because Attach reads its current values when it
// joins.
void PhysicsImpl::MarkDirty(Collider* c) {
  if (c->slot_ < 0) return;
  colliders[c->slot_].dirty = true;
  anyDirty = true;
}

// Gives a registered collider its place in the simulation. A solid one carried by a body only
// lends its shape to that body; static colliders, triggers and characters get a Bullet object of
// their own. The transform's stamp, layer and scale are noted so that PushTransforms can tell
// later whether anything changed.
void PhysicsImpl::Attach(int slot) {
  Restructured();
  ColliderRec& rec = colliders[slot];
  Collider* c = rec.collider;
  rec.stamp = rec.transform->changeStamp();
  rec.layer = rec.owner->layer;
  rec.scale = rec.transform->lossyScale();
  // A character is neither a trigger nor part of a body, whatever its settings and its parents
  // say.
  rec.trigger = c->isTrigger_ && !rec.character;
  rec.body = rec.character ? -1 : FindBodyFor(c);
  Vector3 p;
  Quaternion q;
  CheckPose(rec.transform, p, q, rec.lastGoodPosition, rec.lastGoodRotation, rec.badPoseLogged);
  // Without a shape the collider stays registered but has no presence in Bullet until something
  // makes it attach again.
  if (!BuildShape(rec)) return;
  rec.shape->setUserIndex(slot);
  if (rec.body >= 0 && !rec.trigger) {
    BodyRec& b = bodies[rec.body];
    // Solids are kept in order of id, so a body's compound lists its parts in joining order even
    // when slots were reused. With ids 4 and 9 in the list, a collider with id 6 goes between them
    // whatever its slot.
    auto at = std::lower_bound(b.solids.begin(), b.solids.end(), rec.id,
                               [this](int s, uint32_t id) { return colliders[s].id < id; });
    b.solids.insert(at, slot);
    b.shapeDirty = true;
    anyDirty = true;
    return;
  }
  rec.object = std::make_unique<btCollisionObject>();
  rec.object->setCollisionShape(rec.shape.get());
  rec.object->setUserIndex(kOwnerCollider);
  rec.object->setUserIndex2(slot);
  int flags = 0;
  // Characters and triggers on a body are moved by code and not by the solver, hence kinematic,
  // and they must not fall asleep or they would stop reporting what they meet.
  if (rec.character || rec.body >= 0) {
    flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    rec.object->setActivationState(DISABLE_DEACTIVATION);
  } else {
    flags |= btCollisionObject::CF_STATIC_OBJECT;
  }
  // Bullet still finds contacts for a trigger, which the callbacks need, but applies no forces
  // from them.
  if (rec.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  rec.object->setCollisionFlags(flags);
  if (rec.body >= 0) bodies[rec.body].triggers.push_back(slot);
  // Placed before it is added, so its first bounding box is already in the right spot and no pairs
  // form around the origin.
  PlaceOwnObject(rec);
  dynamics->addCollisionObject(rec.object.get());
}

// Takes a collider out of the simulation but keeps its slot and id, so it can be attached again
// after a change without counting as a new collider.
void PhysicsImpl::Detach(int slot) {
  Restructured();
  ColliderRec& rec = colliders[slot];
  if (rec.object) {
    if (rec.object->getBroadphaseHandle()) dynamics->removeCollisionObject(rec.object.get());
    rec.object.reset();
  }
  if (rec.body >= 0) {
    BodyRec& b = bodies[rec.body];
    // rec.trigger is the value from the last Attach, so the right list is searched even if the
    // component's flag has been changed since.
    auto& list = rec.trigger ? b.triggers : b.solids;
    auto it = std::find(list.begin(), list.end(), slot);
    if (it != list.end()) {
      list.erase(it);
      // The body's compound still points at this shape: rebuild before it goes.
      if (!rec.trigger) RebuildBody(rec.body);
    }
  }
  rec.body = -1;
}

// --- bodies ---------------------------------------------------------------------------

void PhysicsImpl::AddBody(Rigidbody* rb) {
  // Registers a body, claims the colliders below it and marks the joints for building. Registering
  // twice does nothing.
  if (rb->slot_ >= 0) return;
  int index;
  if (!freeBodies.empty()) {
    index = freeBodies.back();
    freeBodies.pop_back();
  } else {
    index = static_cast<int>(bodies.size());
    bodies.emplace_back();
  }
  BodyRec& b = bodies[index];
  b.rb = rb;
  b.transform = rb->transform();
  b.owner = rb->gameObject();
  bodiesByOwner.emplace(b.owner, index);
  b.stamp = b.transform->changeStamp();
  b.layer = rb->gameObject()->layer;
  b.badPoseLogged = false;
  b.lastGoodPosition = Vector3::zero;
  b.lastGoodRotation = Quaternion::identity;
  Vector3 p;
  Quaternion q;
  CheckPose(b.transform, p, q, b.lastGoodPosition, b.lastGoodRotation, b.badPoseLogged);
  // Mass 1 and the empty shape are placeholders. ApplyBodySettings sets the real mass when
  // RebuildBody gives the body its shape, before it enters the world.
  btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, &emptyShape, btVector3(1, 1, 1));
  info.m_startWorldTransform = BodyWorldTransform(b);
  b.body.reset(new (bodyBlocks.At(index)) btRigidBody(info));
  b.body->setUserIndex(kOwnerBody);
  b.body->setUserIndex2(index);
  // The component holds the velocity while it has no body. RemoveBody stores it there, so a body
  // that is disabled and enabled again carries on at the same speed.
  b.body->setLinearVelocity(ToBt(rb->velocity_));
  b.body->setAngularVelocity(ToBt(rb->angularVelocity_));
  // bodySteps runs parallel to bodies and has a null body pointer for a free slot, which lets the
  // loops around the step skip it without reading the larger record.
  if (bodySteps.size() < bodies.size()) bodySteps.resize(bodies.size());
  bodySteps[index] = BodyStep();
  bodySteps[index].body = b.body.get();
  Restructured();
  b.shapeDirty = true;
  anyDirty = true;
  // The slot must be set before the colliders are searched below, because FindBodyFor passes over
  // a body that has none.
  rb->slot_ = index;
  QueueBody(index);  // forces added before it had a body
  // Colliders below that now belong to this body move over to it.
  for (Collider* c : rb->GetComponentsInChildren<Collider>()) {
    if (c->slot_ < 0) continue;
    // A collider with a nearer body of its own finds that one and stays with it.
    if (FindBodyFor(c) == index && colliders[c->slot_].body != index) {
      Detach(c->slot_);
      Attach(c->slot_);
    }
  }
  // A body with nothing to collide with yet joins Bullet at the next step,
  // shaped by whatever colliders it has gained by then: taking it out of
  // Bullet again for each collider that arrives costs a walk over every
  // touching pair in the world.
  if (!b.solids.empty()) RebuildBody(index);
  // Any joint might connect to the new body, so they are all marked, and Step builds them once the
  // transforms have been pushed.
  for (auto& j : joints)
    if (j.joint) j.pending = true, jointsPending = true;
}

// Takes a body out in an order that matters: velocities are saved and joints dropped while the
// Bullet body still exists, and the body becomes impossible to find before its colliders look for
// a new one.
void PhysicsImpl::RemoveBody(Rigidbody* rb) {
  int index = rb->slot_;
  if (index < 0) return;
  BodyRec& b = bodies[index];
  rb->velocity_ = FromBt(b.body->getLinearVelocity());
  rb->angularVelocity_ = FromBt(b.body->getAngularVelocity());
  for (auto& j : joints)
    if (j.joint && (j.bodyA == index || j.bodyB == index)) {
      DropJoint(j);
      j.pending = true;
      jointsPending = true;
    }
  RemoveBodyFromWorld(b);
  rb->slot_ = -1;
  for (auto [it, last] = bodiesByOwner.equal_range(b.owner); it != last; ++it)
    if (it->second == index) {
      bodiesByOwner.erase(it);
      break;
    }
  // Its colliders fall to a body further up, or become static.
  std::vector<int> moving = b.solids;
  moving.insert(moving.end(), b.triggers.begin(), b.triggers.end());
  // The colliders are unhooked by hand because Detach would rebuild the departing body's compound
  // once for each solid.
  for (int s : moving) {
    ColliderRec& rec = colliders[s];
    if (rec.object) {
      if (rec.object->getBroadphaseHandle()) dynamics->removeCollisionObject(rec.object.get());
      rec.object.reset();
    }
    rec.body = -1;
  }
  b.solids.clear();
  b.triggers.clear();
  b.compound.reset();
  b.body.reset();
  bodySteps[index] = BodyStep();
  Restructured();
  b.rb = nullptr;
  b.transform = nullptr;
  b.owner = nullptr;
  ++b.gen;
  freeBodies.push_back(index);
  // Runs last, when the slot is cleared and the owner entry erased, so FindBodyFor can only return
  // another body or -1. The list is a copy because the body's own lists were emptied above.
  for (int s : moving)
    if (colliders[s].collider) Attach(s);
}

void PhysicsImpl::RemoveBodyFromWorld(BodyRec& b) {
  if (b.body && b.inWorld) dynamics->removeRigidBody(b.body.get());
  b.inWorld = false;
}

// Gives a body a new shape from its solids and puts it back into the world. It has the empty shape
// without solids, the collider's own shape when one sits exactly at the body's origin, and
// otherwise a compound with a child per solid.
void PhysicsImpl::RebuildBody(int index) {
  BodyRec& b = bodies[index];
  if (!b.body) return;
  Restructured();
  RemoveBodyFromWorld(b);
  b.compound.reset();
  btCollisionShape* shape = &emptyShape;
  Vector3 p;
  Quaternion q;
  // The poses are checked first because the transform helpers below read the last good ones.
  CheckPose(b.transform, p, q, b.lastGoodPosition, b.lastGoodRotation, b.badPoseLogged);
  for (int s : b.solids) {
    ColliderRec& r = colliders[s];
    CheckPose(r.transform, p, q, r.lastGoodPosition, r.lastGoodRotation, r.badPoseLogged);
  }
  btTransform bodyPose = BodyWorldTransform(b);
  // Using the shape directly spares a compound, but works only if the collider shares the body's
  // transform and has no centre offset, as there is then nowhere to store one.
  if (b.solids.size() == 1) {
    ColliderRec& only = colliders[b.solids[0]];
    if (only.transform == b.transform && only.collider->center().SqrMagnitude() == 0) shape = only.shape.get();
  }
  if (shape == &emptyShape && !b.solids.empty()) {
    b.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.solids.size()));
    // Child poses are relative to the body: with the body at (5, 0, 0) and a collider at (5, 1,
    // 0), both unrotated, the child sits at (0, 1, 0).
    btTransform inv = bodyPose.inverse();
    for (int s : b.solids)
      b.compound->addChildShape(inv * ColliderWorldTransform(colliders[s]), colliders[s].shape.get());
    shape = b.compound.get();
  }
  b.body->setCollisionShape(shape);
  b.body->setWorldTransform(bodyPose);
  b.body->setInterpolationWorldTransform(bodyPose);
  // Comes after the shape is set, since inertia is computed from it, and before the body is added,
  // since Bullet then looks at its static flag and gravity flag.
  ApplyBodySettings(b);
  dynamics->addRigidBody(b.body.get());
  b.inWorld = true;
  b.shapeDirty = false;
}

// Copies the component's settings to Bullet. Changing between kinematic and dynamic needs the body
// out of the world, as BodySettingsChanged and RebuildBody arrange.
void PhysicsImpl::ApplyBodySettings(BodyRec& b) {
  Restructured();
  Rigidbody* rb = b.rb;
  btRigidBody* body = b.body.get();
  int flags =
      body->getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
  if (rb->isKinematic_) {
    body->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
    body->setMassProps(0, btVector3(0, 0, 0));
    body->setActivationState(DISABLE_DEACTIVATION);
  } else {
    body->setCollisionFlags(flags);
    btVector3 inertia(0, 0, 0);
    btCollisionShape* shape = body->getCollisionShape();
    if (shape == &emptyShape) {
      // The empty shape has no size to derive inertia from, and Bullet treats zero inertia as
      // unable to turn. A tenth of the mass lets such a body respond to torque: mass 2 gives 0.2
      // about each axis.
      inertia = btVector3(1, 1, 1) * (0.1f * rb->mass_);
    } else {
      shape->calculateLocalInertia(rb->mass_, inertia);
    }
    body->setMassProps(rb->mass_, inertia);
    // A body that was kinematic still has deactivation disabled, and Bullet's plain setter refuses
    // to leave that state, so it is forced; otherwise the body would never sleep.
    if (body->getActivationState() == DISABLE_DEACTIVATION) body->forceActivationState(ACTIVE_TAG);
    body->activate(true);
  }
  body->updateInertiaTensor();
  float dt = world.time().fixedDeltaTime > 0 ? world.time().fixedDeltaTime : 0.02f;
  dampingDt = dt;
  // Drag takes the share drag * dt off the velocity per step, while Bullet multiplies by (1 -
  // damping) to the power dt, so the formula inverts that. With drag 1 and dt 0.02, keep is 0.98,
  // damping is 1 - 0.98^50, about 0.636, and Bullet's factor comes out as 0.98 again. If drag * dt
  // reaches 1, damping is 1 and the body stops.
  auto damping = [dt](float drag) {
    float keep = std::max(0.0f, 1.0f - drag * dt);
    return std::clamp(1.0f - std::pow(keep, 1.0f / dt), 0.0f, 1.0f);
  };
  body->setDamping(damping(rb->drag_), damping(rb->angularDrag_));
  // Bits 2, 4 and 8 lock movement along x, y and z, and bits 16, 32 and 64 lock turning about
  // them. A value of 80 (16 + 64) leaves all movement free and turning only about y.
  int c = static_cast<int>(rb->constraints_);
  body->setLinearFactor(btVector3((c & 2) ? 0 : 1, (c & 4) ? 0 : 1, (c & 8) ? 0 : 1));
  body->setAngularFactor(btVector3((c & 16) ? 0 : 1, (c & 32) ? 0 : 1, (c & 64) ? 0 : 1));
  if (rb->useGravity_ && !rb->isKinematic_) {
    body->setFlags(body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    body->setGravity(ToBt(appliedGravity));
  } else {
    // Without this flag Bullet would give the body the world's gravity again when it is added or
    // when the world's gravity changes.
    body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body->setGravity(btVector3(0, 0, 0));
  }
}

void PhysicsImpl::BodySettingsChanged(Rigidbody* rb) {
  if (rb->slot_ < 0) return;
  BodyRec& b = bodies[rb->slot_];
  bool inWorld = b.inWorld;
  // Bullet sorts a body into its moving list when it is added, so the body leaves first and
  // returns with its new settings. One that had not joined yet stays out.
  RemoveBodyFromWorld(b);
  ApplyBodySettings(b);
  if (inWorld) {
    dynamics->addRigidBody(b.body.get());
    b.inWorld = true;
  }
}

// Recreating the broadphase proxy drops the object's pairs and makes Bullet ask the filter again,
// which it does not do for pairs that already exist.
void PhysicsImpl::Refilter(btCollisionObject* o) {
  Restructured();
  if (o && o->getBroadphaseHandle()) dynamics->refreshBroadphaseProxy(o);
}

// --- the step ----------------------------------------------------------------------------

void Physics::FixedStep(float dt) { impl_->Step(dt); }

// Runs one fixed step: settings, transforms in, joints, Bullet, poses out, contacts, callbacks.
// Callbacks come last so that game code sees the poses the contacts belong to.
void PhysicsImpl::Step(float dt) {
  if (dt <= 0) return;
  // Gravity that is not a finite number is ignored and the last valid value stays in force.
  if (owner.gravity != appliedGravity && IsFinite(owner.gravity)) {
    appliedGravity = owner.gravity;
    dynamics->setGravity(ToBt(appliedGravity));
    // Bullet passes new gravity on only to bodies that are awake, so it is set on each dynamic
    // body that uses it, and sleeping ones are woken to start falling.
    for (auto& b : bodies)
      if (b.rb && b.rb->useGravity_ && !b.rb->isKinematic_) {
        b.body->setGravity(ToBt(appliedGravity));
        b.body->activate();
      }
  }
  // Damping was computed for one step length, so a different dt needs it worked out again.
  if (std::fabs(dt - dampingDt) > 1e-7f)
    for (auto& b : bodies)
      if (b.rb) ApplyBodySettings(b);
  PushTransforms();
  if (jointsPending) {
    jointsPending = false;
    for (size_t i = 0; i < joints.size(); ++i)
      if (joints[i].joint && joints[i].pending) BuildJoint(static_cast<int>(i));
  }
  // Notes the state that the solver is about to overwrite. A body is settled when it slept through
  // the whole last step and is still asleep now, so one that has just dozed off has to wait a
  // step.
  for (BodyStep& b : bodySteps)
    if (b.body) {
      b.preStepVelocity = FromBt(b.body->getLinearVelocity());
      b.activeBefore = b.body->isActive();
      b.settled = b.frozen && !b.activeBefore;
    }
  // One step of exactly dt: the engine's fixed step is the simulation step.
  skipSettledPairs = gatheredStructure == structureVersion;
  dynamics->stepSimulation(dt, 0, dt);
  // Remembered for the contact pass, which may reuse a contact with a static collider only if this
  // step really skipped settled pairs.
  lastStepSkipped = skipSettledPairs;
  skipSettledPairs = false;
  // Counted before WriteBack, so the triggers it moves are stamped as placed after this step.
  ++stepsDone;
  WriteBack();
  GatherContacts();
  DispatchContacts();
}

// Collects the ancestors of every dynamic body, not the bodies themselves. A player under a lift
// that is under a ship makes both the lift and the ship carriers.
bool PhysicsImpl::CarriesDynamicBody(const BodyRec& carrier) {
  // Worked out once per push, and only when a kinematic body has moved.
  if (carriersFound != pushes) {
    carriersFound = pushes;
    carriers.clear();
    for (const BodyRec& b : bodies)
      if (b.rb && !b.rb->isKinematic_)
        for (const Transform* t = b.transform->parent(); t; t = t->parent()) carriers.insert(t);
  }
  return carriers.count(carrier.transform) > 0;
}

// Brings Bullet up to date with the scene before a step. Colliders are sorted out first, since
// they decide which bodies need a new shape; then bodies are rebuilt and moved, and forces and
// move targets go in last so they apply to the final poses.
void PhysicsImpl::PushTransforms() {
  ++pushes;
  if (anyDirty) {
    anyDirty = false;
    for (size_t s = 0; s < colliders.size(); ++s)
      if (colliders[s].collider && colliders[s].dirty) {
        colliders[s].dirty = false;
        Detach(static_cast<int>(s));
        Attach(static_cast<int>(s));
      }
  }
  // Stamps only rise, so when no transform anywhere has changed since the
  // last walk began, only layers need a look.
  const uint64_t latest = Transform::LatestChangeStamp();
  const bool moved = latest != walkedStamp;
  walkedStamp = latest;
  const int n = static_cast<int>(colliders.size());
  for (int s = 0; s < n; ++s) {
    ColliderRec& rec = colliders[s];
    if (!rec.collider) continue;
    int layer = rec.owner->layer;
    if (layer == rec.layer && (!moved || rec.transform->changeStamp() == rec.stamp)) continue;
    uint64_t stamp = rec.transform->changeStamp();
    rec.stamp = stamp;
    if (layer != rec.layer) {
      rec.layer = layer;
      // Only a collider with its own Bullet object is filtered here; a solid on a body is filtered
      // by the body's layer.
      if (rec.object) Refilter(rec.object.get());
    }
    // A re-parent or a new scale changes which body carries it or its shape.
    if (rec.transform->lossyScale() != rec.scale || (!rec.character && FindBodyFor(rec.collider) != rec.body)) {
      Detach(s);
      Attach(s);
      continue;
    }
    if (rec.object) {
      PlaceOwnObject(rec);
    } else if (rec.body >= 0) {
      BodyRec& b = bodies[rec.body];
      Vector3 p;
      Quaternion q;
      CheckPose(rec.transform, p, q, rec.lastGoodPosition, rec.lastGoodRotation, rec.badPoseLogged);
      // Without a compound the shape lies exactly on the body's transform and moves with it, so
      // there is no child to adjust.
      if (b.compound) {
        // A child that moved inside its body (a hand riding a crate) moves its part of the shape.
        Vector3 bp;
        Quaternion bq;
        CheckPose(b.transform, bp, bq, b.lastGoodPosition, b.lastGoodRotation, b.badPoseLogged);
        // The child is found by its shape: a collider without a shape (an
        // empty mesh) has no part in the compound, so list positions differ.
        int child = -1;
        for (int i = 0; i < b.compound->getNumChildShapes(); ++i)
          if (b.compound->getChildShape(i) == rec.shape.get()) {
            child = i;
            break;
          }
        if (child < 0) continue;
        btTransform local = BodyWorldTransform(b).inverse() * ColliderWorldTransform(rec);
        const btTransform& old = b.compound->getChildTransform(child);
        // Moving the whole body leaves its children's local poses as they were, and this test then
        // avoids needless work. The squared limit of 1e-10 is a distance of 0.00001 units, while a
        // rotation must match exactly.
        if ((local.getOrigin() - old.getOrigin()).length2() > 1e-10f || !(local.getRotation() == old.getRotation())) {
          b.compound->updateChildTransform(child, local, true);
          bodySteps[rec.body].frozen = false;  // its shape moved: it meets the ground afresh
        }
      }
    }
  }
  // Done after the collider loop, so a body that gained several colliders is rebuilt once.
  for (size_t i = 0; i < bodies.size(); ++i)
    if (bodies[i].rb && bodies[i].shapeDirty) RebuildBody(static_cast<int>(i));
  // Rebuilding bodies may have put a bad pose back.
  const bool bodiesMoved = moved || Transform::LatestChangeStamp() != latest;
  for (auto& b : bodies) {
    Rigidbody* rb = b.rb;
    if (!rb) continue;
    int layer = b.owner->layer;
    if (layer == b.layer && (!bodiesMoved || b.transform->changeStamp() == b.stamp)) continue;
    btRigidBody* body = b.body.get();
    uint64_t stamp = b.transform->changeStamp();
    if (layer != b.layer) {
      b.layer = layer;
      Refilter(body);
    }
    if (stamp != b.stamp) {
      b.stamp = stamp;
      Vector3 p;
      Quaternion q;
      CheckPose(b.transform, p, q, b.lastGoodPosition, b.lastGoodRotation, b.badPoseLogged);
      btTransform pose = BodyWorldTransform(b);
      body->setWorldTransform(pose);
      // A kinematic body keeps its previous pose as the interpolation pose, so
      // Bullet derives the velocity it pushes others with; but a dynamic body
      // below it in the hierarchy (a player riding a lift as its child) has
      // already been carried by the move, and a push as well would bounce it.
      if (!rb->isKinematic_) {
        body->setInterpolationWorldTransform(pose);
        body->activate(true);
      } else if (CarriesDynamicBody(b)) {
        body->setInterpolationWorldTransform(pose);
      }
      // Triggers have Bullet objects of their own, so they must be moved along with the body.
      for (int s : b.triggers) PlaceOwnObject(colliders[s]);
    }
  }
  // Forces and move targets, in slot order; a kinematic body stays queued
  // while it has a target, which the step after it consumes.
  std::sort(queuedBodies.begin(), queuedBodies.end());
  // Slots that stay queued are packed to the front of the same list; kept never passes the entry
  // being read, so nothing unread is overwritten.
  size_t kept = 0;
  for (int slot : queuedBodies) {
    BodyRec& b = bodies[slot];
    Rigidbody* rb = b.rb;
    if (!rb) {
      b.queued = false;
      continue;
    }
    btRigidBody* body = b.body.get();
    if (rb->isKinematic_) {
      if (rb->hasMoveTarget_ || rb->hasRotateTarget_) {
        // Starts from the current pose, so a body with only a move target keeps its rotation and
        // one with only a rotate target keeps its place.
        btTransform pose = body->getWorldTransform();
        if (rb->hasMoveTarget_) pose.setOrigin(ToBt(rb->moveTarget_));
        if (rb->hasRotateTarget_) pose.setRotation(ToBt(rb->rotateTarget_));
        body->setWorldTransform(pose);
        queuedBodies[kept++] = slot;
      } else {
        b.queued = false;
      }
      // Forces do not act on a kinematic body. They are dropped so they cannot all arrive at once
      // if it becomes dynamic later.
      rb->pendingForce_ = rb->pendingTorque_ = Vector3::zero;
      continue;
    }
    b.queued = false;
    if (rb->pendingForce_.SqrMagnitude() > 0 || rb->pendingTorque_.SqrMagnitude() > 0) {
      body->applyCentralForce(ToBt(rb->pendingForce_));
      body->applyTorque(ToBt(rb->pendingTorque_));
      // Applying a force does not wake a sleeping body in Bullet.
      body->activate(true);
      rb->pendingForce_ = rb->pendingTorque_ = Vector3::zero;
    }
  }
  queuedBodies.resize(kept);
}

// Copies the simulated poses to the transforms. Sleeping bodies are passed over, as are kinematic
// ones without a target, whose poses came from the transform in the first place.
void PhysicsImpl::WriteBack() {
  restlessBodies = 0;
  const int n = static_cast<int>(bodySteps.size());
  for (int i = 0; i < n; ++i) {
    BodyStep& step = bodySteps[i];
    btRigidBody* body = step.body;
    if (!body) continue;
    const bool active = body->isActive();
    // Bullet leaves the contacts of a body asleep before and after the step as they were.
    step.frozen = !step.activeBefore && !active;
    // A body counts as at rest only after sleeping through this step and the one before;
    // WorldAtRest needs this count to be zero.
    restlessBodies += !(step.frozen && step.settled);
    BodyRec& b = bodies[i];
    Rigidbody* rb = b.rb;
    if (body->isKinematicObject()) {
      if (!rb->hasMoveTarget_ && !rb->hasRotateTarget_) continue;
      rb->hasMoveTarget_ = rb->hasRotateTarget_ = false;
    } else if (!active) {
      continue;
    }
    const btTransform& t = body->getWorldTransform();
    Vector3 p = FromBt(t.getOrigin());
    Quaternion q = FromBt(t.getRotation());
    if (!IsFinite(p) || !IsFinite(q)) {
      if (!b.badPoseLogged) {
        world.log().Error("Physics: " + rb->Path() + " left the simulation with an invalid pose; put back");
        b.badPoseLogged = true;
      }
      // Going back to the last good pose with no velocity keeps one broken body from spreading
      // invalid numbers to its neighbours on the next step.
      btTransform good = BodyWorldTransform(b);
      body->setWorldTransform(good);
      body->setInterpolationWorldTransform(good);
      body->setLinearVelocity(btVector3(0, 0, 0));
      body->setAngularVelocity(btVector3(0, 0, 0));
      continue;
    }
    b.transform->SetPositionAndRotation(p, q);
    b.lastGoodPosition = p;
    b.lastGoodRotation = q;
    // Taking the new stamps over marks these moves as the simulation's own. Otherwise the next
    // PushTransforms would take them for teleports and wake the body, and nothing would ever
    // sleep.
    b.stamp = b.transform->changeStamp();
    for (int s : b.solids) colliders[s].stamp = colliders[s].transform->changeStamp();
    for (int s : b.triggers) {
      PlaceOwnObject(colliders[s]);
      colliders[s].stamp = colliders[s].transform->changeStamp();
    }
  }
}

// --- contacts ----------------------------------------------------------------------------

bool PhysicsImpl::SettledPair(const btCollisionObject* fixed, const btCollisionObject* body) const {
  // The arguments are not interchangeable: a static collider first, a sleeping body second. If the
  // collider moves just before a step while stepsDone is 7, placedAt is 7 and the pair is tested;
  // a step later 7 < 8 holds and it may be skipped.
  if (fixed->getUserIndex() != kOwnerCollider || !fixed->isStaticObject()) return false;
  if (body->getUserIndex() != kOwnerBody || body->isActive()) return false;
  // Asleep through the last step as well, so it met the ground there already where it is now.
  return bodySteps[body->getUserIndex2()].settled && colliders[fixed->getUserIndex2()].placedAt < stepsDone;
}

// After a step: a static collider in place since before it, while settled pairs were skipped.
bool PhysicsImpl::StillStatic(int slot) const {
  // Asked after stepsDone has risen, hence the extra 1. A collider placed while stepsDone was 6
  // was tested in step 7, where 6 + 1 < 7 fails, and counts as still from step 8 on.
  const ColliderRec& rec = colliders[slot];
  return lastStepSkipped && rec.object && rec.object->isStaticObject() && rec.placedAt + 1 < stepsDone;
}

// True when no contact can have changed: settled pairs were skipped, no body is restless and no
// static collider was moved lately. Characters and triggers on bodies do not sleep, so a single
// one makes this false; their number is recounted only when the structure changes.
bool PhysicsImpl::WorldAtRest() {
  if (!lastStepSkipped || restlessBodies > 0 || lastStaticPlacement + 1 >= stepsDone) return false;
  if (wakefulCounted != structureVersion) {
    wakefulCounted = structureVersion;
    wakefulObjects = 0;
    for (const ColliderRec& rec : colliders)
      if (rec.collider && rec.object && !rec.object->isStaticObject()) ++wakefulObjects;
  }
  return wakefulObjects == 0;
}

// Tells whether Bullet left this manifold alone. Two bodies need only have slept through the step,
// but against a static collider the body must also be settled, because otherwise Bullet tested the
// pair again.
bool PhysicsImpl::Untouched(const btCollisionObject* a, const btCollisionObject* b) const {
  if (a->getUserIndex() != kOwnerBody) std::swap(a, b);
  if (a->getUserIndex() != kOwnerBody) return false;
  const BodyStep& first = bodySteps[a->getUserIndex2()];
  if (!first.frozen) return false;
  if (b->getUserIndex() == kOwnerBody) return bodySteps[b->getUserIndex2()].frozen;
  return b->getUserIndex() == kOwnerCollider && first.settled && StillStatic(b->getUserIndex2());
}

// The same rule for a recorded pair. The two versions must agree, or a pair would be both carried
// over and read afresh, or lost altogether.
bool PhysicsImpl::Untouched(const PairRec& p) const {
  if (p.bodyA >= 0 && p.bodyB >= 0) return bodySteps[p.bodyA].frozen && bodySteps[p.bodyB].frozen;
  if (p.bodyA >= 0) return bodySteps[p.bodyA].frozen && bodySteps[p.bodyA].settled && StillStatic(p.slotB);
  if (p.bodyB >= 0) return bodySteps[p.bodyB].frozen && bodySteps[p.bodyB].settled && StillStatic(p.slotA);
  return false;
}

// Finds the collider behind a contact. A leaf shape's index counts only if that slot really holds
// the shape; a compound is resolved through its child, with an index out of range read as child 0.
// The result is -1 when no collider can be named.
int PhysicsImpl::SlotOf(const btCollisionObject* o, const btCollisionShape* leaf, int childIndex) const {
  if (leaf && leaf->getUserIndex() >= 0 && leaf->getUserIndex() < static_cast<int>(colliders.size()) &&
      colliders[leaf->getUserIndex()].shape.get() == leaf)
    return leaf->getUserIndex();
  const btCollisionShape* shape = o->getCollisionShape();
  if (shape->isCompound()) {
    auto* compound = static_cast<const btCompoundShape*>(shape);
    if (compound->getNumChildShapes() == 0) return -1;
    if (childIndex < 0 || childIndex >= compound->getNumChildShapes()) childIndex = 0;
    return compound->getChildShape(childIndex)->getUserIndex();
  }
  int s = shape->getUserIndex();
  return s >= 0 && s < static_cast<int>(colliders.size()) ? s : -1;
}

void PhysicsImpl::GatherContacts() {
  // Pairs whose bodies slept through the whole step are as they were: they
  // are carried over from the last step instead of being read again from
  // Bullet, unless colliders, bodies or filters changed since.
  const bool reuse = gatheredStructure == structureVersion;
  gatheredStructure = structureVersion;
  freshPairs.clear();
  contacts.clear();
  // Nothing in the world moved or was met again: every contact is as it was.
  if (reuse && WorldAtRest()) {
    pairs.swap(previousPairs);
    contacts.swap(previousContacts);
    allStay = true;
    return;
  }
  allStay = false;
  const int manifolds = dispatcher->getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
    const int np = m->getNumContacts();
    // Bullet keeps a manifold while two bounding boxes overlap, even with no contact point in it.
    if (np == 0) continue;
    const btCollisionObject* o0 = m->getBody0();
    const btCollisionObject* o1 = m->getBody1();
    if (reuse && Untouched(o0, o1)) continue;
    // A plain shape names its collider once for every point of the manifold.
    const bool whole0 = !o0->getCollisionShape()->isCompound(), whole1 = !o1->getCollisionShape()->isCompound();
    const int fixed0 = whole0 ? SlotOf(o0, nullptr, 0) : -1, fixed1 = whole1 ? SlotOf(o1, nullptr, 0) : -1;
    const int body0 = o0->getUserIndex() == kOwnerBody ? o0->getUserIndex2() : -1;
    const int body1 = o1->getUserIndex() == kOwnerBody ? o1->getUserIndex2() : -1;
    for (int j = 0; j < np; ++j) {
      const btManifoldPoint& pt = m->getContactPoint(j);
      if (pt.getDistance() > kTouchDistance) continue;
      int s0 = whole0 ? fixed0 : SlotOf(o0, nullptr, pt.m_index0);
      int s1 = whole1 ? fixed1 : SlotOf(o1, nullptr, pt.m_index1);
      if (s0 < 0 || s1 < 0 || s0 == s1) continue;
      const ColliderRec& r0 = colliders[s0];
      const ColliderRec& r1 = colliders[s1];
      if (!r0.collider || !r1.collider) continue;
      bool trigger = r0.trigger || r1.trigger;
      bool mobile = r0.body >= 0 || r1.body >= 0 || r0.character || r1.character;
      if (!mobile) continue;
      // Characters report triggers only; what blocks them is found by their sweeps.
      if (!trigger && (r0.character || r1.character)) continue;
      // The collider that joined first becomes side A, whichever way round Bullet lists the two,
      // so a pair has the same key in each step. Ids 7 and 3 give (3 << 32) | 7, and sorting by
      // key sorts by joining order.
      bool swap = r0.id > r1.id;
      int a = swap ? s1 : s0, b = swap ? s0 : s1;
      uint64_t key = (uint64_t(colliders[a].id) << 32) | colliders[b].id;
      Vector3 normal = FromBt(pt.m_normalWorldOnB);
      // Bullet's normal points from its second object to its first. Flipping it with the sides
      // makes the stored normal point towards side A, and the point is likewise taken from side
      // B's surface.
      if (swap) normal = -normal;
      Vector3 point = FromBt(swap ? pt.m_positionWorldOnA : pt.m_positionWorldOnB);
      if (freshPairs.empty() || freshPairs.back().key != key) {
        PairRec p;
        p.key = key;
        p.slotA = a;
        p.slotB = b;
        p.bodyA = swap ? body1 : body0;
        p.bodyB = swap ? body0 : body1;
        p.genA = colliders[a].gen;
        p.genB = colliders[b].gen;
        p.trigger = trigger;
        p.firstContact = static_cast<int>(contacts.size());
        freshPairs.push_back(p);
      }
      PairRec& p = freshPairs.back();
      if (p.firstContact + p.contactCount == static_cast<int>(contacts.size())) {
        contacts.push_back({point, normal, pt.getDistance()});
        ++p.contactCount;
      }
      p.impulse += normal * pt.getAppliedImpulse();
    }
  }
  std::sort(freshPairs.begin(), freshPairs.end(), [](const PairRec& x, const PairRec& y) { return x.key < y.key; });
  // The same pair from two manifolds (parts of compound shapes) becomes one.
  size_t out = 0;
  for (size_t i = 0; i < freshPairs.size(); ++i) {
    if (out > 0 && freshPairs[out - 1].key == freshPairs[i].key) {
      freshPairs[out - 1].impulse += freshPairs[i].impulse;
      continue;
    }
    freshPairs[out++] = freshPairs[i];
  }
  freshPairs.resize(out);
  pairs.clear();
  // Nothing may be carried over after a structural change; in that case no manifold was skipped
  // above, so the fresh pairs are already complete.
  if (!reuse) {
    pairs.swap(freshPairs);
    return;
  }
  // A pile at rest: nothing new and every pair as it was.
  if (freshPairs.empty() &&
      std::all_of(previousPairs.begin(), previousPairs.end(), [this](const PairRec& p) { return Untouched(p); })) {
    pairs.swap(previousPairs);
    contacts.swap(previousContacts);
    allStay = true;
    return;
  }
  frozenPairs.clear();
  for (const PairRec& old : previousPairs) {
    if (!Untouched(old)) continue;
    // The carried pair keeps its points but they move to a new place. A pair with 4 points from
    // index 12, copied when contacts already holds 5, now starts at 5 and covers 5 to 8.
    PairRec& p = frozenPairs.emplace_back(old);
    p.firstContact = static_cast<int>(contacts.size());
    contacts.insert(contacts.end(), previousContacts.begin() + old.firstContact,
                    previousContacts.begin() + old.firstContact + old.contactCount);
  }
  // Both lists are sorted by key, and the merge keeps that order, which DispatchContacts depends
  // on.
  std::merge(freshPairs.begin(), freshPairs.end(), frozenPairs.begin(), frozenPairs.end(), std::back_inserter(pairs),
             [](const PairRec& x, const PairRec& y) { return x.key < y.key; });
}

namespace {
// The values index the two name tables below, so their order must match.
enum Phase { kEnter = 0, kStay = 1, kExit = 2 };

// Engine components that never handle contacts: skipped without a cast, as
// most objects in a pile of crates carry nothing else.
bool QuietEngineComponent(const Component* c) {
  // typeid compares the exact class, so a game class derived from one of these is still asked for
  // its callbacks.
  const std::type_info& t = typeid(*c);
  return t == typeid(Transform) || t == typeid(Rigidbody) || t == typeid(BoxCollider) || t == typeid(SphereCollider) ||
         t == typeid(CapsuleCollider) || t == typeid(MeshCollider) || t == typeid(CharacterController);
}
const char* const kTriggerNames[] = {"OnTriggerEnter", "OnTriggerStay", "OnTriggerExit"};
const char* const kCollisionNames[] = {"OnCollisionEnter", "OnCollisionStay", "OnCollisionExit"};
}  // namespace

// Pairs are reported in order of the colliders' joining, so a run repeats
// exactly. A collider that leaves the world (disabled, deactivated or
// destroyed) drops its pairs without an exit event, as game code expects:
// only a pair whose colliders both remain can end with OnTriggerExit or
// OnCollisionExit.
void PhysicsImpl::DispatchContacts() {
  RefreshRound();
  if (allStay) {
    for (const PairRec& p : pairs) CallPair(p, kStay);
    previousPairs.swap(pairs);
    previousContacts.swap(contacts);
    return;
  }
  size_t i = 0, j = 0;
  // Walks two sorted lists side by side. With keys 10 and 20 before and 20 and 30 now, 10 exits,
  // 20 stays and 30 enters.
  while (i < previousPairs.size() || j < pairs.size()) {
    if (j >= pairs.size() || (i < previousPairs.size() && previousPairs[i].key < pairs[j].key)) {
      const PairRec& p = previousPairs[i++];
      if (SlotLive(p.slotA, p.genA) && SlotLive(p.slotB, p.genB)) CallPair(p, kExit);
    } else if (i >= previousPairs.size() || pairs[j].key < previousPairs[i].key) {
      CallPair(pairs[j++], kEnter);
    } else {
      const PairRec& old = previousPairs[i++];
      const PairRec& now = pairs[j++];
      // A collider switched between solid and trigger keeps its id and so the pair's key. Game
      // code then gets the exit of the old kind followed by the enter of the new one.
      if (old.trigger == now.trigger) {
        CallPair(now, kStay);
      } else {
        if (SlotLive(old.slotA, old.genA) && SlotLive(old.slotB, old.genB)) CallPair(old, kExit);
        CallPair(now, kEnter);
      }
    }
  }
  // The swap makes this step's pairs the ones to compare with next time and keeps both buffers'
  // memory for reuse.
  previousPairs.swap(pairs);
  previousContacts.swap(contacts);
}

namespace {
// Whether a contact callback would reach any behaviour on this object.
bool Hears(GameObject* go) {
  // Applies the same conditions as CallPair. If the two drifted apart, Quiet could silence an
  // object that still has a listener.
  if (!go->activeInHierarchy()) return false;
  for (const auto& component : go->components()) {
    if (QuietEngineComponent(component.get())) continue;
    auto* b = dynamic_cast<Behaviour*>(component.get());
    if (b && b->isActiveAndEnabled() && b->started() && !b->destroyRequested()) return true;
  }
  return false;
}
}  // namespace

// Starting a new round makes every quiet mark out of date at once, without clearing the table. It
// happens when a behaviour's state or the physics structure has changed.
void PhysicsImpl::RefreshRound() {
  const uint64_t changes = world.behaviourStateChanges();
  if (changes == roundBehaviourChanges && structureVersion == roundStructure) return;
  roundBehaviourChanges = changes;
  roundStructure = structureVersion;
  ++dispatchRound;
}

// Only the answer "nobody listens" is remembered; a collider with a listener is looked at again
// for each pair. Both its own object and its body's object are asked, as callbacks go to both.
bool PhysicsImpl::Quiet(int slot) {
  if (quietRound.size() < colliders.size()) quietRound.resize(colliders.size(), 0);
  if (quietRound[slot] == dispatchRound) return true;
  const ColliderRec& rec = colliders[slot];
  GameObject* own = rec.collider->gameObject();
  if (Hears(own)) return false;
  if (rec.body >= 0) {
    GameObject* bodyObject = bodies[rec.body].rb->gameObject();
    if (bodyObject != own && Hears(bodyObject)) return false;
  }
  quietRound[slot] = dispatchRound;
  return true;
}

// Reports one pair to both sides in turn, first on the collider's own object and then on its
// body's object if that is another one. Since callbacks can change the scene, the slots'
// generations are checked again before each component.
void PhysicsImpl::CallPair(const PairRec& p, int phase) {
  // Crates resting on crates: both sides already known to hear nothing.
  if (p.slotA < static_cast<int>(quietRound.size()) && p.slotB < static_cast<int>(quietRound.size()) &&
      quietRound[p.slotA] == dispatchRound && quietRound[p.slotB] == dispatchRound)
    return;
  for (int side = 0; side < 2; ++side) {
    const int self = side == 0 ? p.slotA : p.slotB;
    const int other = side == 0 ? p.slotB : p.slotA;
    const uint32_t selfGen = side == 0 ? p.genA : p.genB;
    const uint32_t otherGen = side == 0 ? p.genB : p.genA;
    auto live = [&] { return SlotLive(self, selfGen) && SlotLive(other, otherGen); };
    if (!live()) return;
    if (Quiet(self)) continue;
    bool filled = false;
    for (int target = 0; target < 2; ++target) {
      // Re-read through the table each time: a callback may have switched
      // objects off (which removes their colliders) or moved them to another body.
      auto targetObject = [&]() -> GameObject* {
        if (!live()) return nullptr;
        const ColliderRec& rec = colliders[self];
        GameObject* own = rec.collider->gameObject();
        if (target == 0) return own;
        if (rec.body < 0) return nullptr;
        GameObject* bodyObject = bodies[rec.body].rb->gameObject();
        return bodyObject == own ? nullptr : bodyObject;
      };
      GameObject* go = targetObject();
      if (!go) continue;
      // Loops by index and asks for the object and the list size again each time, because a
      // callback may add or remove components and make an iterator invalid.
      for (size_t k = 0; (go = targetObject()) && k < go->components().size(); ++k) {
        if (!go->activeInHierarchy()) break;
        Component* component = go->components()[k].get();
        if (QuietEngineComponent(component)) continue;
        auto* b = dynamic_cast<Behaviour*>(component);
        if (!b || !b->isActiveAndEnabled() || !b->started() || b->destroyRequested()) continue;
        Collider* otherCollider = colliders[other].collider;
        if (p.trigger) {
          world.Guard(b, kTriggerNames[phase], [&] {
            if (phase == kEnter)
              b->OnTriggerEnter(otherCollider);
            else if (phase == kStay)
              b->OnTriggerStay(otherCollider);
            else
              b->OnTriggerExit(otherCollider);
          });
          RefreshRound();  // the callback may have changed who listens
          continue;
        }
        // The collision record is filled once per side, when the first listener turns up, so pairs
        // with triggers or without listeners do not pay for it.
        if (!filled) {
          filled = true;
          Collision& c = scratchCollision;
          const ColliderRec& o = colliders[other];
          const ColliderRec& me = colliders[self];
          c.collider = o.collider;
          c.rigidbody = o.body >= 0 ? bodies[o.body].rb : nullptr;
          c.gameObject = o.collider->gameObject();
          c.transform = c.rigidbody ? c.rigidbody->transform() : o.collider->transform();
          c.contacts.clear();
          // Stored normals point towards side A, so side B sees them reversed: a crate as A on a
          // floor as B gets (0, 1, 0), and the floor gets (0, -1, 0).
          const float sign = side == 0 ? 1.0f : -1.0f;
          // An ending pair has no contacts now, and its indices refer to the last step's list, not
          // to this one.
          if (phase != kExit)
            for (int n = 0; n < p.contactCount; ++n) {
              const ContactRec& cr = contacts[p.firstContact + n];
              c.contacts.push_back({cr.point, cr.normalOnB * sign, me.collider, o.collider, cr.distance});
            }
          // Uses the velocity from before the step, since the solver has already changed the
          // current one: a crate landing at 5 units per second should report 5, not the 0 it was
          // left with. Static colliders count as standing still.
          auto velocityOf = [this](const ColliderRec& r) {
            if (r.body >= 0) return bodySteps[r.body].preStepVelocity;
            if (r.character) return r.character->velocity();
            return Vector3::zero;
          };
          c.relativeVelocity = velocityOf(me) - velocityOf(o);
          c.impulse = phase == kExit ? Vector3::zero : p.impulse * sign;
        }
        const Collision& c = scratchCollision;
        world.Guard(b, kCollisionNames[phase], [&] {
          if (phase == kEnter)
            b->OnCollisionEnter(c);
          else if (phase == kStay)
            b->OnCollisionStay(c);
          else
            b->OnCollisionExit(c);
        });
        RefreshRound();
      }
    }
  }
}
