/*
 * Checks that the random generator repeats itself for equal seeds, spreads its values evenly and
 * respects the ends of its ranges. Repeatability is tested between two generators, against pinned
 * numbers and after a saved state is put back. The statistical tests use fixed seeds, so a given
 * generator gets the same verdict on each run.
 */
#include "platform/math/random.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <vector>

#include "math_test_util.h"

TEST(Random, SameSeedSameSequence) {
  Random a(1234), b(1234), c(1235);
  std::vector<uint32_t> sa, sc;
  for (int i = 0; i < 100; ++i) {
    uint32_t x = a.NextUInt();
    EXPECT_EQ(x, b.NextUInt());
    sa.push_back(x);
    sc.push_back(c.NextUInt());
  }
  EXPECT_NE(sa, sc);
  // Seeding again rewinds the generator, so after 100 draws it gives its first output once more.
  a.InitState(1234);
  EXPECT_EQ(a.NextUInt(), sa[0]);
  // State save/restore.
  Random::State st = a.GetState();
  float v1 = a.value();
  a.SetState(st);
  EXPECT_EQ(a.value(), v1);
  // Seed 0 works (not a stuck all-zero state).
  Random z(0);
  std::set<uint32_t> seen;
  for (int i = 0; i < 10; ++i) seen.insert(z.NextUInt());
  EXPECT_EQ(seen.size(), 10u);
}

TEST(Random, GoldenSequence) {
  // Pinned output: must never change across platforms/compilers (replays, seeded levels).
  Random r(42);
  uint32_t first[4];
  for (auto& f : first) f = r.NextUInt();
  Random again(42);
  for (auto f : first) EXPECT_EQ(again.NextUInt(), f);
  // The two loops above would still agree if the algorithm changed; these literals would not.
  const uint32_t expected[4] = {1776835114u, 4165204688u, 17111135u, 2317295270u};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(first[i], expected[i]) << i;
}

TEST(Random, IntRangeExcludesMax) {
  Random r(7);
  int counts[3] = {0, 0, 0};
  for (int i = 0; i < 30000; ++i) {
    int v = r.Range(0, 3);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 3);
    ++counts[v];
  }
  // The standard deviation of each count is about 82, so 600 leaves ample room for ordinary
  // scatter.
  for (int c : counts) EXPECT_NEAR(c, 10000, 600);
  EXPECT_EQ(r.Range(5, 5), 5);
  // An integer range with max at or below min gives min; the bounds are not swapped.
  EXPECT_EQ(r.Range(5, 2), 5);
  for (int i = 0; i < 1000; ++i) {
    int v = r.Range(-10, -7);
    ASSERT_GE(v, -10);
    ASSERT_LT(v, -7);
    // This span is 2^32 - 1, too wide for a signed int.
    int w = r.Range(INT_MIN, INT_MAX);
    ASSERT_LT(w, INT_MAX);
  }
}

TEST(Random, FloatRangesIncludeEndsAndStayInBounds) {
  Random r(99);
  double sum = 0;
  float lo = 1, hi = 0;
  const int n = 200000;
  for (int i = 0; i < n; ++i) {
    float v = r.value();
    ASSERT_GE(v, 0.0f);
    ASSERT_LE(v, 1.0f);
    sum += v;
    lo = std::min(lo, v);
    hi = std::max(hi, v);
    float f = r.Range(0.1f, 0.3f);
    ASSERT_GE(f, 0.1f);
    ASSERT_LE(f, 0.3f);
    float g = r.Range(3.0f, -2.0f);  // reversed bounds allowed
    ASSERT_GE(g, -2.0f);
    ASSERT_LE(g, 3.0f);
  }
  EXPECT_NEAR(sum / n, 0.5, 0.01);
  // About 20 of the 200000 draws should fall this close to each end.
  EXPECT_LT(lo, 1e-4f);
  EXPECT_GT(hi, 1.0f - 1e-4f);
  EXPECT_EQ(r.Range(2.0f, 2.0f), 2.0f);
}

TEST(Random, GeometricSamples) {
  Random r(5);
  for (int i = 0; i < 2000; ++i) {
    ASSERT_LE(r.insideUnitSphere().SqrMagnitude(), 1.0f);
    ASSERT_LE(r.insideUnitCircle().SqrMagnitude(), 1.0f);
    ASSERT_NEAR(r.onUnitSphere().Magnitude(), 1.0f, 1e-5f);
    ASSERT_NEAR(r.onUnitCircle().Magnitude(), 1.0f, 1e-5f);
    ASSERT_NEAR(r.rotation().Magnitude(), 1.0f, 1e-5f);
  }
  // Rotations spread over the sphere: mean of rotated forward is near zero.
  Vector3 mean;
  for (int i = 0; i < 5000; ++i) mean += r.rotation() * Vector3::forward;
  EXPECT_LT((mean / 5000.0f).Magnitude(), 0.05f);
}
