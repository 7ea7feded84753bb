#pragma once
// What contact callbacks and queries hand to game code: the collision record
// of OnCollisionEnter/Stay/Exit and the hit of a ray or sweep. Pointers are
// valid for the current call only (keep a Ref to hold on to anything).

#include <vector>

#include "platform/math/vector3.h"

class Collider;
class Rigidbody;
class GameObject;
class Transform;

struct ContactPoint {
  Vector3 point;
  Vector3 normal;  // points away from the other collider, towards this one
  Collider* thisCollider = nullptr;
  Collider* otherCollider = nullptr;
  float separation = 0;  // negative when the two overlap
};

class Collision {
 public:
  Collider* collider = nullptr;      // the other collider
  Rigidbody* rigidbody = nullptr;    // the other collider's body, if any
  GameObject* gameObject = nullptr;  // the other collider's own object
  Transform* transform = nullptr;    // the other body's transform if any, else its collider's
  std::vector<ContactPoint> contacts;
  Vector3 relativeVelocity;  // this side's velocity minus the other's
  Vector3 impulse;           // total impulse the solver applied this step

  int contactCount() const { return static_cast<int>(contacts.size()); }
  const ContactPoint& GetContact(int i) const { return contacts[i]; }
};

struct RaycastHit {
  Vector3 point;
  Vector3 normal;
  float distance = 0;
  Collider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;
  Transform* transform = nullptr;  // the body's transform if any, else the collider's
  GameObject* gameObject() const;  // the collider's own object
};
