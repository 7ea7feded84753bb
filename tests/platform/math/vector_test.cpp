/*
 * Checks the vector types against small hand-worked values, from conversions and arithmetic to
 * angles and gradual movement. EXPECT_EQ on whole vectors goes through their approximate ==, so
 * tests that demand an exact landing compare the float components one by one. The movement tests
 * feed each result back in as the next input, and SmoothDamp also carries a velocity from call to
 * call.
 */
#include <gtest/gtest.h>

#include "math_test_util.h"
#include "platform/math/vector2.h"
#include "platform/math/vector3.h"
#include "platform/math/vector4.h"

TEST(Vector, ConstructionAndConversions) {
  Vector3 d;
  EXPECT_EQ(d.x, 0.0f);
  EXPECT_EQ(d.y, 0.0f);
  EXPECT_EQ(d.z, 0.0f);
  Vector3 a(1, 2);
  EXPECT_EQ(a.z, 0.0f);
  // These conversions are implicit: going down drops the last component, going up fills it with 0.
  Vector2 v2 = Vector3(1, 2, 3);
  EXPECT_EQ(v2.x, 1.0f);
  EXPECT_EQ(v2.y, 2.0f);
  Vector3 v3 = Vector2(4, 5);
  EXPECT_EQ(v3.z, 0.0f);
  Vector4 v4 = Vector3(1, 2, 3);
  EXPECT_EQ(v4.w, 0.0f);
  Vector3 back = Vector4(1, 2, 3, 4);
  EXPECT_EQ(back.z, 3.0f);
  EXPECT_EQ(a[0], 1.0f);
  EXPECT_EQ(a[1], 2.0f);
  a[2] = 7.0f;
  EXPECT_EQ(a.z, 7.0f);
  a.Set(3, 4, 5);
  EXPECT_EQ(a.y, 4.0f);
}

TEST(Vector, ArithmeticAndApproximateEquality) {
  Vector3 a(1, 2, 3), b(4, 5, 6);
  EXPECT_EQ(a + b, Vector3(5, 7, 9));
  EXPECT_EQ(b - a, Vector3(3, 3, 3));
  EXPECT_EQ(-a, Vector3(-1, -2, -3));
  EXPECT_EQ(a * 2.0f, Vector3(2, 4, 6));
  EXPECT_EQ(2.0f * a, Vector3(2, 4, 6));
  EXPECT_EQ(b / 2.0f, Vector3(2, 2.5f, 3));
  Vector3 c = a;
  c += b;
  c -= a;
  c *= 2.0f;
  c /= 4.0f;
  EXPECT_EQ(c, Vector3(2, 2.5f, 3));
  // == is approximate: |diff|^2 < 1e-10.
  EXPECT_TRUE(Vector3(1, 1, 1) == Vector3(1 + 5e-6f, 1, 1));
  // A difference of 2e-5 squares to 4e-10, above the limit; 5e-6 squares to 2.5e-11, below it.
  EXPECT_TRUE(Vector3(1, 1, 1) != Vector3(1 + 2e-5f, 1, 1));
  EXPECT_TRUE(Vector2(1, 1) == Vector2(1, 1 + 5e-6f));
  EXPECT_TRUE(Vector4(1, 1, 1, 1) != Vector4(1, 1, 1, 1.001f));
  EXPECT_FLOAT_EQ(Vector3::Dot(a, b), 32.0f);
  EXPECT_EQ(Vector3::Cross(Vector3::right, Vector3::up), Vector3::forward);
  EXPECT_EQ(Vector3::Cross(Vector3::up, Vector3::forward), Vector3::right);
  EXPECT_EQ(Vector3::Scale(a, b), Vector3(4, 10, 18));
  EXPECT_EQ(Vector3::Min(Vector3(1, 5, 3), Vector3(2, 4, 6)), Vector3(1, 4, 3));
  EXPECT_EQ(Vector3::Max(Vector3(1, 5, 3), Vector3(2, 4, 6)), Vector3(2, 5, 6));
  EXPECT_FLOAT_EQ(Vector3(3, 4, 0).Magnitude(), 5.0f);
  EXPECT_FLOAT_EQ(Vector3(3, 4, 0).SqrMagnitude(), 25.0f);
  EXPECT_FLOAT_EQ(Vector3::Distance(Vector3(1, 0, 0), Vector3(1, 3, 4)), 5.0f);
}

TEST(Vector, Constants) {
  EXPECT_EQ(Vector3::up, Vector3(0, 1, 0));
  EXPECT_EQ(Vector3::down, Vector3(0, -1, 0));
  EXPECT_EQ(Vector3::left, Vector3(-1, 0, 0));
  EXPECT_EQ(Vector3::right, Vector3(1, 0, 0));
  EXPECT_EQ(Vector3::forward, Vector3(0, 0, 1));
  EXPECT_EQ(Vector3::back, Vector3(0, 0, -1));
  EXPECT_EQ(Vector3::one, Vector3(1, 1, 1));
  EXPECT_TRUE(std::isinf(Vector3::positiveInfinity.x));
  EXPECT_EQ(Vector2::left, Vector2(-1, 0));
  EXPECT_EQ(Vector4::one, Vector4(1, 1, 1, 1));
}

