#pragma once
// Joints tie this object's Rigidbody to connectedBody (or to the world when
// it is unset): enough for doors on hinges and ragdoll limbs. The anchor is
// in this object's local space; the joint is built once both bodies exist.

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/math/mathf.h"
#include "platform/math/vector3.h"

class Rigidbody;
struct PhysicsImpl;

struct JointLimits {
  float min = 0;  // degrees
  float max = 0;
};

class Joint : public Behaviour {
 public:
  Ref<Rigidbody> connectedBody;
  Vector3 anchor;
  Vector3 axis = Vector3::right;
  float breakForce = Mathf::Infinity;  // newtons; the joint disables itself past it

  void OnEnable() override;
  void OnDisable() override;
  // Called by physics when the joint's bodies changed (one left or joined).
  void Rebuild();

 protected:
  enum class Kind { Fixed, Hinge, Character };
  explicit Joint(Kind kind) : kind_(kind) {}
  void OnDestroyComponent() override;

 protected:
  friend struct PhysicsImpl;
  Kind kind_;
  int slot_ = -1;
};

class FixedJoint : public Joint {
 public:
  FixedJoint() : Joint(Kind::Fixed) {}
};

class HingeJoint : public Joint {
 public:
  HingeJoint() : Joint(Kind::Hinge) {}
  bool useLimits = false;
  JointLimits limits;
  // The current angle about the axis, degrees (0 before the joint is built).
  float angle() const;
};

// A ball joint with a twist limit about `axis` and a swing cone about the
// other two axes, as ragdoll limbs use.
class CharacterJoint : public Joint {
 public:
  CharacterJoint() : Joint(Kind::Character) {}
  float twistLimit = 20;   // degrees either way about the axis
  float swing1Limit = 40;  // degrees
  float swing2Limit = 40;
};
