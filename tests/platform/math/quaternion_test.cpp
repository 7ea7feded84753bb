/*
 * Fixes the rotation conventions the rest of the code relies on: which way positive angles turn,
 * the order in which they combine, and how angles are read back. Most checks compare rotations or
 * rotated vectors rather than raw fields, because q and -q describe the same rotation and several
 * angle triples can too. Raw fields and exact equality are used where a result must land on a
 * given value. Degenerate inputs such as zero vectors, opposite directions and the pitch poles
 * have settled results of their own.
 */
#include "platform/math/quaternion.h"

#include <gtest/gtest.h>

#include "math_test_util.h"

namespace {
const Vector3 kFwd = Vector3::forward, kUp = Vector3::up, kRight = Vector3::right;
}

// The axes-and-angles contract: what positive rotations do to the basis vectors.
TEST(Quaternion, EulerContractTable) {
  struct Case {
    Vector3 euler;
    Vector3 in;
    Vector3 out;
    const char* what;
  } cases[] = {
      {{0, 90, 0}, kFwd, kRight, "yaw +90 turns forward to right"},
      {{0, -90, 0}, kFwd, Vector3::left, "yaw -90 turns forward to left"},
      {{90, 0, 0}, kFwd, Vector3::down, "pitch +90 looks down"},
      {{-90, 0, 0}, kFwd, kUp, "pitch -90 looks up"},
      {{0, 0, 90}, kRight, kUp, "roll +90 turns right to up"},
      {{0, 180, 0}, kFwd, Vector3::back, "yaw 180 turns around"},
      {{90, 90, 0}, kFwd, Vector3::down, "pitch then yaw: still down"},
      {{0, 90, 90}, kRight, kUp, "roll first, then yaw about up"},
      {{90, 0, 90}, kRight, kFwd, "roll then pitch: right->up->forward"},
  };
  for (const auto& c : cases) EXPECT_TRUE(Near3(Quaternion::Euler(c.euler) * c.in, c.out)) << c.what;
  EXPECT_LT((Quaternion::Euler(30, 0, 0) * kFwd).y, 0.0f);  // positive pitch is down
  EXPECT_GT((Quaternion::Euler(0, 30, 0) * kFwd).x, 0.0f);  // positive yaw is right
  // AngleAxis agrees with Euler.
  EXPECT_TRUE(SameRotation(Quaternion::AngleAxis(90, kUp), Quaternion::Euler(0, 90, 0)));
  EXPECT_TRUE(SameRotation(Quaternion::AngleAxis(90, kRight), Quaternion::Euler(90, 0, 0)));
  EXPECT_TRUE(SameRotation(Quaternion::AngleAxis(90, kFwd), Quaternion::Euler(0, 0, 90)));
}

// In a product the right factor acts first, so roll is applied, then pitch, then yaw. The grid has
// 9 * 7 * 5 = 315 combinations and includes pitches of 90 and -90, where yaw and roll turn about
// the same line.
TEST(Quaternion, EulerIsYawTimesPitchTimesRoll) {
  for (float x = -180; x <= 180; x += 45)
    for (float y = -180; y <= 180; y += 60)
      for (float z = -180; z <= 180; z += 90) {
        Quaternion expected =
            Quaternion::AngleAxis(y, kUp) * Quaternion::AngleAxis(x, kRight) * Quaternion::AngleAxis(z, kFwd);
        EXPECT_TRUE(SameRotation(Quaternion::Euler(x, y, z), expected)) << x << "," << y << "," << z;
      }
}

