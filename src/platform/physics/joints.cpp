/*
 * Turns joint components into Bullet constraints in two stages. Enabling a joint only reserves a
 * record and marks it pending; BuildJoint later creates the constraint, once the bodies involved
 * are in the physics world. A joint's slot_ and its record in joints point at each other, and
 * freed slots are reused through freeJoints. Rebuild sends a live joint back to the pending stage,
 * and disabling or destroying it drops the constraint and frees the slot.
 */
#include "platform/physics/joints.h"

#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_impl.h"
#include "platform/physics/rigidbody.h"

namespace {
PhysicsImpl* ImplOf(World* w) {
  if (!w) return nullptr;
  Physics* p = w->Get<Physics>();
  return p ? &p->impl() : nullptr;
}

// A frame at the world pivot whose `along` axis points down the joint axis.
btTransform PivotFrame(const Vector3& pivot, const Vector3& axis, const Vector3& along) {
  // A zero axis falls back to along, which leaves the frame unrotated instead of normalising a
  // vector without length.
  Quaternion q = Quaternion::FromToRotation(along, axis.SqrMagnitude() > 0 ? axis.Normalized() : along);
  return btTransform(ToBt(q), ToBt(pivot));
}
}  // namespace

void Joint::OnEnable() {
  if (PhysicsImpl* p = ImplOf(world_)) p->AddJoint(this);
}

void Joint::OnDisable() {
  if (slot_ < 0) return;
  if (PhysicsImpl* p = ImplOf(world_)) p->RemoveJoint(this);
}

void Joint::OnDestroyComponent() { OnDisable(); }

void Joint::Rebuild() {
  PhysicsImpl* p = ImplOf(world_);
  if (!p || slot_ < 0) return;
  // Only the old constraint goes; the slot stays. The new one is measured from the poses the
  // bodies have when it is built.
  p->DropJoint(p->joints[slot_]);
  p->joints[slot_].pending = true;
  p->jointsPending = true;
}

float HingeJoint::angle() const {
  PhysicsImpl* p = ImplOf(world_);
  int slot = slot_;
  // Reads 0 while the joint is still pending, since there is no constraint to ask.
  if (!p || slot < 0 || !p->joints[slot].constraint) return 0;
  return static_cast<btHingeConstraint*>(p->joints[slot].constraint.get())->getHingeAngle() * Mathf::Rad2Deg;
}

void PhysicsImpl::AddJoint(Joint* j) {
  if (j->slot_ >= 0) return;
  int slot;
  if (!freeJoints.empty()) {
    slot = freeJoints.back();
    freeJoints.pop_back();
  } else {
    slot = static_cast<int>(joints.size());
    joints.emplace_back();
  }
  joints[slot].joint = j;
  joints[slot].pending = true;
  j->slot_ = slot;
  jointsPending = true;
}

void PhysicsImpl::RemoveJoint(Joint* j) {
  if (j->slot_ < 0) return;
  JointRec& rec = joints[j->slot_];
  DropJoint(rec);
  rec.joint = nullptr;
  freeJoints.push_back(j->slot_);
  j->slot_ = -1;
}

void PhysicsImpl::DropJoint(JointRec& j) {
  // The world holds a plain pointer to the constraint, so it must be taken out before it is
  // destroyed.
  if (j.constraint) dynamics->removeConstraint(j.constraint.get());
  j.constraint.reset();
  j.bodyA = j.bodyB = -1;
}

void PhysicsImpl::BuildJoint(int index) {
  JointRec& rec = joints[index];
  Joint* j = rec.joint;
  Rigidbody* own = j->GetComponent<Rigidbody>();
  if (!own) {
    world.log().Warning(j->TypeName() + " on " + j->Path() + " needs a Rigidbody on the same object");
    // Clearing pending stops the warning from repeating; the joint is tried again after Rebuild or
    // when it is enabled anew.
    rec.pending = false;
    return;
  }
  Rigidbody* other = j->connectedBody.Get();
  // Waits until both bodies are in the world; a body joining sets joints pending again.
  if (own->slot_ < 0 || (other && other->slot_ < 0)) return;
  if (other == own) {
    world.log().Warning(j->TypeName() + " on " + j->Path() + " is connected to its own body; ignored");
    rec.pending = false;
    return;
  }
  rec.pending = false;
  DropJoint(rec);
  BodyRec& a = bodies[own->slot_];
  btRigidBody& bodyA = *a.body;
  btRigidBody& bodyB = other ? *bodies[other->slot_].body : btTypedConstraint::getFixedBody();
  // Bullet wants the joint frame in each body's own space, hence inverse pose times world frame
  // below. With body A unrotated at x = 3 and the pivot at x = 5, A's frame sits at x = 2. Without
  // a second body the identity pose keeps it at 5, in world space.
  btTransform poseA = bodyA.getWorldTransform();
  btTransform poseB = other ? bodyB.getWorldTransform() : btTransform::getIdentity();
  Transform* t = own->transform();
  Vector3 pivot = t->TransformPoint(j->anchor);
  Vector3 axis = t->TransformDirection(j->axis);
  switch (j->kind_) {
    case Joint::Kind::Fixed: {
      btTransform w = PivotFrame(pivot, Vector3::right, Vector3::right);
      rec.constraint = std::make_unique<btFixedConstraint>(bodyA, bodyB, poseA.inverse() * w, poseB.inverse() * w);
      break;
    }
    case Joint::Kind::Hinge: {
      btTransform w = PivotFrame(pivot, axis, Vector3::forward);  // Bullet hinges turn about the frame's z
      auto hinge = std::make_unique<btHingeConstraint>(bodyA, bodyB, poseA.inverse() * w, poseB.inverse() * w);
      auto* h = static_cast<HingeJoint*>(j);
      if (h->useLimits) hinge->setLimit(h->limits.min * Mathf::Deg2Rad, h->limits.max * Mathf::Deg2Rad);
      rec.constraint = std::move(hinge);
      break;
    }
    case Joint::Kind::Character: {
      btTransform w = PivotFrame(pivot, axis, Vector3::right);  // twist is about the frame's x
      auto cone = std::make_unique<btConeTwistConstraint>(bodyA, bodyB, poseA.inverse() * w, poseB.inverse() * w);
      auto* c = static_cast<CharacterJoint*>(j);
      cone->setLimit(c->swing1Limit * Mathf::Deg2Rad, c->swing2Limit * Mathf::Deg2Rad, c->twistLimit * Mathf::Deg2Rad);
      rec.constraint = std::move(cone);
      break;
    }
  }
  if (std::isfinite(j->breakForce) && j->breakForce > 0)
    rec.constraint->setBreakingImpulseThreshold(j->breakForce * world.time().fixedDeltaTime);
  rec.bodyA = own->slot_;
  rec.bodyB = other ? other->slot_ : -1;
  // Joined limbs do not collide with each other.
  dynamics->addConstraint(rec.constraint.get(), true);
  // A sleeping body is not simulated and would ignore its new joint until something else woke it.
  bodyA.activate(true);
  if (other) bodyB.activate(true);
}