// A vector too short to have a reliable direction normalises to zero, not to a unit vector. The
// cases put the cut-off between lengths 9e-6 and 2e-5.
TEST(Vector, NormalizeThreshold) {
  struct Case {
    Vector3 in;
    Vector3 out;
  } cases[] = {
      {{1e-6f, 0, 0}, {0, 0, 0}}, {{0, 9e-6f, 0}, {0, 0, 0}},   {{0, 0, 0}, {0, 0, 0}},
      {{2e-5f, 0, 0}, {1, 0, 0}}, {{0, 3, 4}, {0, 0.6f, 0.8f}},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(Near3(c.in.Normalized(), c.out, 1e-6f));
    EXPECT_TRUE(Near3(Vector3::Normalize(c.in), c.out, 1e-6f));
    Vector3 v = c.in;
    v.Normalize();
    EXPECT_TRUE(Near3(v, c.out, 1e-6f));
  }
  EXPECT_EQ(Vector2(0, 5e-6f).Normalized(), Vector2::zero);
  EXPECT_EQ(Vector2(0, 5).Normalized(), Vector2::up);
  EXPECT_EQ(Vector4(0, 0, 0, 5e-6f).Normalized(), Vector4::zero);
}

TEST(Vector, MoveTowardsLandsExactly) {
  Vector3 target(0.1f, 0.7f, -0.3f), cur(5, -2, 1);
  int steps = 0;
  // Compared component by component, because the approximate == would end the loop just short of
  // the target. The distance is about 5.74, so steps of 0.37 arrive at the 16th; the limit of 1000
  // ends a walk that fails to land.
  while (!(cur.x == target.x && cur.y == target.y && cur.z == target.z) && steps < 1000) {
    cur = Vector3::MoveTowards(cur, target, 0.37f);
    ++steps;
  }
  EXPECT_LT(steps, 1000);
  EXPECT_EQ(cur.x, target.x);
  EXPECT_EQ(cur.y, target.y);
  EXPECT_EQ(cur.z, target.z);
  EXPECT_TRUE(Near3(Vector3::MoveTowards(Vector3::zero, Vector3(10, 0, 0), 3), Vector3(3, 0, 0)));
  // Distance and step are both zero here, where dividing by the distance would give NaN.
  Vector3 same = Vector3::MoveTowards(target, target, 0.0f);
  EXPECT_EQ(same.x, target.x);
  Vector2 t2(3, 4);
  // The step equals the distance of 5, which must count as arriving.
  Vector2 r2 = Vector2::MoveTowards(Vector2::zero, t2, 5.0f);
  EXPECT_EQ(r2.x, 3.0f);
  EXPECT_EQ(r2.y, 4.0f);
}

TEST(Vector, LerpClamps) {
  Vector3 a(0, 0, 0), b(10, 20, 30);
  EXPECT_EQ(Vector3::Lerp(a, b, 0.5f), Vector3(5, 10, 15));
  EXPECT_EQ(Vector3::Lerp(a, b, 1.5f), b);
  EXPECT_EQ(Vector3::Lerp(a, b, -1.0f), a);
  EXPECT_EQ(Vector3::LerpUnclamped(a, b, 2.0f), Vector3(20, 40, 60));
  EXPECT_EQ(Vector2::Lerp(Vector2::zero, Vector2::one, 7.0f), Vector2::one);
  EXPECT_EQ(Vector4::Lerp(Vector4::zero, Vector4::one, -7.0f), Vector4::zero);
}

TEST(Vector, AngleAndSignedAngle) {
  // A zero or tiny vector has no usable direction, and its angle is taken as 0.
  struct Case {
    Vector3 a, b;
    float deg;
  } cases[] = {
      {Vector3::right, Vector3::up, 90},        {Vector3::forward, Vector3::back, 180},
      {Vector3(1, 2, 3), Vector3(2, 4, 6), 0},  {Vector3::zero, Vector3::up, 0},
      {Vector3(1, 0, 0), Vector3(1, 1, 0), 45}, {Vector3(1e-16f, 0, 0), Vector3::up, 0},
  };
  for (const auto& c : cases) EXPECT_NEAR(Vector3::Angle(c.a, c.b), c.deg, 1e-3f);
  // Small angles stay accurate.
  float tiny = 0.01f * Mathf::Deg2Rad;
  // The cosine of 0.01 degrees rounds to 1 in a float, so an arc cosine of the dot product would
  // give 0.
  EXPECT_NEAR(Vector3::Angle(Vector3::forward, Vector3(std::sin(tiny), 0, std::cos(tiny))), 0.01f, 1e-4f);
  // Signed about an axis, consistent with quaternion rotation sense (yaw right is positive).
  EXPECT_NEAR(Vector3::SignedAngle(Vector3::forward, Vector3::right, Vector3::up), 90.0f, 1e-4f);
  EXPECT_NEAR(Vector3::SignedAngle(Vector3::forward, Vector3::left, Vector3::up), -90.0f, 1e-4f);
  EXPECT_NEAR(Vector2::Angle(Vector2::right, Vector2::up), 90.0f, 1e-4f);
  // In 2D a counter-clockwise turn is positive.
  EXPECT_NEAR(Vector2::SignedAngle(Vector2::right, Vector2::up), 90.0f, 1e-4f);
  EXPECT_NEAR(Vector2::SignedAngle(Vector2::up, Vector2::right), -90.0f, 1e-4f);
  EXPECT_EQ(Vector2::Perpendicular(Vector2::right), Vector2::up);
}

