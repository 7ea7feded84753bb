#pragma once
// A rigid body: gives its object (and the colliders below it) mass, velocity
// and gravity, and lets the physics world move it. A kinematic body is moved
// by game code (its transform or MovePosition) and pushes dynamic bodies.
// Forces added during a frame accumulate and act over the next fixed step.

#include <vector>

#include "platform/core/component.h"
#include "platform/math/quaternion.h"
#include "platform/math/vector3.h"
#include "platform/reflect/enum_names.h"

class Collider;
struct PhysicsImpl;

enum class ForceMode { Force = 0, Impulse = 1, VelocityChange = 2, Acceleration = 5 };
GAME_ENUM_NAMES(ForceMode, Force, Impulse, VelocityChange, Acceleration)

enum class RigidbodyConstraints {
  None = 0,
  FreezePositionX = 2,
  FreezePositionY = 4,
  FreezePositionZ = 8,
  FreezeRotationX = 16,
  FreezeRotationY = 32,
  FreezeRotationZ = 64,
  FreezePosition = 14,
  FreezeRotation = 112,
  FreezeAll = 126,
};
GAME_ENUM_NAMES(RigidbodyConstraints, None, FreezePositionX, FreezePositionY, FreezePositionZ, FreezeRotationX,
                FreezeRotationY, FreezeRotationZ, FreezePosition, FreezeRotation, FreezeAll)
inline RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<int>(a) | static_cast<int>(b));
}
inline RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<int>(a) & static_cast<int>(b));
}

class Rigidbody : public Behaviour {
 public:
  float mass() const { return mass_; }
  void SetMass(float value);
  float drag() const { return drag_; }
  void SetDrag(float value);
  float angularDrag() const { return angularDrag_; }
  void SetAngularDrag(float value);
  bool useGravity() const { return useGravity_; }
  void SetUseGravity(bool value);
  bool isKinematic() const { return isKinematic_; }
  void SetIsKinematic(bool value);
  RigidbodyConstraints constraints() const { return constraints_; }
  void SetConstraints(RigidbodyConstraints value);
  // The constraints as scene files write them: a list of flag names.
  std::vector<RigidbodyConstraints> constraintList() const;
  void SetConstraintList(const std::vector<RigidbodyConstraints>& list);

  void OnEnable() override;
  void OnDisable() override;

  Vector3 velocity() const;
  void SetVelocity(const Vector3& value);
  Vector3 angularVelocity() const;  // radians per second
  void SetAngularVelocity(const Vector3& value);
  Vector3 position() const;
  void SetPosition(const Vector3& value);
  Quaternion rotation() const;
  void SetRotation(const Quaternion& value);

  void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
  void AddForce(float x, float y, float z, ForceMode mode = ForceMode::Force) { AddForce(Vector3(x, y, z), mode); }
  void AddRelativeForce(const Vector3& force, ForceMode mode = ForceMode::Force);
  void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
  void AddRelativeTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(const Vector3& force, const Vector3& position, ForceMode mode = ForceMode::Force);
  // Dynamic: teleports now and keeps the velocity. Kinematic: moves there
  // during the next step, pushing what is in the way.
  void MovePosition(const Vector3& position);
  void MoveRotation(const Quaternion& rotation);

  bool IsSleeping() const;
  void WakeUp();
  void Sleep();

 protected:
  void OnDestroyComponent() override;

 private:
  friend struct PhysicsImpl;
  bool Finite(const Vector3& v, const char* what) const;

  float mass_ = 1;
  float drag_ = 0;
  float angularDrag_ = 0.05f;
  bool useGravity_ = true;
  bool isKinematic_ = false;
  RigidbodyConstraints constraints_ = RigidbodyConstraints::None;
  // Kept here until the body exists (and mirrored while it does not).
  Vector3 velocity_, angularVelocity_;
  Vector3 pendingForce_, pendingTorque_;  // newtons, for the next step
  bool hasMoveTarget_ = false, hasRotateTarget_ = false;
  Vector3 moveTarget_;
  Quaternion rotateTarget_;
  int slot_ = -1;
};
