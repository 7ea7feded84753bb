// Color, Color32, Rect, Bounds.
#include <gtest/gtest.h>

#include "math_test_util.h"
#include "platform/math/bounds.h"
#include "platform/math/color.h"
#include "platform/math/rect.h"

TEST(Color, ConstantsAndArithmetic) {
  Color d;
  EXPECT_EQ(d.r, 0.0f);
  EXPECT_EQ(d.a, 0.0f);
  EXPECT_EQ(Color(0.1f, 0.2f, 0.3f).a, 1.0f);
  EXPECT_EQ(Color::yellow, Color(1, 0.92f, 0.016f, 1));
  EXPECT_EQ(Color::grey, Color::gray);
  EXPECT_EQ(Color::gray, Color(0.5f, 0.5f, 0.5f, 1));
  EXPECT_EQ(Color::clear, Color(0, 0, 0, 0));
  EXPECT_EQ(Color::magenta, Color(1, 0, 1, 1));
  // Arithmetic includes alpha and does not clamp: opaque plus opaque gives alpha 2, opaque minus
  // opaque gives 0.
  EXPECT_EQ(Color::red + Color::blue, Color(1, 0, 1, 2));
  EXPECT_EQ(Color::white - Color::red, Color(0, 1, 1, 0));
  EXPECT_EQ(Color::white * Color::cyan, Color::cyan);
  EXPECT_EQ(Color::white * 0.5f, Color(0.5f, 0.5f, 0.5f, 0.5f));
  EXPECT_EQ(0.5f * Color::white, Color::white / 2.0f);
  // Equality has a tolerance, so the EXPECT_EQ checks on whole colors accept small rounding errors
  // as well.
  EXPECT_TRUE(Color(1, 1, 1, 1) == Color(1, 1, 1, 1 + 1e-6f));
  EXPECT_EQ(Color::Lerp(Color::black, Color::white, 2.0f), Color::white);
  EXPECT_EQ(Color::Lerp(Color::black, Color::white, 0.5f), Color(0.5f, 0.5f, 0.5f, 1));
  EXPECT_EQ(Color::LerpUnclamped(Color::black, Color::white, 2.0f), Color(2, 2, 2, 1));
  EXPECT_NEAR(Color::white.grayscale(), 1.0f, 1e-6f);
  EXPECT_NEAR(Color::red.grayscale(), 0.299f, 1e-6f);
  EXPECT_EQ(Color(0.2f, 0.9f, 0.4f, 5).maxColorComponent(), 0.9f);
}

TEST(Color, GammaLinearHSV) {
  EXPECT_NEAR(Color(0.5f, 0.5f, 0.5f).linear().r, 0.2140f, 1e-3f);
  EXPECT_EQ(Color(0.5f, 0.5f, 0.5f, 0.3f).linear().a, 0.3f);
  Color c(0.1f, 0.5f, 0.9f, 1);
  EXPECT_EQ(c.linear().gamma(), c);
  EXPECT_EQ(Color::HSVToRGB(0, 1, 1), Color::red);
  EXPECT_EQ(Color::HSVToRGB(1.0f / 3.0f, 1, 1), Color::green);
  EXPECT_EQ(Color::HSVToRGB(2.0f / 3.0f, 1, 1), Color::blue);
  EXPECT_EQ(Color::HSVToRGB(0.5f, 0, 0.25f), Color(0.25f, 0.25f, 0.25f, 1));
  // With false as the last argument a value of 2 comes out as 1.
  EXPECT_EQ(Color::HSVToRGB(0, 1, 2, false), Color::red);
  for (Color in : {Color(0.2f, 0.4f, 0.9f), Color(0.9f, 0.1f, 0.3f), Color(0.5f, 0.8f, 0.1f)}) {
    float h, s, v;
    Color::RGBToHSV(in, h, s, v);
    EXPECT_GE(h, 0.0f);
    // Hue must wrap to stay in 0..1. The second color has more blue than green, so its raw hue is
    // (0.1 - 0.3) / 0.8 / 6, about -0.04, which becomes 0.96.
    EXPECT_LT(h, 1.0f);
    EXPECT_TRUE(Color::HSVToRGB(h, s, v) == in);
  }
}