TEST(Vector, ProjectReflectClamp) {
  Vector3 v(3, 4, 5);
  // The axis need not be of unit length: the dot products give 8 / 4 = 2, and 2 * (0, 2, 0) is the
  // result. A zero axis would divide by 0, hence the zero vector expected next.
  EXPECT_EQ(Vector3::Project(v, Vector3(0, 2, 0)), Vector3(0, 4, 0));
  EXPECT_EQ(Vector3::Project(v, Vector3::zero), Vector3::zero);
  EXPECT_EQ(Vector3::ProjectOnPlane(v, Vector3::up), Vector3(3, 0, 5));
  EXPECT_EQ(Vector3::Reflect(Vector3(1, -1, 0), Vector3::up), Vector3(1, 1, 0));
  EXPECT_TRUE(Near3(Vector3::ClampMagnitude(Vector3(0, 0, 10), 2), Vector3(0, 0, 2)));
  EXPECT_EQ(Vector3::ClampMagnitude(Vector3(0, 1, 0), 2), Vector3(0, 1, 0));
  EXPECT_EQ(Vector2::Reflect(Vector2(1, -1), Vector2::up), Vector2(1, 1));
}

TEST(Vector, SmoothDampConverges) {
  Vector3 pos, vel, target(3, -4, 12);
  // vel is updated by each call and must be handed back to the next one. The 600 steps cover 10
  // seconds, 40 times the smoothing time.
  for (int i = 0; i < 600; ++i) pos = Vector3::SmoothDamp(pos, target, vel, 0.25f, 1.0f / 60.0f);
  EXPECT_TRUE(Near3(pos, target, 1e-3f));
  EXPECT_LT(vel.Magnitude(), 1e-2f);
  Vector2 p2, v2;
  for (int i = 0; i < 600; ++i) p2 = Vector2::SmoothDamp(p2, Vector2(5, 5), v2, 0.25f, 1.0f, 1.0f / 60.0f);
  EXPECT_NEAR(p2.x, 5.0f, 1e-3f);
}

TEST(Vector, RotateTowardsAndSlerp) {
  // Rotate by at most 45 degrees, magnitude by at most 1.
  Vector3 r = Vector3::RotateTowards(Vector3::forward, Vector3::right * 3.0f, 45.0f * Mathf::Deg2Rad, 1.0f);
  // The target is 90 degrees away and 3 long, so both limits apply: half the turn, and length 1 +
  // 1 = 2.
  EXPECT_NEAR(Vector3::Angle(r, Vector3::forward), 45.0f, 1e-3f);
  EXPECT_NEAR(r.Magnitude(), 2.0f, 1e-4f);
  // Angle has no sign, so this shows that the turn went towards the target.
  EXPECT_GT(r.x, 0.0f);
  // Lands exactly.
  Vector3 cur = Vector3::forward, target(0.3f, -2.0f, 0.1f);
  // The turn takes 16 steps and the growth in length 11; the remaining calls must leave the vector
  // in place.
  for (int i = 0; i < 200; ++i) cur = Vector3::RotateTowards(cur, target, 0.1f, 0.1f);
  EXPECT_EQ(cur.x, target.x);
  EXPECT_EQ(cur.y, target.y);
  EXPECT_EQ(cur.z, target.z);
  // Opposite vectors still rotate (about some perpendicular axis).
  Vector3 o = Vector3::RotateTowards(Vector3::forward, Vector3::back, 90.0f * Mathf::Deg2Rad, 0.0f);
  EXPECT_NEAR(Vector3::Angle(o, Vector3::forward), 90.0f, 1e-3f);

  Vector3 s = Vector3::Slerp(Vector3::forward, Vector3::right * 3.0f, 0.5f);
  // Direction and length are blended separately: 45 degrees, and (1 + 3) / 2 = 2.
  EXPECT_TRUE(Near3(s, Vector3(std::sqrt(0.5f), 0, std::sqrt(0.5f)) * 2.0f));
  EXPECT_EQ(Vector3::Slerp(Vector3::forward, Vector3::right, 2.0f), Vector3::right);
  EXPECT_EQ(Vector3::Slerp(Vector3::forward, Vector3::right, -2.0f), Vector3::forward);
}