TEST(Quaternion, EulerReadBackTable) {
  // At a pitch of 90 only yaw minus roll can be recovered, so (90, 30, 20) reads as y = 30 - 20 =
  // 10. At -90 it is their sum: 30 + 20 = 50. Away from the poles the angles come back in [0,
  // 360), so -30 reads as 330.
  struct Case {
    Vector3 in;
    Vector3 out;
  } cases[] = {
      {{0, 0, 0}, {0, 0, 0}},        {{0, 90, 0}, {0, 90, 0}},           {{-90, 0, 0}, {270, 0, 0}},
      {{90, 0, 0}, {90, 0, 0}},      {{30, 0, 0}, {30, 0, 0}},           {{0, 0, 45}, {0, 0, 45}},
      {{10, 20, 30}, {10, 20, 30}},  {{-30, -40, -50}, {330, 320, 310}}, {{0, 450, 0}, {0, 90, 0}},
      {{0, -90, 0}, {0, 270, 0}},    {{180, 0, 0}, {0, 180, 180}},  // x folded into [-90, 90]
      {{90, 30, 20}, {90, 10, 0}},                                  // pole: yaw/roll merged into y, z = 0
      {{-90, 30, 20}, {270, 50, 0}},
  };
  for (const auto& c : cases) {
    Vector3 e = Quaternion::Euler(c.in).eulerAngles();
    // SameAngle accepts 359.9999 for 0, so the table alone cannot see an angle that lands just
    // under a full turn. The plain checks after the loop do.
    EXPECT_TRUE(SameAngle(e.x, c.out.x) && SameAngle(e.y, c.out.y) && SameAngle(e.z, c.out.z))
        << "Euler(" << c.in.x << "," << c.in.y << "," << c.in.z << ") read (" << e.x << "," << e.y << "," << e.z << ")";
  }
  // Simple cases read back cleanly, not as 359.9999.
  Vector3 e = Quaternion::Euler(0, 90, 0).eulerAngles();
  EXPECT_NEAR(e.x, 0.0f, 1e-3f);
  EXPECT_NEAR(e.y, 90.0f, 1e-3f);
  EXPECT_NEAR(e.z, 0.0f, 1e-3f);
  e = Quaternion::Euler(-90, 0, 0).eulerAngles();
  EXPECT_NEAR(e.x, 270.0f, 1e-3f);
  EXPECT_NEAR(e.y, 0.0f, 1e-3f);
  EXPECT_NEAR(e.z, 0.0f, 1e-3f);
}

TEST(Quaternion, EulerRoundTripGrid) {
  // Includes the poles and angles just beside them.
  const float xs[] = {-180, -135, -90.01f, -90, -89.99f, -45, 0, 15, 45, 89.99f, 90, 90.01f, 135, 180};
  for (float x : xs)
    for (float y = -180; y <= 180; y += 30)
      for (float z = -180; z <= 180; z += 45) {
        Quaternion q = Quaternion::Euler(x, y, z);
        Vector3 e = q.eulerAngles();
        // The upper bound is strict: a tiny negative angle that rounds to 360 when wrapped must
        // come back as 0.
        for (float a : {e.x, e.y, e.z}) {
          EXPECT_GE(a, 0.0f);
          EXPECT_LT(a, 360.0f);
        }
        // Pitch is confined to [-90, 90], stored as 0 to 90 or 270 to 360. Steeper inputs are
        // expressed through yaw and roll instead, as 180 becomes (0, 180, 180).
        EXPECT_TRUE(e.x <= 90.0f || e.x >= 270.0f) << e.x;
        // The rotations are compared, not the angles, since the triple read back may differ from
        // the one put in. The tolerance is twice the default, leaving room for the loss of
        // precision near the poles.
        EXPECT_TRUE(SameRotation(Quaternion::Euler(e), q, 0.02f))
            << x << "," << y << "," << z << " -> " << e.x << "," << e.y << "," << e.z;
        Quaternion s;
        s.SetEulerAngles(e);
        EXPECT_TRUE(SameRotation(s, q, 0.02f));
      }
}

TEST(Quaternion, ProductOrder) {
  Quaternion yaw = Quaternion::AngleAxis(90, kUp), pitch = Quaternion::AngleAxis(90, kRight);
  // (yaw * pitch) applies pitch first: forward -> down, then yaw leaves down alone.
  EXPECT_TRUE(Near3((yaw * pitch) * kFwd, Vector3::down));
  // (pitch * yaw) applies yaw first: forward -> right, then pitch about right leaves it.
  EXPECT_TRUE(Near3((pitch * yaw) * kFwd, kRight));
  Quaternion a = Quaternion::Euler(10, 20, 30), b = Quaternion::Euler(-40, 50, 60);
  Vector3 v(0.3f, -1.2f, 2.0f);
  EXPECT_TRUE(Near3((a * b) * v, a * (b * v)));
  Quaternion c = a;
  // The new factor goes on the right, so b acts before a, just as in a * b.
  c *= b;
  EXPECT_TRUE(SameRotation(c, a * b));
  EXPECT_TRUE(SameRotation(a * Quaternion::Inverse(a), Quaternion::identity));
  EXPECT_TRUE(Near3(Quaternion::Inverse(a) * (a * v), v));
}