TEST(Color32, Conversions) {
  Color32 d;
  EXPECT_EQ(d, Color32(0, 0, 0, 0));
  // Channels are clamped, scaled and rounded: 0.5 * 255 = 127.5 gives 128.
  EXPECT_EQ(Color32(Color(1.2f, -0.1f, 0.5f, 1.0f)), Color32(255, 0, 128, 255));
  EXPECT_EQ(Color32(Color(0.2f, 0.0f, 0.0f, 0.0f)).r, 51);  // 51.0 rounds to 51
  Color c = Color32(255, 0, 51, 255);
  EXPECT_EQ(c, Color(1, 0, 0.2f, 1));
  EXPECT_EQ(Color32::Lerp(Color32(0, 0, 0, 0), Color32(255, 100, 10, 255), 0.5f), Color32(128, 50, 5, 128));
  EXPECT_EQ(Color32::Lerp(Color32(0, 0, 0, 0), Color32(255, 100, 10, 255), 3.0f), Color32(255, 100, 10, 255));
}

TEST(Rect, AccessorsAndSetters) {
  Rect r(1, 2, 10, 20);
  EXPECT_EQ(r.xMin(), 1.0f);
  EXPECT_EQ(r.xMax(), 11.0f);
  EXPECT_EQ(r.yMin(), 2.0f);
  EXPECT_EQ(r.yMax(), 22.0f);
  EXPECT_EQ(r.center(), Vector2(6, 12));
  EXPECT_EQ(r.position(), Vector2(1, 2));
  EXPECT_EQ(r.size(), Vector2(10, 20));
  r.SetXMin(3);  // keeps xMax
  EXPECT_EQ(r.xMax(), 11.0f);
  EXPECT_EQ(r.width, 8.0f);
  r.SetYMin(0);
  EXPECT_EQ(r.yMax(), 22.0f);
  r.SetXMax(5);  // keeps xMin
  EXPECT_EQ(r.xMin(), 3.0f);
  EXPECT_EQ(r.width, 2.0f);
  r.SetYMax(4);
  EXPECT_EQ(r, Rect(3, 0, 2, 4));
  // MinMaxRect takes two corners while the constructor takes a corner and a size: 4 - 1 = 3 wide,
  // 8 - 2 = 6 high.
  EXPECT_EQ(Rect::MinMaxRect(1, 2, 4, 8), Rect(1, 2, 3, 6));
  EXPECT_NE(Rect(0, 0, 1, 1), Rect(0, 0, 1, 2));
}

