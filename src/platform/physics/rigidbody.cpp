/*
 * Holds a rigid body's settings and motion and passes them on to the Bullet body found through
 * slot_. Enabling the component adds that body and disabling removes it; without one, velocities
 * and forces are kept in the component's own fields. Settings reach Bullet through
 * BodySettingsChanged, and velocities are written to it directly. Continuous forces and kinematic
 * targets are stored instead, and QueueBody marks the body as having work waiting for the step.
 */
#include "platform/physics/rigidbody.h"

#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_impl.h"

namespace {
// Null when the component has no world or the world has no physics, so each caller has to test the
// result.
PhysicsImpl* ImplOf(World* w) {
  if (!w) return nullptr;
  Physics* p = w->Get<Physics>();
  return p ? &p->impl() : nullptr;
}
}  // namespace

bool Rigidbody::Finite(const Vector3& v, const char* what) const {
  if (IsFinite(v)) return true;
  if (world_) world_->log().Error("Rigidbody on " + Path() + ": " + what + " is not a number; ignored");
  return false;
}

// Declares both names in the calling function. A non-null b means p is non-null too, which is why
// callers test b alone before using p.
#define RB_BODY(p, b)              \
  PhysicsImpl* p = ImplOf(world_); \
  btRigidBody* b = nullptr;        \
  if (p && slot_ >= 0) b = p->bodies[slot_].body.get()

void Rigidbody::SetMass(float value) {
  // The negated comparison also catches NaN. A mass above zero is a rule other code here needs, as
  // AddForce divides by it.
  if (!(value > 0) || !std::isfinite(value)) {
    if (world_)
      world_->log().Warning("Rigidbody on " + Path() + ": mass " + std::to_string(value) +
                            " must be a positive number; keeping " + std::to_string(mass_));
    return;
  }
  mass_ = value;
  if (PhysicsImpl* p = ImplOf(world_)) p->BodySettingsChanged(this);
}

void Rigidbody::SetDrag(float value) {
  drag_ = std::isfinite(value) ? std::max(0.0f, value) : 0.0f;
  if (PhysicsImpl* p = ImplOf(world_)) p->BodySettingsChanged(this);
}

void Rigidbody::SetAngularDrag(float value) {
  angularDrag_ = std::isfinite(value) ? std::max(0.0f, value) : 0.0f;
  if (PhysicsImpl* p = ImplOf(world_)) p->BodySettingsChanged(this);
}

void Rigidbody::SetUseGravity(bool value) {
  if (useGravity_ == value) return;
  useGravity_ = value;
  if (PhysicsImpl* p = ImplOf(world_)) p->BodySettingsChanged(this);
}

void Rigidbody::SetIsKinematic(bool value) {
  if (isKinematic_ == value) return;
  isKinematic_ = value;
  // Targets are used by kinematic bodies alone; one left over would move the body when it becomes
  // kinematic again.
  hasMoveTarget_ = hasRotateTarget_ = false;
  PhysicsImpl* p = ImplOf(world_);
  if (!p || slot_ < 0) return;
  p->QueueBody(slot_);  // its waiting forces are dropped at the next step
  // Mesh colliders switch between their triangles and their hull.
  for (int s : p->bodies[slot_].solids)
    if (p->colliders[s].collider->kind() == Collider::Kind::Mesh) p->MarkDirty(p->colliders[s].collider);
  p->BodySettingsChanged(this);
  // A sleeping body that has just become dynamic would otherwise hang where it is until something
  // touched it.
  if (!value) p->bodies[slot_].body->activate(true);
}

void Rigidbody::SetConstraints(RigidbodyConstraints value) {
  constraints_ = value;
  if (PhysicsImpl* p = ImplOf(world_)) p->BodySettingsChanged(this);
}

