/*
 * Pins down the scalar math helpers by value: clamping, interpolation, angle wrapping, rounding,
 * damping, noise and powers of two. EXPECT_EQ on floats marks results that must be exact, such as
 * landing on a target, while the tolerant checks cover computed values. The tables hold the ties
 * and boundary cases where a plausible rewrite would give a different answer.
 */
#include "platform/math/mathf.h"

#include <gtest/gtest.h>

#include <climits>

#include "math_test_util.h"

TEST(Mathf, Constants) {
  EXPECT_FLOAT_EQ(Mathf::Epsilon, 1.401298e-45f);
  // This value is the smallest positive float, a denormal. The check fails if denormals are
  // flushed to zero.
  EXPECT_GT(Mathf::Epsilon, 0.0f);
  EXPECT_TRUE(std::isinf(Mathf::Infinity) && Mathf::Infinity > 0);
  EXPECT_TRUE(std::isinf(Mathf::NegativeInfinity) && Mathf::NegativeInfinity < 0);
  EXPECT_NEAR(180.0f * Mathf::Deg2Rad, Mathf::PI, 1e-6f);
  EXPECT_NEAR(Mathf::PI * Mathf::Rad2Deg, 180.0f, 1e-4f);
}

TEST(Mathf, ClampLerpInverseLerp) {
  EXPECT_EQ(Mathf::Clamp(5, 0, 3), 3);
  EXPECT_EQ(Mathf::Clamp(-5, 0, 3), 0);
  EXPECT_FLOAT_EQ(Mathf::Clamp(0.5f, 0, 1), 0.5f);  // mixed argument types compile
  EXPECT_FLOAT_EQ(Mathf::Clamp(2.0f, 0.0f, 1.0f), 1.0f);
  EXPECT_FLOAT_EQ(Mathf::Clamp01(-3.0f), 0.0f);
  EXPECT_FLOAT_EQ(Mathf::Lerp(0, 10, 2.0f), 10.0f);
  EXPECT_FLOAT_EQ(Mathf::Lerp(0, 10, -1.0f), 0.0f);
  EXPECT_FLOAT_EQ(Mathf::LerpUnclamped(0, 10, 2.0f), 20.0f);
  EXPECT_FLOAT_EQ(Mathf::InverseLerp(2, 4, 3), 0.5f);
  EXPECT_FLOAT_EQ(Mathf::InverseLerp(2, 4, 9), 1.0f);
  // A descending range works too: (3.5 - 4) / (2 - 4) = 0.25.
  EXPECT_FLOAT_EQ(Mathf::InverseLerp(4, 2, 3.5f), 0.25f);
  // An empty range would divide zero by zero, and the rule is to return 0 instead of NaN.
  EXPECT_FLOAT_EQ(Mathf::InverseLerp(3, 3, 3), 0.0f);
  EXPECT_FLOAT_EQ(Mathf::SmoothStep(0, 10, 0.5f), 5.0f);
  EXPECT_FLOAT_EQ(Mathf::SmoothStep(0, 10, 3.0f), 10.0f);
  EXPECT_FLOAT_EQ(Mathf::Min({3.0f, -1.0f, 2.0f}), -1.0f);
  EXPECT_EQ(Mathf::Max({3, 7, 2}), 7);
  EXPECT_FLOAT_EQ(Mathf::Max(1, 2.5f), 2.5f);
}

TEST(Mathf, MoveTowardsLandsExactly) {
  // When the remaining gap is no larger than the step, the target itself must be returned. Adding
  // the step could miss it by a rounding error, and loops that wait for equality, like the one
  // below, would not end.
  EXPECT_EQ(Mathf::MoveTowards(0.1f, 0.3f, 0.2000001f), 0.3f);
  EXPECT_FLOAT_EQ(Mathf::MoveTowards(0.0f, 10.0f, 3.0f), 3.0f);
  EXPECT_FLOAT_EQ(Mathf::MoveTowards(0.0f, -10.0f, 3.0f), -3.0f);
  float v = 0.0f;
  // Fourteen steps of 0.07 reach about 0.98 and the fifteenth lands on 1. The cap of 100 turns a
  // failure to land into a failed check rather than a hang.
  for (int i = 0; i < 100 && v != 1.0f; ++i) v = Mathf::MoveTowards(v, 1.0f, 0.07f);
  EXPECT_EQ(v, 1.0f);
  // Angles go the short way round and land exactly.
  EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(350.0f, 10.0f, 5.0f), 355.0f);
  // The way from 350 to 10 is 20 degrees, less than the step, so the target comes back as given,
  // 10 and not 370.
  EXPECT_EQ(Mathf::MoveTowardsAngle(350.0f, 10.0f, 30.0f), 10.0f);
}