TEST(Rect, ContainsAndOverlaps) {
  Rect r(0, 0, 10, 10), neg(10, 10, -10, -10);  // same area, negative size
  // Points on the low edges are inside and points on the high edges are outside, so a point on a
  // shared edge belongs to one of two adjoining rects. For neg the rule goes by the sorted edges:
  // 0 is inside and 10 outside, although neg starts at 10.
  struct Case {
    Vector2 p;
    bool in;
  } cases[] = {
      {{0, 0}, true}, {{5, 5}, true}, {{9.99f, 9.99f}, true}, {{10, 5}, false}, {{5, 10}, false}, {{-0.01f, 5}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(r.Contains(c.p), c.in) << c.p.x << "," << c.p.y;
    EXPECT_EQ(neg.Contains(c.p), c.in) << "negative size " << c.p.x << "," << c.p.y;
  }
  EXPECT_TRUE(r.Overlaps(Rect(9, 9, 5, 5)));
  EXPECT_FALSE(r.Overlaps(Rect(10, 0, 5, 5)));  // touching edges only
  // The negative size extends from 12 back to 8, which overlaps r between 8 and 10.
  EXPECT_TRUE(r.Overlaps(Rect(12, 12, -4, -4)));
}

TEST(Bounds, Basics) {
  // The second argument is the full size; extents hold half of it.
  Bounds b(Vector3(1, 2, 3), Vector3(2, 4, 6));
  EXPECT_EQ(b.extents, Vector3(1, 2, 3));
  EXPECT_EQ(b.size(), Vector3(2, 4, 6));
  EXPECT_EQ(b.min(), Vector3(0, 0, 0));
  EXPECT_EQ(b.max(), Vector3(2, 4, 6));
  EXPECT_TRUE(b.Contains(Vector3(0, 0, 0)));
  EXPECT_TRUE(b.Contains(Vector3(1, 1, 1)));
  EXPECT_FALSE(b.Contains(Vector3(3, 1, 1)));
  b.SetMinMax(Vector3(-1, -1, -1), Vector3(1, 1, 1));
  EXPECT_EQ(b.center, Vector3::zero);
  b.Encapsulate(Vector3(3, 0, 0));
  EXPECT_EQ(b.min(), Vector3(-1, -1, -1));
  EXPECT_EQ(b.max(), Vector3(3, 1, 1));
  // This box spans y from -6 to -4 and fits inside b on x and z, so only the minimum y moves.
  b.Encapsulate(Bounds(Vector3(0, -5, 0), Vector3(2, 2, 2)));
  EXPECT_EQ(b.min(), Vector3(-1, -6, -1));
  // Expand adds 2 to the whole size, which moves each face by 1.
  b.Expand(2.0f);
  EXPECT_EQ(b.min(), Vector3(-2, -7, -2));
  EXPECT_EQ(b.max(), Vector3(4, 2, 2));
  Bounds u(Vector3::zero, Vector3(2, 2, 2));
  EXPECT_TRUE(u.Intersects(Bounds(Vector3(2, 0, 0), Vector3(2, 2, 2))));  // touching
  EXPECT_FALSE(u.Intersects(Bounds(Vector3(2.1f, 0, 0), Vector3(2, 2, 2))));
  // Each coordinate is clamped to -1..1 by itself: 5 becomes 1, 0.5 stays, -3 becomes -1.
  EXPECT_EQ(u.ClosestPoint(Vector3(5, 0.5f, -3)), Vector3(1, 0.5f, -1));
  EXPECT_EQ(u.ClosestPoint(Vector3(0.2f, 0.3f, 0.4f)), Vector3(0.2f, 0.3f, 0.4f));
  // The nearest point is (1, 1, 0), so the result is 3 * 3 + 4 * 4.
  EXPECT_FLOAT_EQ(u.SqrDistance(Vector3(4, 5, 0)), 25.0f);
  EXPECT_FLOAT_EQ(u.SqrDistance(Vector3::zero), 0.0f);
}

TEST(Bounds, IntersectRay) {
  Bounds u(Vector3::zero, Vector3(2, 2, 2));
  // dist is a length in world units, not a multiple of d: a direction of length 10 still gives 4.
  // The last ray enters at the edge (-1, -1), 4 away on both axes, hence sqrt(16 + 16).
  struct Case {
    Vector3 o, d;
    bool hit;
    float dist;
  } cases[] = {
      {{0, 0, -5}, {0, 0, 1}, true, 4.0f},
      {{0, 0, -5}, {0, 0, 10}, true, 4.0f},  // direction need not be unit
      {{0, 0, -5}, {0, 0, -1}, false, 0},    // box behind the ray
      {{0, 3, -5}, {0, 0, 1}, false, 0},     // parallel miss
      {{0, 0, 0}, {1, 0, 0}, true, 0.0f},    // inside
      {{-5, -5, 0}, {1, 1, 0}, true, std::sqrt(32.0f)},
  };
  for (const auto& c : cases) {
    float dist = -1;
    EXPECT_EQ(u.IntersectRay(c.o, c.d, dist), c.hit);
    if (c.hit) {
      EXPECT_NEAR(dist, c.dist, 1e-4f);
    }
  }
}