std::vector<RigidbodyConstraints> Rigidbody::constraintList() const {
  std::vector<RigidbodyConstraints> out;
  int c = static_cast<int>(constraints_);
  // Full sets are tested before single flags, largest first. For 30, the bits 2, 4 and 8 give
  // FreezePosition and are cleared, and the remaining 16 is added as a single flag.
  if ((c & 126) == 126) return {RigidbodyConstraints::FreezeAll};
  if ((c & 14) == 14) {
    out.push_back(RigidbodyConstraints::FreezePosition);
    c &= ~14;
  }
  if ((c & 112) == 112) {
    out.push_back(RigidbodyConstraints::FreezeRotation);
    c &= ~112;
  }
  for (int bit = 2; bit <= 64; bit <<= 1)
    if (c & bit) out.push_back(static_cast<RigidbodyConstraints>(bit));
  return out;
}

void Rigidbody::SetConstraintList(const std::vector<RigidbodyConstraints>& list) {
  int c = 0;
  for (RigidbodyConstraints r : list) c |= static_cast<int>(r);
  // Bits outside 2 to 64 are dropped. Flags are combined with OR, so duplicates and overlapping
  // sets do no harm.
  SetConstraints(static_cast<RigidbodyConstraints>(c & 126));
}

void Rigidbody::OnEnable() {
  if (PhysicsImpl* p = ImplOf(world_)) p->AddBody(this);
}

void Rigidbody::OnDisable() {
  if (slot_ < 0) return;
  if (PhysicsImpl* p = ImplOf(world_)) p->RemoveBody(this);
}

void Rigidbody::OnDestroyComponent() { OnDisable(); }

Vector3 Rigidbody::velocity() const {
  RB_BODY(p, b);
  // Bullet changes the velocity during a step, so its value is used while the body exists.
  return b ? FromBt(b->getLinearVelocity()) : velocity_;
}

void Rigidbody::SetVelocity(const Vector3& value) {
  if (!Finite(value, "velocity")) return;
  velocity_ = value;
  RB_BODY(p, b);
  if (b && !isKinematic_) {
    b->setLinearVelocity(ToBt(value));
    // Setting zero does not wake the body, so a script that stops it every frame lets it sleep.
    if (value.SqrMagnitude() > 0) b->activate(true);
  }
}

Vector3 Rigidbody::angularVelocity() const {
  RB_BODY(p, b);
  return b ? FromBt(b->getAngularVelocity()) : angularVelocity_;
}

void Rigidbody::SetAngularVelocity(const Vector3& value) {
  if (!Finite(value, "angularVelocity")) return;
  angularVelocity_ = value;
  RB_BODY(p, b);
  if (b && !isKinematic_) {
    b->setAngularVelocity(ToBt(value));
    if (value.SqrMagnitude() > 0) b->activate(true);
  }
}

Vector3 Rigidbody::position() const { return transform()->position(); }
Quaternion Rigidbody::rotation() const { return transform()->rotation(); }

void Rigidbody::SetPosition(const Vector3& value) {
  if (!Finite(value, "position")) return;
  transform()->SetPosition(value);
}

void Rigidbody::SetRotation(const Quaternion& value) {
  if (!IsFinite(value)) {
    if (world_) world_->log().Error("Rigidbody on " + Path() + ": rotation is not a number; ignored");
    return;
  }
  transform()->SetRotation(value);
}

void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
  if (!Finite(force, "force")) return;
  if (isKinematic_) return;
  switch (mode) {
    case ForceMode::Force:
      // Forces add up here until the step takes them, while the impulse modes below change the
      // velocity at once.
      pendingForce_ += force;
      break;
    case ForceMode::Acceleration:
      // Multiplied by the mass because the step divides it out again: acceleration 3 on mass 2 is
      // stored as force 6.
      pendingForce_ += force * mass_;
      break;
    case ForceMode::Impulse:
      SetVelocity(velocity() + force / mass_);
      break;
    case ForceMode::VelocityChange:
      SetVelocity(velocity() + force);
      break;
  }
  RB_BODY(p, b);
  if (b) {
    p->QueueBody(slot_);
    b->activate(true);
  }
}

void Rigidbody::AddRelativeForce(const Vector3& force, ForceMode mode) {
  AddForce(transform()->TransformDirection(force), mode);
}

