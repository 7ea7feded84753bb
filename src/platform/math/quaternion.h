#pragma once
// Rotation quaternion.
//
// AXES AND ANGLES (contract relied on by all game code):
//   +x right, +y up, +z forward; left-handed. A positive angle about an axis is clockwise when
//   looking from the origin towards +axis:
//     about +Y: +Z (forward) turns towards +X (right)   (yaw right)
//     about +X: +Z (forward) turns towards -Y (down)    (pitch down)
//     about +Z: +X (right)   turns towards +Y (up)      (roll)
//   Euler(x, y, z) (degrees) applies z about Z first, then x about X, then y about Y:
//     Euler(x, y, z) == AngleAxis(y, up) * AngleAxis(x, right) * AngleAxis(z, forward).
//   eulerAngles() returns each angle in [0, 360); x comes from [-90, 90] (pitch -90 reads 270).
//   At the poles (x = +-90) all yaw/roll goes into y and z reads 0.
//
// Product: (a * b) applies b first, then a (Hamilton product). q * v rotates v.
// Default-constructed Quaternion is the IDENTITY (not zero).

#include <cassert>
#include <cmath>

#include "platform/math/mathf.h"
#include "platform/math/vector3.h"

struct Quaternion {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 1.0f;

  constexpr Quaternion() = default;
  constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

  float& operator[](int i) {
    assert(i >= 0 && i < 4);
    return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w));
  }
  float operator[](int i) const {
    assert(i >= 0 && i < 4);
    return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w));
  }
  void Set(float x_, float y_, float z_, float w_) {
    x = x_;
    y = y_;
    z = z_;
    w = w_;
  }

  // Hamilton product: result applies b first, then a.
  constexpr Quaternion operator*(const Quaternion& b) const {
    return {w * b.x + x * b.w + y * b.z - z * b.y, w * b.y - x * b.z + y * b.w + z * b.x,
            w * b.z + x * b.y - y * b.x + z * b.w, w * b.w - x * b.x - y * b.y - z * b.z};
  }
  Quaternion& operator*=(const Quaternion& b) { return *this = *this * b; }
  // Rotates v (q assumed unit length).
  constexpr Vector3 operator*(const Vector3& v) const {
    Vector3 u{x, y, z};
    Vector3 t = Vector3::Cross(u, v) * 2.0f;
    return v + t * w + Vector3::Cross(u, t);
  }

  // Approximate: same rotation when |Dot| > 1 - 1e-6 (q and -q are equal).
  bool operator==(const Quaternion& b) const { return std::fabs(Dot(*this, b)) > 1.0f - 1e-6f; }
  bool operator!=(const Quaternion& b) const { return !(*this == b); }

  static constexpr float Dot(const Quaternion& a, const Quaternion& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  }
  float Magnitude() const { return std::sqrt(Dot(*this, *this)); }
  // Identity when the magnitude is ~0.
  Quaternion Normalized() const {
    float m = Magnitude();
    if (m < 1e-12f) return Quaternion();
    return {x / m, y / m, z / m, w / m};
  }
  void Normalize() { *this = Normalized(); }
  static Quaternion Normalize(const Quaternion& q) { return q.Normalized(); }

  // Conjugate divided by the squared norm (== conjugate for unit quaternions).
  static Quaternion Inverse(const Quaternion& q) {
    float n = Dot(q, q);
    if (n < 1e-30f) return Quaternion();
    float inv = 1.0f / n;
    return {-q.x * inv, -q.y * inv, -q.z * inv, q.w * inv};
  }

  static Quaternion Euler(float x, float y, float z);
  static Quaternion Euler(const Vector3& euler) { return Euler(euler.x, euler.y, euler.z); }
  // angle in degrees; axis need not be normalized (zero axis -> identity).
  static Quaternion AngleAxis(float angleDeg, const Vector3& axis);
  // angle in degrees [0, 360]; axis unit length ((1,0,0) for the identity).
  void ToAngleAxis(float& angleDeg, Vector3& axis) const;

  // Angle in degrees [0, 180] between two rotations.
  static float Angle(const Quaternion& a, const Quaternion& b);
  // Shortest-path spherical interpolation, t clamped to [0, 1].
  static Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);
  static Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
  // Normalized linear interpolation (shortest path), t clamped to [0, 1].
  static Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t);
  static Quaternion LerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
  // Rotates from towards to by at most maxDegreesDelta; returns `to` exactly when within reach.
  static Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta);
  // Shortest rotation taking direction `from` to direction `to`. Opposite vectors rotate 180
  // degrees about some perpendicular axis; a zero vector gives the identity.
  static Quaternion FromToRotation(const Vector3& from, const Vector3& to);
  // Rotation whose +z looks along forward and whose +y is as close to `up` as possible.
  // forward zero -> identity; forward parallel to up -> still a valid rotation with +z == forward
  // (the shortest rotation from +z, e.g. straight down == Euler(90, 0, 0)).
  static Quaternion LookRotation(const Vector3& forward, const Vector3& up = Vector3(0.0f, 1.0f, 0.0f));
  // Rotation from an orthonormal basis given as the images of +x, +y, +z.
  static Quaternion FromBasis(const Vector3& right, const Vector3& up, const Vector3& forward);

  Vector3 eulerAngles() const;
  void SetEulerAngles(const Vector3& euler) { *this = Euler(euler); }
  void SetFromToRotation(const Vector3& from, const Vector3& to) { *this = FromToRotation(from, to); }
  void SetLookRotation(const Vector3& forward, const Vector3& up = Vector3(0.0f, 1.0f, 0.0f)) {
    *this = LookRotation(forward, up);
  }

  static const Quaternion identity;
};

inline const Quaternion Quaternion::identity{0.0f, 0.0f, 0.0f, 1.0f};