TEST(Quaternion, DefaultEqualityNormalize) {
  Quaternion d;
  EXPECT_EQ(d.w, 1.0f);  // default is identity
  EXPECT_EQ(Quaternion::identity, Quaternion(0, 0, 0, 1));
  Quaternion q = Quaternion::Euler(10, 20, 30);
  // Equality ignores the overall sign, which is why code that needs identical fields must compare
  // x, y, z and w itself.
  EXPECT_TRUE(q == Quaternion(-q.x, -q.y, -q.z, -q.w));  // q and -q are the same rotation
  EXPECT_TRUE(q != Quaternion::Euler(10, 21, 30));
  // The length is the square root of 8. Scaled to 1, z and w are both about 0.7071, the sine and
  // cosine of 45 degrees, which is a 90 degree turn about forward.
  Quaternion big(0, 0, 2, 2);
  EXPECT_NEAR(big.Normalized().Magnitude(), 1.0f, 1e-6f);
  big.Normalize();
  EXPECT_TRUE(SameRotation(big, Quaternion::AngleAxis(90, kFwd)));
  // A zero quaternion has no direction to scale, so it becomes the identity instead of NaN.
  EXPECT_EQ(Quaternion(0, 0, 0, 0).Normalized(), Quaternion::identity);
}

TEST(Quaternion, AngleAxisAndAngle) {
  Vector3 axis = Vector3(1, 2, -3).Normalized();
  for (float deg : {0.001f, 0.5f, 37.0f, 90.0f, 179.0f}) {
    Quaternion q = Quaternion::AngleAxis(deg, axis);
    // The allowed error grows with the angle, from about 0.001 degrees for the smallest to about
    // 0.0028 for 179.
    EXPECT_NEAR(Quaternion::Angle(Quaternion::identity, q), deg, 1e-3f + deg * 1e-5f) << deg;
    float outAngle;
    Vector3 outAxis;
    q.ToAngleAxis(outAngle, outAxis);
    EXPECT_NEAR(outAngle, deg, 2e-2f);
    // At 0.001 degrees the vector part is only about 0.0000087 long, too little to recover an axis
    // from reliably, so just the angle is checked there.
    if (deg > 0.1f) {
      EXPECT_TRUE(Near3(outAxis, axis, 1e-3f));
    }
  }
  EXPECT_NEAR(Quaternion::Angle(Quaternion::Euler(0, 10, 0), Quaternion::Euler(0, 350, 0)), 20.0f, 1e-3f);
  float angle;
  Vector3 ax;
  // No rotation means no particular axis, yet a unit vector must still come back so that callers
  // can use it without a check.
  Quaternion::identity.ToAngleAxis(angle, ax);
  EXPECT_EQ(angle, 0.0f);
  EXPECT_NEAR(ax.Magnitude(), 1.0f, 1e-6f);
  EXPECT_EQ(Quaternion::AngleAxis(30, Vector3::zero), Quaternion::identity);
}

TEST(Quaternion, SlerpLerpClampAndShortestPath) {
  Quaternion a = Quaternion::identity, b = Quaternion::AngleAxis(90, kUp);
  EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 0.5f), Quaternion::AngleAxis(45, kUp)));
  EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 2.0f), b));
  EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, -1.0f), a));
  EXPECT_TRUE(SameRotation(Quaternion::Lerp(a, b, 2.0f), b));
  EXPECT_TRUE(SameRotation(Quaternion::Lerp(a, b, -1.0f), a));
  // A straight blend of two unit quaternions is shorter than 1 in between, so Lerp has to
  // normalise its result.
  EXPECT_NEAR(Quaternion::Lerp(a, b, 0.3f).Magnitude(), 1.0f, 1e-6f);
  // Unclamped, t = 2 carries the 90 degree turn on to 180, where Slerp stops at 90.
  EXPECT_TRUE(SameRotation(Quaternion::SlerpUnclamped(a, b, 2.0f), Quaternion::AngleAxis(180, kUp)));
  // Shortest path even when b is stored negated.
  Quaternion nb(-b.x, -b.y, -b.z, -b.w);
  // Taken literally, the way to the negated quaternion is the long one. The sign has to be flipped
  // before blending so that the midpoint is still 45 degrees.
  EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, nb, 0.5f), Quaternion::AngleAxis(45, kUp)));
  EXPECT_TRUE(SameRotation(Quaternion::Lerp(a, nb, 0.5f), Quaternion::AngleAxis(45, kUp)));
}