void Rigidbody::AddTorque(const Vector3& torque, ForceMode mode) {
  if (!Finite(torque, "torque")) return;
  if (isKinematic_) return;
  RB_BODY(p, b);
  switch (mode) {
    case ForceMode::Force:
      pendingTorque_ += torque;
      break;
    case ForceMode::Acceleration:
      if (b)
        pendingTorque_ += FromBt(b->getInvInertiaTensorWorld().inverse() * ToBt(torque));
      else
        pendingTorque_ += torque * mass_;
      break;
    case ForceMode::Impulse:
      if (b) {
        b->applyTorqueImpulse(ToBt(torque));
        // The change in spin depends on the body's inertia, so the result is read back from Bullet
        // to keep the stored value in step.
        angularVelocity_ = FromBt(b->getAngularVelocity());
      } else {
        angularVelocity_ += torque / mass_;
      }
      break;
    case ForceMode::VelocityChange:
      SetAngularVelocity(angularVelocity() + torque);
      break;
  }
  if (b) {
    p->QueueBody(slot_);
    b->activate(true);
  }
}

void Rigidbody::AddRelativeTorque(const Vector3& torque, ForceMode mode) {
  AddTorque(transform()->TransformDirection(torque), mode);
}

void Rigidbody::AddForceAtPosition(const Vector3& force, const Vector3& position, ForceMode mode) {
  // Both values are checked before anything is applied; otherwise a bad position would leave the
  // force added without its torque.
  if (!Finite(force, "force") || !Finite(position, "position")) return;
  AddForce(force, mode);
  Vector3 arm = position - transform()->position();
  // An arm of (1,0,0) and a force of (0,2,0) give a torque of (0,0,2). The arm starts at the
  // transform's position.
  AddTorque(Vector3::Cross(arm, force), mode);
}

void Rigidbody::MovePosition(const Vector3& value) {
  if (!Finite(value, "MovePosition target")) return;
  if (isKinematic_) {
    moveTarget_ = value;
    hasMoveTarget_ = true;
    if (PhysicsImpl* p = ImplOf(world_)) p->QueueBody(slot_);
    return;
  }
  // Dynamic: a teleport that keeps the velocity, seen by queries at once.
  transform()->SetPosition(value);
  RB_BODY(p, b);
  if (b) {
    BodyRec& rec = p->bodies[slot_];
    btTransform t = b->getWorldTransform();
    t.setOrigin(ToBt(value));
    b->setWorldTransform(t);
    b->setInterpolationWorldTransform(t);
    // Must be read after SetPosition, which changes the stamp; an earlier value would make this
    // move look like one not yet passed to Bullet.
    rec.stamp = transform()->changeStamp();
    rec.lastGoodPosition = value;
    if (b->getBroadphaseHandle()) p->dynamics->updateSingleAabb(b);
    // Triggers have collision objects of their own, which do not follow the Bullet body and have
    // to be placed separately.
    for (int s : rec.triggers) p->PlaceOwnObject(p->colliders[s]);
    b->activate(true);
  }
}

void Rigidbody::MoveRotation(const Quaternion& value) {
  if (!IsFinite(value)) {
    if (world_) world_->log().Error("Rigidbody on " + Path() + ": MoveRotation target is not a number; ignored");
    return;
  }
  if (isKinematic_) {
    rotateTarget_ = value.Normalized();
    hasRotateTarget_ = true;
    if (PhysicsImpl* p = ImplOf(world_)) p->QueueBody(slot_);
    return;
  }
  // For a dynamic body this sets the transform alone; unlike MovePosition, it does not write the
  // Bullet body here.
  transform()->SetRotation(value);
}

bool Rigidbody::IsSleeping() const {
  RB_BODY(p, b);
  return b && b->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::WakeUp() {
  RB_BODY(p, b);
  if (b && !isKinematic_) b->activate(true);
}

void Rigidbody::Sleep() {
  RB_BODY(p, b);
  if (!b || isKinematic_) return;
  // The velocities are cleared first, so that the body does not carry on with its old motion when
  // it wakes.
  b->setLinearVelocity(btVector3(0, 0, 0));
  b->setAngularVelocity(btVector3(0, 0, 0));
  b->setActivationState(ISLAND_SLEEPING);
}
