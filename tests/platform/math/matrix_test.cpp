/*
 * Checks the 4x4 matrix against the vector and quaternion operations it should agree with, so a
 * convention changed in one type shows up here. Storage is column by column and vectors multiply
 * from the right, which makes the rightmost factor act first. View and projection follow the
 * OpenGL convention: eye space looks along -z and depth runs from -1 at the near plane to 1 at the
 * far plane.
 */
#include <gtest/gtest.h>

#include "math_test_util.h"
#include "platform/math/matrix4x4.h"

namespace {
::testing::AssertionResult NearMatrix(const Matrix4x4& a, const Matrix4x4& b, float tol = 1e-4f) {
  // Stops at the first element that is off. Its index counts down the columns, so element 13 is
  // row 1 of column 3.
  for (int i = 0; i < 16; ++i)
    if (std::fabs(a.m[i] - b.m[i]) > tol)
      return ::testing::AssertionFailure() << "element " << i << ": " << a.m[i] << " vs " << b.m[i];
  return ::testing::AssertionSuccess();
}
}  // namespace

TEST(Matrix4x4, LayoutIsColumnMajor) {
  Matrix4x4 t = Matrix4x4::Translate(Vector3(1, 2, 3));
  EXPECT_EQ(t.m[12], 1.0f);
  EXPECT_EQ(t.m[13], 2.0f);
  EXPECT_EQ(t.m[14], 3.0f);
  EXPECT_EQ(t(0, 3), 1.0f);
  EXPECT_EQ(t(2, 3), 3.0f);
  EXPECT_EQ(t.GetColumn(3), Vector4(1, 2, 3, 1));
  EXPECT_EQ(t.GetRow(0), Vector4(1, 0, 0, 1));
  EXPECT_EQ(t.GetPosition(), Vector3(1, 2, 3));
  Matrix4x4 m;
  EXPECT_EQ(m, Matrix4x4::identity);
  m(1, 2) = 5.0f;
  // Indexing takes row, then column, and storage puts the column first: (1, 2) is element 2 * 4 +
  // 1 = 9.
  EXPECT_EQ(m.m[2 * 4 + 1], 5.0f);
  EXPECT_EQ(m.Transpose()(2, 1), 5.0f);
  m.SetColumn(0, Vector4(9, 8, 7, 6));
  EXPECT_EQ(m.GetColumn(0), Vector4(9, 8, 7, 6));
  m.SetRow(3, Vector4(1, 2, 3, 4));
  EXPECT_EQ(m.GetRow(3), Vector4(1, 2, 3, 4));
  for (float v : Matrix4x4::zero.m) EXPECT_EQ(v, 0.0f);
}

TEST(Matrix4x4, TRSMatchesTransformComposition) {
  Vector3 p(1, -2, 3), s(2, 2, 2);
  Quaternion r = Quaternion::Euler(10, 70, -20);
  Matrix4x4 m = Matrix4x4::TRS(p, r, s);
  Vector3 v(0.5f, 1.5f, -2.0f);
  // A point is scaled, then rotated, then moved. MultiplyVector below leaves the move out, as
  // directions have no position.
  EXPECT_TRUE(Near3(m.MultiplyPoint3x4(v), p + r * Vector3::Scale(s, v)));
  EXPECT_TRUE(Near3(m.MultiplyPoint(v), p + r * Vector3::Scale(s, v)));
  EXPECT_TRUE(Near3(m.MultiplyVector(v), r * Vector3::Scale(s, v)));
  EXPECT_TRUE(NearMatrix(m, Matrix4x4::Translate(p) * Matrix4x4::Rotate(r) * Matrix4x4::Scale(s)));
  EXPECT_TRUE(SameRotation(m.GetRotation(), r));
  EXPECT_TRUE(Near3(m.GetScale(), s));
  // The translation takes part only because w is 1; with 0 the vector would be treated as a
  // direction.
  Vector4 h = m * Vector4(v.x, v.y, v.z, 1.0f);
  EXPECT_TRUE(Near3(Vector3(h), m.MultiplyPoint3x4(v)));

  // parent * child == a child transform nested under a parent (uniform scale).
  Vector3 cp(0, 1, 4), cs(0.5f, 0.5f, 0.5f);
  Quaternion cr = Quaternion::Euler(-30, 5, 60);
  Matrix4x4 world = m * Matrix4x4::TRS(cp, cr, cs);
  // The child's position is scaled and turned by the parent before the parent's own position is
  // added. The scales multiply to 2 * 0.5 = 1 on each axis.
  Vector3 worldPos = p + r * Vector3::Scale(s, cp);
  Quaternion worldRot = r * cr;
  Vector3 worldScale = Vector3::Scale(s, cs);
  EXPECT_TRUE(NearMatrix(world, Matrix4x4::TRS(worldPos, worldRot, worldScale)));
}

