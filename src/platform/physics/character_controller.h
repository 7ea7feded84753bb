#pragma once
// A capsule that game code moves directly: Move sweeps it through the world
// and slides it along what it hits, climbing steps up to stepOffset and
// slopes up to slopeLimit. It is not pushed by anything (a Rigidbody on its
// own object never blocks it), raises trigger events, and stays clear of
// surfaces by skinWidth. Writing its transform's position teleports it.

#include "platform/physics/collider.h"
#include "platform/reflect/enum_names.h"

enum class CollisionFlags { None = 0, Sides = 1, Above = 2, Below = 4 };
GAME_ENUM_NAMES(CollisionFlags, None, Sides, Above, Below)
inline CollisionFlags operator|(CollisionFlags a, CollisionFlags b) {
  return static_cast<CollisionFlags>(static_cast<int>(a) | static_cast<int>(b));
}
inline bool HasFlag(CollisionFlags set, CollisionFlags f) { return (static_cast<int>(set) & static_cast<int>(f)) != 0; }

class CharacterController : public Collider {
 public:
  CharacterController() : Collider(Kind::Character) {}

  float radius() const { return radius_; }
  void SetRadius(float value);
  float height() const { return height_; }
  void SetHeight(float value);
  float slopeLimit = 45;    // degrees
  float stepOffset = 0.3f;  // metres
  float skinWidth = 0.08f;
  float minMoveDistance = 0.001f;

  // Moves by motion (world units, gravity not applied); returns what it touched.
  CollisionFlags Move(const Vector3& motion);
  // Moves at speed (units per second) on the ground plane, applying gravity
  // itself; returns isGrounded.
  bool SimpleMove(const Vector3& speed);

  bool isGrounded() const { return HasFlag(collisionFlags_, CollisionFlags::Below); }
  const Vector3& velocity() const { return velocity_; }  // last move ÷ deltaTime
  CollisionFlags collisionFlags() const { return collisionFlags_; }

 private:
  friend struct PhysicsImpl;
  float radius_ = 0.5f;
  float height_ = 2.0f;
  Vector3 velocity_;
  CollisionFlags collisionFlags_ = CollisionFlags::None;
  float fallSpeed_ = 0;  // SimpleMove's own vertical speed
  bool warnedInactive_ = false;
};
