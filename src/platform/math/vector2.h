/*
 * A small 2D value type whose operators return new vectors, while the compound forms change the
 * object in place. Most of it is defined here, but the SmoothDamp overload with a speed limit is
 * only declared, because its body uses Vector3 and vector3.h itself includes this header. Length
 * tests compare squares where they can, taking a square root only when the length is needed.
 * Functions that divide by a computed length first handle the zero or near-zero case.
 */
#pragma once
// 2D vector. Conversions to/from Vector3 live in vector3.h (Vector3(Vector2), Vector3 -> Vector2).

#include <cassert>
#include <cmath>

#include "platform/math/mathf.h"

struct Vector2 {
  float x = 0.0f;
  float y = 0.0f;

  constexpr Vector2() = default;
  constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

  float& operator[](int i) {
    // The index rule is checked only while asserts are enabled; with NDEBUG, every index except 0
    // selects y.
    assert(i >= 0 && i < 2);
    return i == 0 ? x : y;
  }
  float operator[](int i) const {
    assert(i >= 0 && i < 2);
    return i == 0 ? x : y;
  }

  void Set(float x_, float y_) {
    x = x_;
    y = y_;
  }

  constexpr Vector2 operator+(const Vector2& b) const { return {x + b.x, y + b.y}; }
  constexpr Vector2 operator-(const Vector2& b) const { return {x - b.x, y - b.y}; }
  constexpr Vector2 operator-() const { return {-x, -y}; }
  constexpr Vector2 operator*(float d) const { return {x * d, y * d}; }
  constexpr Vector2 operator/(float d) const { return {x / d, y / d}; }
  Vector2& operator+=(const Vector2& b) {
    x += b.x;
    y += b.y;
    return *this;
  }
  Vector2& operator-=(const Vector2& b) {
    x -= b.x;
    y -= b.y;
    return *this;
  }
  Vector2& operator*=(float d) {
    x *= d;
    y *= d;
    return *this;
  }
  Vector2& operator/=(float d) {
    x /= d;
    y /= d;
    return *this;
  }

  // Approximate: equal when |a-b|^2 < 1e-10.
  bool operator==(const Vector2& b) const {
    // The tolerance is an absolute distance of 1e-5, whatever the size of the vectors. Equality is
    // therefore not transitive: a == b and b == c do not imply a == c.
    float dx = x - b.x, dy = y - b.y;
    return dx * dx + dy * dy < 1e-10f;
  }
  bool operator!=(const Vector2& b) const { return !(*this == b); }

  float Magnitude() const { return std::sqrt(x * x + y * y); }
  constexpr float SqrMagnitude() const { return x * x + y * y; }
  // Zero vector when the magnitude is <= 1e-5.
  Vector2 Normalized() const {
    float m = Magnitude();
    return m > 1e-5f ? Vector2(x / m, y / m) : Vector2();
  }
  void Normalize() { *this = Normalized(); }

