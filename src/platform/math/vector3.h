#pragma once
// 3D vector. Engine axes: +x right, +y up, +z forward (left-handed, like most game engines).
// Cross is the ordinary cross product a x b (so Cross(up, forward) == right).

#include <cassert>
#include <cmath>

#include "platform/math/mathf.h"
#include "platform/math/vector2.h"

struct Vector3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  constexpr Vector3() = default;
  constexpr Vector3(float x_, float y_, float z_ = 0.0f) : x(x_), y(y_), z(z_) {}
  // Implicit Vector2 <-> Vector3 (z dropped / zero).
  constexpr Vector3(const Vector2& v) : x(v.x), y(v.y), z(0.0f) {}
  constexpr operator Vector2() const { return {x, y}; }

  float& operator[](int i) {
    assert(i >= 0 && i < 3);
    return i == 0 ? x : (i == 1 ? y : z);
  }
  float operator[](int i) const {
    assert(i >= 0 && i < 3);
    return i == 0 ? x : (i == 1 ? y : z);
  }

  void Set(float x_, float y_, float z_) {
    x = x_;
    y = y_;
    z = z_;
  }

  constexpr Vector3 operator+(const Vector3& b) const { return {x + b.x, y + b.y, z + b.z}; }
  constexpr Vector3 operator-(const Vector3& b) const { return {x - b.x, y - b.y, z - b.z}; }
  constexpr Vector3 operator-() const { return {-x, -y, -z}; }
  constexpr Vector3 operator*(float d) const { return {x * d, y * d, z * d}; }
  constexpr Vector3 operator/(float d) const { return {x / d, y / d, z / d}; }
  Vector3& operator+=(const Vector3& b) {
    x += b.x;
    y += b.y;
    z += b.z;
    return *this;
  }
  Vector3& operator-=(const Vector3& b) {
    x -= b.x;
    y -= b.y;
    z -= b.z;
    return *this;
  }
  Vector3& operator*=(float d) {
    x *= d;
    y *= d;
    z *= d;
    return *this;
  }
  Vector3& operator/=(float d) {
    x /= d;
    y /= d;
    z /= d;
    return *this;
  }

  // Approximate: equal when |a-b|^2 < 1e-10.
  bool operator==(const Vector3& b) const {
    float dx = x - b.x, dy = y - b.y, dz = z - b.z;
    return dx * dx + dy * dy + dz * dz < 1e-10f;
  }
  bool operator!=(const Vector3& b) const { return !(*this == b); }

  float Magnitude() const { return std::sqrt(x * x + y * y + z * z); }
  constexpr float SqrMagnitude() const { return x * x + y * y + z * z; }
  // Zero vector when the magnitude is <= 1e-5.
  Vector3 Normalized() const {
    float m = Magnitude();
    return m > 1e-5f ? Vector3(x / m, y / m, z / m) : Vector3();
  }
  void Normalize() { *this = Normalized(); }

  static Vector3 Normalize(const Vector3& v) { return v.Normalized(); }
  static constexpr float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  static constexpr Vector3 Cross(const Vector3& a, const Vector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  static float Distance(const Vector3& a, const Vector3& b) { return (a - b).Magnitude(); }
  static constexpr Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
  }
  static constexpr Vector3 Lerp(const Vector3& a, const Vector3& b, float t) {
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
  }
  // Lands exactly on target when the distance is <= maxDistanceDelta (or 0).
  static Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistanceDelta) {
    Vector3 d = target - current;
    float sq = d.SqrMagnitude();
    if (sq == 0.0f || (maxDistanceDelta >= 0.0f && sq <= maxDistanceDelta * maxDistanceDelta)) return target;
    float dist = std::sqrt(sq);
    return current + d / dist * maxDistanceDelta;
  }
  // Unsigned angle in degrees [0, 180]; 0 when either vector is ~zero.
  static float Angle(const Vector3& from, const Vector3& to) {
    if (std::sqrt(from.SqrMagnitude() * to.SqrMagnitude()) < 1e-15f) return 0.0f;
    return std::atan2(Cross(from, to).Magnitude(), Dot(from, to)) * Mathf::Rad2Deg;
  }
  // Angle in degrees, positive when from->to turns positively about axis (sign of
  // Dot(axis, Cross(from, to)); 0 counts as positive).
  static float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis) {
    return Angle(from, to) * Mathf::Sign(Dot(axis, Cross(from, to)));
  }
  static Vector3 Project(const Vector3& v, const Vector3& onNormal) {
    float sq = Dot(onNormal, onNormal);
    if (sq < 1e-30f) return Vector3();
    return onNormal * (Dot(v, onNormal) / sq);
  }
  static Vector3 ProjectOnPlane(const Vector3& v, const Vector3& planeNormal) { return v - Project(v, planeNormal); }
  static constexpr Vector3 Reflect(const Vector3& inDirection, const Vector3& inNormal) {
    float f = -2.0f * Dot(inNormal, inDirection);
    return inNormal * f + inDirection;
  }
  static constexpr Vector3 Scale(const Vector3& a, const Vector3& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static constexpr Vector3 Min(const Vector3& a, const Vector3& b) {
    return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z};
  }
  static constexpr Vector3 Max(const Vector3& a, const Vector3& b) {
    return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z};
  }
  static Vector3 ClampMagnitude(const Vector3& v, float maxLength) {
    float sq = v.SqrMagnitude();
    if (sq > maxLength * maxLength) {
      float m = std::sqrt(sq);
      return v / m * maxLength;
    }
    return v;
  }
  static Vector3 SmoothDamp(const Vector3& current, Vector3 target, Vector3& currentVelocity, float smoothTime,
                            float maxSpeed, float deltaTime);
  static Vector3 SmoothDamp(const Vector3& current, const Vector3& target, Vector3& currentVelocity, float smoothTime,
                            float deltaTime) {
    return SmoothDamp(current, target, currentVelocity, smoothTime, Mathf::Infinity, deltaTime);
  }
  // Rotates the direction of current towards target by at most maxRadiansDelta, and moves its
  // magnitude towards target's by at most maxMagnitudeDelta. Lands exactly on target.
  static Vector3 RotateTowards(const Vector3& current, const Vector3& target, float maxRadiansDelta,
                               float maxMagnitudeDelta);
  // Spherical interpolation: direction is slerped, magnitude lerped. t clamped to [0,1].
  static Vector3 Slerp(const Vector3& a, const Vector3& b, float t);
  static Vector3 SlerpUnclamped(const Vector3& a, const Vector3& b, float t);
  // Makes normal unit length and tangent unit length and orthogonal to it.
  static void OrthoNormalize(Vector3& normal, Vector3& tangent);
  // Any unit vector perpendicular to v (v need not be normalized; zero -> right).
  static Vector3 AnyPerpendicular(const Vector3& v);

  static const Vector3 zero, one, up, down, left, right, forward, back, positiveInfinity, negativeInfinity;
};

inline const Vector3 Vector3::zero{0.0f, 0.0f, 0.0f};
inline const Vector3 Vector3::one{1.0f, 1.0f, 1.0f};
inline const Vector3 Vector3::up{0.0f, 1.0f, 0.0f};
inline const Vector3 Vector3::down{0.0f, -1.0f, 0.0f};
inline const Vector3 Vector3::left{-1.0f, 0.0f, 0.0f};
inline const Vector3 Vector3::right{1.0f, 0.0f, 0.0f};
inline const Vector3 Vector3::forward{0.0f, 0.0f, 1.0f};
inline const Vector3 Vector3::back{0.0f, 0.0f, -1.0f};
inline const Vector3 Vector3::positiveInfinity{Mathf::Infinity, Mathf::Infinity, Mathf::Infinity};
inline const Vector3 Vector3::negativeInfinity{Mathf::NegativeInfinity, Mathf::NegativeInfinity,
                                               Mathf::NegativeInfinity};

constexpr Vector3 operator*(float d, const Vector3& v) { return {v.x * d, v.y * d, v.z * d}; }
