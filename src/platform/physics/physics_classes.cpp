/*
 * Makes the physics system and its components known to a reflection registry under string names.
 * One guarded function does it all: first the system, then enums and a record, then the component
 * classes, each base ahead of the classes derived from it. Members are bound by pointer, either
 * straight to data or through a getter with or without a setter, and that choice decides what code
 * a write by name runs.
 */
#include "platform/physics/physics_classes.h"

#include "platform/core/world.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/collider.h"
#include "platform/physics/joints.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics2d.h"
#include "platform/physics/rigidbody.h"
#include "platform/reflect/registration.h"

void RegisterPhysicsClasses(Registry& r) {
  // The function's own address is the key, so a repeated call on the same registry leaves here
  // before anything is registered twice.
  if (!r.FirstRun(RegisterPhysicsClasses)) return;
  r.System<Physics>("Physics", 100);

  r.Enum<ForceMode>();
  r.Enum<RigidbodyConstraints>();
  r.Enum<CollisionFlags>();
  r.Enum<QueryTriggerInteraction>();
  r.Record<JointLimits>("JointLimits").Field("min", &JointLimits::min).Field("max", &JointLimits::max);

  // Settings are bound as getter and setter pairs, so a write by name runs the same setter as a
  // call from code. Velocities and the sleep state have no setter here and can only be read; sleep
  // is changed through the two operations.
  r.Class<Rigidbody, Behaviour>("Rigidbody")
      .Property("mass", &Rigidbody::mass, &Rigidbody::SetMass)
      .Property("drag", &Rigidbody::drag, &Rigidbody::SetDrag)
      .Property("angularDrag", &Rigidbody::angularDrag, &Rigidbody::SetAngularDrag)
      .Property("useGravity", &Rigidbody::useGravity, &Rigidbody::SetUseGravity)
      .Property("isKinematic", &Rigidbody::isKinematic, &Rigidbody::SetIsKinematic)
      .Property("constraints", &Rigidbody::constraintList, &Rigidbody::SetConstraintList)
      .ReadOnly("velocity", &Rigidbody::velocity)
      .ReadOnly("angularVelocity", &Rigidbody::angularVelocity)
      .ReadOnly("sleeping", &Rigidbody::IsSleeping)
      .Op("WakeUp", &Rigidbody::WakeUp)
      .Op("Sleep", &Rigidbody::Sleep);

  // Only isTrigger is bound on the base. The centre accessors also belong to Collider, but each
  // class that offers a centre binds them itself, because MeshCollider does not expose one.
  r.Class<Collider, Behaviour>("Collider").Property("isTrigger", &Collider::isTrigger, &Collider::SetIsTrigger);
  r.Class<BoxCollider, Collider>("BoxCollider")
      .Property("center", &Collider::center, &Collider::SetCenter)
      .Property("size", &BoxCollider::size, &BoxCollider::SetSize);
  r.Class<SphereCollider, Collider>("SphereCollider")
      .Property("center", &Collider::center, &Collider::SetCenter)
      .Property("radius", &SphereCollider::radius, &SphereCollider::SetRadius);
  r.Class<CapsuleCollider, Collider>("CapsuleCollider")
      .Property("center", &Collider::center, &Collider::SetCenter)
      .Property("radius", &CapsuleCollider::radius, &CapsuleCollider::SetRadius)
      .Property("height", &CapsuleCollider::height, &CapsuleCollider::SetHeight)
      .Property("direction", &CapsuleCollider::direction, &CapsuleCollider::SetDirection);
  r.Class<MeshCollider, Collider>("MeshCollider")
      .Property("mesh", &MeshCollider::mesh, &MeshCollider::SetMeshName)
      .Property("convex", &MeshCollider::convex, &MeshCollider::SetConvex);
  // Centre, radius and height go through setters, while the four movement settings are plain
  // fields: writing one runs no controller code.
  r.Class<CharacterController, Collider>("CharacterController")
      .Property("center", &Collider::center, &Collider::SetCenter)
      .Property("radius", &CharacterController::radius, &CharacterController::SetRadius)
      .Property("height", &CharacterController::height, &CharacterController::SetHeight)
      .Field("slopeLimit", &CharacterController::slopeLimit)
      .Field("stepOffset", &CharacterController::stepOffset)
      .Field("skinWidth", &CharacterController::skinWidth)
      .Field("minMoveDistance", &CharacterController::minMoveDistance)
      .ReadOnly("velocity", &CharacterController::velocity)
      .ReadOnly("isGrounded", &CharacterController::isGrounded)
      .ReadOnly("collisionFlags", &CharacterController::collisionFlags);

  // Joint members are bound as data, so a write by name changes the value without notifying the
  // joint.
  r.Class<Joint, Behaviour>("Joint")
      .Field("connectedBody", &Joint::connectedBody)
      .Field("anchor", &Joint::anchor)
      .Field("axis", &Joint::axis)
      .Field("breakForce", &Joint::breakForce);
  r.Class<FixedJoint, Joint>("FixedJoint");
  r.Class<HingeJoint, Joint>("HingeJoint")
      .Field("useLimits", &HingeJoint::useLimits)
      .Field("limits", &HingeJoint::limits)
      .ReadOnly("angle", &HingeJoint::angle);
  r.Class<CharacterJoint, Joint>("CharacterJoint")
      .Field("twistLimit", &CharacterJoint::twistLimit)
      .Field("swing1Limit", &CharacterJoint::swing1Limit)
      .Field("swing2Limit", &CharacterJoint::swing2Limit);

  // Collider2D does not derive from Collider, so it needs its own isTrigger entry. Its constructor
  // is protected, which leaves it usable only as a base for the box and circle.
  r.Class<Collider2D, Behaviour>("Collider2D")
      .Field("offset", &Collider2D::offset)
      .Field("isTrigger", &Collider2D::isTrigger);
  r.Class<BoxCollider2D, Collider2D>("BoxCollider2D").Field("size", &BoxCollider2D::size);
  r.Class<CircleCollider2D, Collider2D>("CircleCollider2D").Field("radius", &CircleCollider2D::radius);
}