  static Vector2 Normalize(const Vector2& v) { return v.Normalized(); }
  static constexpr float Dot(const Vector2& a, const Vector2& b) { return a.x * b.x + a.y * b.y; }
  static float Distance(const Vector2& a, const Vector2& b) { return (a - b).Magnitude(); }
  static constexpr Vector2 LerpUnclamped(const Vector2& a, const Vector2& b, float t) {
    // Extrapolates when t is outside [0, 1]: from 0 to 10 with t = 1.5 gives 15.
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
  }
  static constexpr Vector2 Lerp(const Vector2& a, const Vector2& b, float t) {
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
  }
  static Vector2 MoveTowards(const Vector2& current, const Vector2& target, float maxDistanceDelta) {
    Vector2 d = target - current;
    float sq = d.SqrMagnitude();
    // The sign test matters because squaring would hide a negative step, which is meant to reach
    // the last line and move away from target. Returning on sq == 0 also keeps the division below
    // from dividing by zero.
    if (sq == 0.0f || (maxDistanceDelta >= 0.0f && sq <= maxDistanceDelta * maxDistanceDelta)) return target;
    float dist = std::sqrt(sq);
    // From (0, 0) to (3, 4) with a step of 2, dist is 5 and the result is (1.2, 1.6).
    return current + d / dist * maxDistanceDelta;
  }
  // Unsigned angle in degrees [0, 180]; 0 when either vector is ~zero.
  static float Angle(const Vector2& from, const Vector2& to) {
    if (std::sqrt(from.SqrMagnitude() * to.SqrMagnitude()) < 1e-15f) return 0.0f;
    // The z component of the 3D cross product. For (1, 0) and (0, 1) it is 1 and the dot product
    // is 0, which gives 90 degrees.
    float cross = from.x * to.y - from.y * to.x;
    return std::atan2(std::fabs(cross), Dot(from, to)) * Mathf::Rad2Deg;
  }
  // Signed about +z: positive when `to` is counter-clockwise from `from` (x towards y).
  static float SignedAngle(const Vector2& from, const Vector2& to) {
    return Angle(from, to) * Mathf::Sign(from.x * to.y - from.y * to.x);
  }
  static constexpr Vector2 Scale(const Vector2& a, const Vector2& b) { return {a.x * b.x, a.y * b.y}; }
  static constexpr Vector2 Min(const Vector2& a, const Vector2& b) {
    return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y};
  }
  static constexpr Vector2 Max(const Vector2& a, const Vector2& b) {
    return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y};
  }
  static Vector2 ClampMagnitude(const Vector2& v, float maxLength) {
    float sq = v.SqrMagnitude();
    // (3, 4) with maxLength 1 has sq = 25 and becomes (0.6, 0.8); shorter vectors come back
    // unchanged.
    if (sq > maxLength * maxLength) {
      float m = std::sqrt(sq);
      return v / m * maxLength;
    }
    return v;
  }
  static Vector2 Reflect(const Vector2& inDirection, const Vector2& inNormal) {
    // inNormal must be unit length, or the reflected part is scaled wrongly. (1, -1) off the
    // normal (0, 1) gives f = 2 and the result (1, 1).
    float f = -2.0f * Dot(inNormal, inDirection);
    return inNormal * f + inDirection;
  }
  static Vector2 Project(const Vector2& v, const Vector2& onNormal) {
    float sq = onNormal.SqrMagnitude();
    if (sq < 1e-30f) return Vector2();
    // Dividing by the squared length lets onNormal have any length: (3, 4) onto (2, 0) is (2, 0) *
    // 6 / 4 = (3, 0).
    return onNormal * (Dot(v, onNormal) / sq);
  }
  // 90 degrees counter-clockwise: (x, y) -> (-y, x).
  static constexpr Vector2 Perpendicular(const Vector2& v) { return {-v.y, v.x}; }
  // currentVelocity is both input and output: keep it between calls and pass the same variable
  // each step.
  static Vector2 SmoothDamp(const Vector2& current, Vector2 target, Vector2& currentVelocity, float smoothTime,
                            float maxSpeed, float deltaTime);
  static Vector2 SmoothDamp(const Vector2& current, const Vector2& target, Vector2& currentVelocity, float smoothTime,
                            float deltaTime) {
    // An infinite speed limit makes the distance clamp inside a no-op.
    return SmoothDamp(current, target, currentVelocity, smoothTime, Mathf::Infinity, deltaTime);
  }

  static const Vector2 zero, one, up, down, left, right, positiveInfinity, negativeInfinity;
};

inline const Vector2 Vector2::zero{0.0f, 0.0f};
inline const Vector2 Vector2::one{1.0f, 1.0f};
inline const Vector2 Vector2::up{0.0f, 1.0f};
inline const Vector2 Vector2::down{0.0f, -1.0f};
inline const Vector2 Vector2::left{-1.0f, 0.0f};
inline const Vector2 Vector2::right{1.0f, 0.0f};
inline const Vector2 Vector2::positiveInfinity{Mathf::Infinity, Mathf::Infinity};
inline const Vector2 Vector2::negativeInfinity{Mathf::NegativeInfinity, Mathf::NegativeInfinity};

constexpr Vector2 operator*(float d, const Vector2& v) { return {v.x * d, v.y * d}; }