// Results lie in (-180, 180], so half turns in either direction give +180. For 0 to 190 the short
// way is 190 - 360 = -170, and 0 to 540 reduces to 180.
TEST(Mathf, DeltaAngleTable) {
  struct Case {
    float a, b, expected;
  } cases[] = {
      {0, 10, 10},   {10, 0, -10},  {0, 190, -170}, {0, -190, 170}, {10, 350, -20}, {350, 10, 20},
      {0, 180, 180}, {180, 0, 180}, {0, -180, 180}, {0, 540, 180},  {720, 0, 0},    {-45, 45, 90},
  };
  for (const auto& c : cases) {
    float d = Mathf::DeltaAngle(c.a, c.b);
    EXPECT_NEAR(d, c.expected, 1e-4f) << c.a << " -> " << c.b;
    EXPECT_GT(d, -180.0f);
    EXPECT_LE(d, 180.0f);
  }
  // The result is not wrapped back into [0, 360): 350 + 20 * 0.5 = 360.
  EXPECT_NEAR(Mathf::LerpAngle(350, 10, 0.5f), 360.0f, 1e-4f);
  EXPECT_NEAR(Mathf::LerpAngle(350, 10, 5.0f), 370.0f, 1e-4f);  // t clamped
}

TEST(Mathf, RepeatPingPongSignAbs) {
  EXPECT_FLOAT_EQ(Mathf::Repeat(370.0f, 360.0f), 10.0f);
  EXPECT_FLOAT_EQ(Mathf::Repeat(-10.0f, 360.0f), 350.0f);
  EXPECT_FLOAT_EQ(Mathf::PingPong(3.0f, 2.0f), 1.0f);
  // PingPong repeats every twice the length: 5 is 1 into the second period of 4 and still rising.
  // 3 is on the way back down from 2, which also gives 1.
  EXPECT_FLOAT_EQ(Mathf::PingPong(5.0f, 2.0f), 1.0f);
  EXPECT_FLOAT_EQ(Mathf::PingPong(1.5f, 2.0f), 1.5f);
  // Zero counts as positive, so Sign returns 1 or -1 for these inputs and not 0.
  EXPECT_EQ(Mathf::Sign(0.0f), 1.0f);
  EXPECT_EQ(Mathf::Sign(3.0f), 1.0f);
  EXPECT_EQ(Mathf::Sign(-0.1f), -1.0f);
  EXPECT_EQ(Mathf::Abs(-3), 3);
  EXPECT_FLOAT_EQ(Mathf::Abs(-2.5f), 2.5f);
}

TEST(Mathf, Approximately) {
  EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0f + 1e-7f));
  EXPECT_FALSE(Mathf::Approximately(1.0f, 1.0001f));
  EXPECT_TRUE(Mathf::Approximately(0.0f, 0.0f));
  EXPECT_FALSE(Mathf::Approximately(0.0f, 1e-30f));
  EXPECT_TRUE(Mathf::Approximately(1e6f, 1e6f + 0.5f));
}

TEST(Mathf, RoundHalfToEven) {
  // Ties go to the even neighbour, so 0.5 and 2.5 round down while 1.5 and 3.5 round up. This
  // differs from std::round, which takes 2.5 to 3.
  struct Case {
    float in;
    int out;
  } cases[] = {
      {0.5f, 0}, {1.5f, 2}, {2.5f, 2},   {3.5f, 4},   {-0.5f, 0}, {-1.5f, -2}, {-2.5f, -2},
      {2.4f, 2}, {2.6f, 3}, {-2.6f, -3}, {-2.4f, -2}, {0.0f, 0},  {7.0f, 7},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Mathf::RoundToInt(c.in), c.out) << c.in;
    EXPECT_EQ(Mathf::Round(c.in), static_cast<float>(c.out)) << c.in;
  }
  EXPECT_EQ(Mathf::FloorToInt(-1.5f), -2);
  EXPECT_EQ(Mathf::CeilToInt(-1.5f), -1);
  EXPECT_EQ(Mathf::CeilToInt(1.2f), 2);
}