TEST(Matrix4x4, Inverse) {
  Matrix4x4 ms[] = {
      Matrix4x4::TRS(Vector3(4, 5, -6), Quaternion::Euler(33, -71, 12), Vector3(1, 2, 0.5f)),
      Matrix4x4::Perspective(60.0f, 16.0f / 9.0f, 0.1f, 100.0f),
      Matrix4x4::Ortho(-3, 5, -2, 2, 0.5f, 50.0f),
      Matrix4x4::identity,
  };
  for (const auto& m : ms) {
    // Both orders are checked, over transforms with uneven scale and over projections whose bottom
    // row is not 0, 0, 0, 1. An inverse written for plain transforms alone would fail the
    // perspective case.
    EXPECT_TRUE(NearMatrix(m * m.Inverse(), Matrix4x4::identity, 1e-4f));
    EXPECT_TRUE(NearMatrix(m.Inverse() * m, Matrix4x4::identity, 1e-4f));
  }
  // A singular matrix has no inverse and gives the zero matrix exactly, so callers can test for
  // it. A scale of 0 on one axis is enough to cause this.
  EXPECT_EQ(Matrix4x4::zero.Inverse(), Matrix4x4::zero);
  EXPECT_EQ(Matrix4x4::Scale(Vector3(1, 0, 1)).Inverse(), Matrix4x4::zero);
  EXPECT_NEAR(Matrix4x4::Scale(Vector3(2, 3, 4)).Determinant(), 24.0f, 1e-5f);
}

TEST(Matrix4x4, PerspectiveAndViewMapToNDC) {
  Vector3 eye(1, 2, 3);
  Quaternion rot = Quaternion::Euler(20, 90, 0);  // looks along +x, pitched down
  const float n = 0.1f, f = 100.0f;
  Matrix4x4 view = Matrix4x4::LookAtView(eye, rot);
  Matrix4x4 vp = Matrix4x4::Perspective(60.0f, 1.5f, n, f) * view;
  // The view is the inverse of the camera's transform followed by a z flip, which turns the
  // camera's +z forward into the -z that eye space expects.
  EXPECT_TRUE(NearMatrix(view, Matrix4x4::Scale(Vector3(1, 1, -1)) * Matrix4x4::TRS(eye, rot, Vector3::one).Inverse()));

  Vector3 fwd = rot * Vector3::forward, right = rot * Vector3::right, up = rot * Vector3::up;
  EXPECT_LT(view.MultiplyPoint3x4(eye + fwd * 5.0f).z, 0.0f);  // GL eye space looks down -z

  // MultiplyPoint divides by w, which perspective needs. MultiplyPoint3x4 is enough for the view
  // alone, whose w stays 1.
  Vector3 centre = vp.MultiplyPoint(eye + fwd * 5.0f);
  EXPECT_NEAR(centre.x, 0.0f, 1e-4f);
  EXPECT_NEAR(centre.y, 0.0f, 1e-4f);
  EXPECT_GT(centre.z, -1.0f);
  EXPECT_LT(centre.z, 1.0f);
  EXPECT_NEAR(vp.MultiplyPoint(eye + fwd * n).z, -1.0f, 1e-3f);
  EXPECT_NEAR(vp.MultiplyPoint(eye + fwd * f).z, 1.0f, 1e-3f);
  Vector3 pr = vp.MultiplyPoint(eye + fwd * 5.0f + right * 1.0f + up * 0.5f);
  EXPECT_GT(pr.x, 0.0f);  // camera right is NDC +x
  EXPECT_GT(pr.y, 0.0f);  // camera up is NDC +y
  EXPECT_LT(pr.x, 1.0f);
  EXPECT_LT(pr.y, 1.0f);
  // Top edge of the frustum at 60 degrees vertical fov.
  Vector3 top = vp.MultiplyPoint(eye + fwd * 10.0f + up * (10.0f * std::tan(30.0f * Mathf::Deg2Rad)));
  // At distance 10 with half the field of view, 30 degrees, the visible half height is 10 *
  // tan(30), about 5.77. A point there sits on the top edge, y = 1.
  EXPECT_NEAR(top.y, 1.0f, 1e-3f);
  // Behind the camera: clip w is negative.
  Vector3 b = eye - fwd * 5.0f;
  // The raw product is used because dividing by w would hide its sign, which is what tells a point
  // behind the camera from one in front.
  EXPECT_LT((vp * Vector4(b.x, b.y, b.z, 1.0f)).w, 0.0f);

  // LookAtView(eye, target, up) is the same as with LookRotation.
  Vector3 target(10, 0, -4);
  // LookRotation is called without an up vector here, so this also ties its default to
  // Vector3::up.
  EXPECT_TRUE(NearMatrix(Matrix4x4::LookAtView(eye, target, Vector3::up),
                         Matrix4x4::LookAtView(eye, Quaternion::LookRotation(target - eye))));
}

TEST(Matrix4x4, OrthoMapsBoxToNDC) {
  Matrix4x4 o = Matrix4x4::Ortho(-4, 4, -3, 3, 1, 11);
  // Eye space looks along -z: near plane at z = -1, far at z = -11.
  EXPECT_TRUE(Near3(o.MultiplyPoint(Vector3(-4, -3, -1)), Vector3(-1, -1, -1)));
  EXPECT_TRUE(Near3(o.MultiplyPoint(Vector3(4, 3, -11)), Vector3(1, 1, 1)));
  // Depth is linear in an orthographic projection, so z = -6, midway between -1 and -11, maps to
  // 0. Perspective would not put the midpoint there.
  EXPECT_TRUE(Near3(o.MultiplyPoint(Vector3(0, 0, -6)), Vector3(0, 0, 0)));
}