TEST(Quaternion, RotateTowardsLandsExactly) {
  Quaternion from = Quaternion::Euler(0, 0, 0), to = Quaternion::Euler(20, 130, -10);
  Quaternion step = Quaternion::RotateTowards(from, to, 10.0f);
  EXPECT_NEAR(Quaternion::Angle(from, step), 10.0f, 1e-2f);
  Quaternion cur = from;
  int i = 0;
  // Fields are compared one by one because == would also accept the negated quaternion. Two
  // rotations are at most 180 degrees apart, so steps of 7 need no more than 26 rounds; reaching
  // 100 means the target is being missed.
  for (; i < 100 && !(cur.x == to.x && cur.y == to.y && cur.z == to.z && cur.w == to.w); ++i)
    cur = Quaternion::RotateTowards(cur, to, 7.0f);
  EXPECT_LT(i, 100);
  EXPECT_EQ(cur.x, to.x);
  EXPECT_EQ(cur.w, to.w);
}

TEST(Quaternion, FromToRotationCases) {
  // The first four opposite pairs have a zero cross product, so it gives no axis and a
  // perpendicular one must be chosen. The last pair is a hair off opposite, where the cross
  // product is tiny but not zero. The pair scaled by 5 shows that length does not matter.
  struct Case {
    Vector3 from, to;
  } cases[] = {
      {kFwd, kRight},
      {kFwd, Vector3::back},
      {kUp, Vector3::down},
      {kRight, Vector3::left},
      {Vector3(1, 2, 3), Vector3(-1, -2, -3)},
      {Vector3(1, 2, 3), Vector3(1, 2, 3) * 5.0f},
      {Vector3(0.3f, -1, 2), Vector3(-4, 0.5f, 1)},
      {Vector3(1, 1, 1), Vector3(-1, -1, -1.00001f)},
  };
  for (const auto& c : cases) {
    Quaternion q = Quaternion::FromToRotation(c.from, c.to);
    EXPECT_NEAR(q.Magnitude(), 1.0f, 1e-5f);
    EXPECT_TRUE(Near3(q * c.from.Normalized(), c.to.Normalized(), 1e-4f))
        << c.from.x << "," << c.from.y << "," << c.from.z << " -> " << c.to.x << "," << c.to.y << "," << c.to.z;
  }
  // A zero vector has no direction, so either argument being zero means no rotation.
  EXPECT_EQ(Quaternion::FromToRotation(Vector3::zero, kUp), Quaternion::identity);
  EXPECT_EQ(Quaternion::FromToRotation(kUp, Vector3::zero), Quaternion::identity);
  EXPECT_EQ(Quaternion::FromToRotation(kUp, kUp), Quaternion::identity);
}

TEST(Quaternion, LookRotationCases) {
  EXPECT_EQ(Quaternion::LookRotation(kFwd), Quaternion::identity);
  EXPECT_EQ(Quaternion::LookRotation(Vector3::zero), Quaternion::identity);
  EXPECT_TRUE(SameRotation(Quaternion::LookRotation(kRight), Quaternion::Euler(0, 90, 0)));
  EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::down), Quaternion::Euler(90, 0, 0)));
  // Several rows leave up without a usable direction: forward runs parallel to it, points straight
  // against it, or up is zero. The result must still be a unit rotation that faces forward.
  struct Case {
    Vector3 fwd, up;
  } cases[] = {
      {kRight, kUp},
      {Vector3(1, 1, 1), kUp},
      {Vector3(0.2f, -3, 1), kUp},
      {Vector3::down, kUp},
      {kUp, kUp},
      {Vector3(0, 5, 0), kUp},
      {kFwd, Vector3::zero},
      {Vector3(1, 0, 1), Vector3(1, 1, 0)},
      {kFwd, Vector3::down},
  };
  for (const auto& c : cases) {
    Quaternion q = Quaternion::LookRotation(c.fwd, c.up);
    EXPECT_NEAR(q.Magnitude(), 1.0f, 1e-5f);
    EXPECT_TRUE(Near3(q * kFwd, c.fwd.Normalized(), 1e-4f));
    Vector3 u = q * kUp;
    EXPECT_NEAR(Vector3::Dot(u, q * kFwd), 0.0f, 1e-4f);
    // Up is as close as possible to the requested up (when not parallel).
    Vector3 want = Vector3::ProjectOnPlane(c.up, c.fwd.Normalized()).Normalized();
    if (want != Vector3::zero) {
      EXPECT_TRUE(Near3(u, want, 1e-4f));
    }
  }
  // Roll comes from the up vector.
  EXPECT_TRUE(SameRotation(Quaternion::LookRotation(kFwd, kRight), Quaternion::Euler(0, 0, -90)));
}