TEST(Mathf, SmoothDampConverges) {
  float pos = 0.0f, vel = 0.0f, maxSeen = 0.0f;
  const float dt = 1.0f / 60.0f;
  for (int i = 0; i < 600; ++i) {
    // The velocity is passed by reference and carries the motion from one call to the next, so one
    // variable must serve one motion and be reset before another. 600 steps of 1/60 s cover ten
    // seconds.
    pos = Mathf::SmoothDamp(pos, 10.0f, vel, 0.3f, dt);
    maxSeen = std::max(maxSeen, pos);
  }
  EXPECT_NEAR(pos, 10.0f, 1e-3f);
  EXPECT_LE(maxSeen, 10.0f);  // never overshoots
  EXPECT_NEAR(vel, 0.0f, 1e-2f);

  // maxSpeed caps the speed.
  pos = 0.0f;
  vel = 0.0f;
  // With six arguments the maximum speed comes before the time step; with five, the last one is
  // the time step. Sixty steps make one second, so at speed 2 the position can reach at most 2.
  for (int i = 0; i < 60; ++i) pos = Mathf::SmoothDamp(pos, 100.0f, vel, 0.1f, 2.0f, dt);
  EXPECT_LE(pos, 2.0f + 1e-3f);
  EXPECT_GT(pos, 1.5f);

  // deltaTime 0 changes nothing (no division by zero).
  vel = 1.0f;
  EXPECT_EQ(Mathf::SmoothDamp(3.0f, 5.0f, vel, 0.3f, 0.0f), 3.0f);
  EXPECT_EQ(vel, 1.0f);

  // Angles take the short way: 350 -> 10 ends at 370 (== 10).
  float ang = 350.0f;
  vel = 0.0f;
  for (int i = 0; i < 600; ++i) ang = Mathf::SmoothDampAngle(ang, 10.0f, vel, 0.2f, dt);
  EXPECT_TRUE(SameAngle(ang, 10.0f, 1e-2f)) << ang;
  // Ending near 370 shows that the angle went up through 360. The long way down would finish near
  // 10 and still satisfy SameAngle.
  EXPECT_GT(ang, 355.0f);
}

TEST(Mathf, PerlinNoise) {
  float lo = 1.0f, hi = 0.0f;
  for (int i = 0; i < 200; ++i)
    for (int j = 0; j < 200; ++j) {
      // The samples run from -17 to about 17.4 and from -9 to about 17.1, so negative coordinates
      // and many cells are covered. The fractional steps keep most points off the lattice, where
      // the noise is flat at 0.5.
      float n = Mathf::PerlinNoise(i * 0.173f - 17.0f, j * 0.131f - 9.0f);
      ASSERT_GE(n, 0.0f);
      ASSERT_LE(n, 1.0f);
      lo = std::min(lo, n);
      hi = std::max(hi, n);
    }
  EXPECT_LT(lo, 0.3f);  // actually varies
  EXPECT_GT(hi, 0.7f);
  EXPECT_EQ(Mathf::PerlinNoise(3.7f, -2.2f), Mathf::PerlinNoise(3.7f, -2.2f));
  EXPECT_FLOAT_EQ(Mathf::PerlinNoise(4.0f, 7.0f), 0.5f);  // zero at lattice points
  // Continuity: small steps give small changes.
  EXPECT_NEAR(Mathf::PerlinNoise(1.3f, 2.7f), Mathf::PerlinNoise(1.3001f, 2.7f), 1e-3f);
}

TEST(Mathf, PowersOfTwo) {
  // Ties in the closest power go upward: 3 gives 4, 6 gives 8 and 96 gives 128, whereas 5 is
  // nearer to 4. Zero and negative inputs are not powers of two and yield 1 from both functions.
  struct Case {
    int v;
    bool isPow;
    int next;
    int closest;
  } cases[] = {
      {1, true, 1, 1},        {2, true, 2, 2},       {3, false, 4, 4},         {5, false, 8, 4}, {6, false, 8, 8},
      {100, false, 128, 128}, {96, false, 128, 128}, {1024, true, 1024, 1024}, {0, false, 1, 1}, {-4, false, 1, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Mathf::IsPowerOfTwo(c.v), c.isPow) << c.v;
    EXPECT_EQ(Mathf::NextPowerOfTwo(c.v), c.next) << c.v;
    EXPECT_EQ(Mathf::ClosestPowerOfTwo(c.v), c.closest) << c.v;
  }
}
