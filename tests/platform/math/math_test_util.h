/*
 * Lets googletest print the math types as readable numbers and compares them within a tolerance.
 * The PrintTo overloads sit in the global namespace beside the types because googletest finds them
 * by argument-dependent lookup. The comparisons return an AssertionResult, so a failing
 * EXPECT_TRUE shows both values instead of just "false".
 */
#pragma once
// Printers and tolerance assertions shared by the math tests.

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "platform/math/color.h"
#include "platform/math/quaternion.h"
#include "platform/math/vector2.h"
#include "platform/math/vector3.h"
#include "platform/math/vector4.h"

inline void PrintTo(const Vector2& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ")"; }
inline void PrintTo(const Vector3& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ", " << v.z << ")"; }
inline void PrintTo(const Vector4& v, std::ostream* os) {
  *os << "(" << v.x << ", " << v.y << ", " << v.z << ", " << v.w << ")";
}
inline void PrintTo(const Quaternion& q, std::ostream* os) {
  *os << "Q(" << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ")";
}
inline void PrintTo(const Color& c, std::ostream* os) {
  *os << "RGBA(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

// The tolerance applies to each component separately, not to the distance. A NaN component makes
// its comparison false and so counts as a mismatch.
inline ::testing::AssertionResult Near3(const Vector3& a, const Vector3& b, float tol = 1e-4f) {
  if (std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y
                                       << ", " << b.z << ") tol " << tol;
}

// Same rotation (q ~ -q) within tolDeg degrees.
inline ::testing::AssertionResult SameRotation(const Quaternion& a, const Quaternion& b, float tolDeg = 0.01f) {
  float ang = Quaternion::Angle(a, b);
  if (ang <= tolDeg) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "rotations differ by " << ang << " deg: Q(" << a.x << ", " << a.y << ", "
                                       << a.z << ", " << a.w << ") vs Q(" << b.x << ", " << b.y << ", " << b.z << ", "
                                       << b.w << ")";
}

// Angles equal modulo 360 within tol degrees.
inline ::testing::AssertionResult SameAngle(float a, float b, float tol = 1e-3f) {
  // std::remainder picks the nearest multiple of 360, giving a result in [-180, 180]. For 359.9999
  // and 0 the difference is about 0.0001, where fmod would leave 359.9999.
  float d = std::fabs(std::remainder(a - b, 360.0f));
  if (d <= tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << a << " vs " << b << " (mod 360)";
}
