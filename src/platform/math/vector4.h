/*
 * Applies the same value-type pattern as the 2D and 3D vectors to four components. Arithmetic,
 * length, comparison and interpolation treat w exactly like x, y and z; nothing here divides by w
 * or gives it a special role. Implicit conversions let shorter vectors be passed where a Vector4
 * is expected and the reverse, filling with zeros or dropping components. Lerp goes through
 * LerpUnclamped, and the length functions all rest on SqrMagnitude.
 */
#pragma once
// 4D vector (homogeneous coordinates, shader parameters). Implicit Vector3 <-> Vector4 (w = 0)
// and Vector2 <-> Vector4 (z = w = 0).

#include <cassert>
#include <cmath>

#include "platform/math/mathf.h"
#include "platform/math/vector2.h"
#include "platform/math/vector3.h"

struct Vector4 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 0.0f;

  constexpr Vector4() = default;
  constexpr Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  constexpr Vector4(float x_, float y_, float z_) : x(x_), y(y_), z(z_), w(0.0f) {}
  constexpr Vector4(float x_, float y_) : x(x_), y(y_), z(0.0f), w(0.0f) {}
  // In homogeneous coordinates w = 0 marks a direction, which a matrix's translation does not
  // move. To transform a position, use the four-argument constructor with w = 1.
  constexpr Vector4(const Vector3& v) : x(v.x), y(v.y), z(v.z), w(0.0f) {}
  constexpr Vector4(const Vector2& v) : x(v.x), y(v.y), z(0.0f), w(0.0f) {}
  // Drops w without a perspective divide: (2, 4, 6, 2) becomes (2, 4, 6), not (1, 2, 3).
  constexpr operator Vector3() const { return {x, y, z}; }
  constexpr operator Vector2() const { return {x, y}; }

  float& operator[](int i) {
    // The valid range is checked only while asserts are enabled; with NDEBUG, an index outside 0
    // to 2 selects w.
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

  constexpr Vector4 operator+(const Vector4& b) const { return {x + b.x, y + b.y, z + b.z, w + b.w}; }
  constexpr Vector4 operator-(const Vector4& b) const { return {x - b.x, y - b.y, z - b.z, w - b.w}; }
  constexpr Vector4 operator-() const { return {-x, -y, -z, -w}; }
  constexpr Vector4 operator*(float d) const { return {x * d, y * d, z * d, w * d}; }
  constexpr Vector4 operator/(float d) const { return {x / d, y / d, z / d, w / d}; }
  Vector4& operator+=(const Vector4& b) {
    x += b.x;
    y += b.y;
    z += b.z;
    w += b.w;
    return *this;
  }
  Vector4& operator-=(const Vector4& b) {
    x -= b.x;
    y -= b.y;
    z -= b.z;
    w -= b.w;
    return *this;
  }
  Vector4& operator*=(float d) {
    x *= d;
    y *= d;
    z *= d;
    w *= d;
    return *this;
  }
  Vector4& operator/=(float d) {
    x /= d;
    y /= d;
    z /= d;
    w /= d;
    return *this;
  }

  // Approximate: equal when |a-b|^2 < 1e-10.
  bool operator==(const Vector4& b) const { return (*this - b).SqrMagnitude() < 1e-10f; }
  bool operator!=(const Vector4& b) const { return !(*this == b); }

  float Magnitude() const { return std::sqrt(SqrMagnitude()); }
  // Includes w: (3, 4, 0, 12) gives 169, so Magnitude() returns 13.
  constexpr float SqrMagnitude() const { return x * x + y * y + z * z + w * w; }
  // Zero vector when the magnitude is <= 1e-5.
  Vector4 Normalized() const {
    float m = Magnitude();
    // The result is either unit length over all four components or exactly zero, so callers can
    // test for the degenerate case.
    return m > 1e-5f ? *this / m : Vector4();
  }
  void Normalize() { *this = Normalized(); }

  static Vector4 Normalize(const Vector4& v) { return v.Normalized(); }
  static constexpr float Dot(const Vector4& a, const Vector4& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  }
  static float Distance(const Vector4& a, const Vector4& b) { return (a - b).Magnitude(); }
  static constexpr Vector4 LerpUnclamped(const Vector4& a, const Vector4& b, float t) {
    // t is used as given, so values outside [0, 1] extrapolate beyond a or b.
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
  }
  static constexpr Vector4 Lerp(const Vector4& a, const Vector4& b, float t) {
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
  }
  static Vector4 MoveTowards(const Vector4& current, const Vector4& target, float maxDistanceDelta) {
    Vector4 d = target - current;
    float sq = d.SqrMagnitude();
    // A negative step fails this test on purpose and moves away from target below. When sq is 0
    // the function must return here, as the next line divides by its root.
    if (sq == 0.0f || (maxDistanceDelta >= 0.0f && sq <= maxDistanceDelta * maxDistanceDelta)) return target;
    return current + d / std::sqrt(sq) * maxDistanceDelta;
  }
  static Vector4 Project(const Vector4& a, const Vector4& b) {
    float sq = Dot(b, b);
    // A near-zero b has no usable direction, and dividing by its squared length would blow up, so
    // the projection is zero.
    if (sq < 1e-30f) return Vector4();
    return b * (Dot(a, b) / sq);
  }
  static constexpr Vector4 Scale(const Vector4& a, const Vector4& b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w};
  }
  static constexpr Vector4 Min(const Vector4& a, const Vector4& b) {
    // Each component is chosen separately, so the result may equal neither input: (1, 5, 0, 0) and
    // (3, 2, 0, 0) give (1, 2, 0, 0).
    return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z, a.w < b.w ? a.w : b.w};
  }
  static constexpr Vector4 Max(const Vector4& a, const Vector4& b) {
    return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z, a.w > b.w ? a.w : b.w};
  }

  static const Vector4 zero, one, positiveInfinity, negativeInfinity;
};

// These sit outside the struct because Vector4 is incomplete inside its own body; inline lets many
// source files include the definitions.
inline const Vector4 Vector4::zero{0.0f, 0.0f, 0.0f, 0.0f};
inline const Vector4 Vector4::one{1.0f, 1.0f, 1.0f, 1.0f};
inline const Vector4 Vector4::positiveInfinity{Mathf::Infinity, Mathf::Infinity, Mathf::Infinity, Mathf::Infinity};
inline const Vector4 Vector4::negativeInfinity{Mathf::NegativeInfinity, Mathf::NegativeInfinity,
                                               Mathf::NegativeInfinity, Mathf::NegativeInfinity};

constexpr Vector4 operator*(float d, const Vector4& v) { return {v.x * d, v.y * d, v.z * d, v.w * d}; }
