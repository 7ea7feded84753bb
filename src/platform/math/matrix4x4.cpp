/*
 * Builds the 4x4 transforms that carry points from object space to clip space, and takes them
 * apart again. Storage is column-major, so elements 12 to 14 hold the translation and the first
 * three columns hold the rotated, scaled axes. Builders rely on a default Matrix4x4 being the
 * identity and overwrite just the elements they need, except Perspective, which starts from zero.
 * TRS and LookAtView build on Rotate, while Determinant and Inverse share one cofactor expansion.
 */
#include "platform/math/matrix4x4.h"

#include <cmath>

Matrix4x4 Matrix4x4::Transpose() const {
  Matrix4x4 r;
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 4; ++row) r.m[c * 4 + row] = m[row * 4 + c];
  return r;
}

void Matrix4x4::NormalMatrix(float out[9]) const {
  // The letters a to i read the upper 3x3 row by row, although storage runs by column.
  float a = m[0], b = m[4], c = m[8];
  float d = m[1], e = m[5], f = m[9];
  float g = m[2], h = m[6], i = m[10];
  // Signed cofactors of row 0: they give the determinant here and are reused below as the first
  // entry of each output column.
  float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
  float det = a * A + b * B + c * C;
  // The cutoff is absolute, and a determinant at or below it gives a factor of 0 instead of a
  // division by almost nothing. Scale(2, 1, 1) has det 2, so out[0] = 1 * 0.5 = 0.5 and out[4] = 2
  // * 0.5 = 1.
  float inv = std::fabs(det) > 1e-12f ? 1.0f / det : 0.0f;
  // The inverse-transpose is the cofactor matrix over det; out is column-major
  // (out[col * 3 + row]), so each column takes one column of cofactors.
  out[0] = A * inv, out[1] = -(b * i - c * h) * inv, out[2] = (b * f - c * e) * inv;
  out[3] = B * inv, out[4] = (a * i - c * g) * inv, out[5] = -(a * f - c * d) * inv;
  out[6] = C * inv, out[7] = -(a * h - b * g) * inv, out[8] = (a * e - b * d) * inv;
}

namespace {
// Cofactor matrix (adjugate, transposed layout as in the MESA gluInvertMatrix) of a 4x4 array.
void Adjugate(const float* m, double* inv) {
  // Casting the first factor makes the whole triple product run in double, which limits
  // cancellation between terms of similar size. Entries land in the slots of the final inverse, so
  // Inverse only has to scale them.
  inv[0] = (double)m[5] * m[10] * m[15] - (double)m[5] * m[11] * m[14] - (double)m[9] * m[6] * m[15] +
           (double)m[9] * m[7] * m[14] + (double)m[13] * m[6] * m[11] - (double)m[13] * m[7] * m[10];
  inv[4] = -(double)m[4] * m[10] * m[15] + (double)m[4] * m[11] * m[14] + (double)m[8] * m[6] * m[15] -
           (double)m[8] * m[7] * m[14] - (double)m[12] * m[6] * m[11] + (double)m[12] * m[7] * m[10];
  inv[8] = (double)m[4] * m[9] * m[15] - (double)m[4] * m[11] * m[13] - (double)m[8] * m[5] * m[15] +
           (double)m[8] * m[7] * m[13] + (double)m[12] * m[5] * m[11] - (double)m[12] * m[7] * m[9];
  inv[12] = -(double)m[4] * m[9] * m[14] + (double)m[4] * m[10] * m[13] + (double)m[8] * m[5] * m[14] -
            (double)m[8] * m[6] * m[13] - (double)m[12] * m[5] * m[10] + (double)m[12] * m[6] * m[9];
  inv[1] = -(double)m[1] * m[10] * m[15] + (double)m[1] * m[11] * m[14] + (double)m[9] * m[2] * m[15] -
           (double)m[9] * m[3] * m[14] - (double)m[13] * m[2] * m[11] + (double)m[13] * m[3] * m[10];
  inv[5] = (double)m[0] * m[10] * m[15] - (double)m[0] * m[11] * m[14] - (double)m[8] * m[2] * m[15] +
           (double)m[8] * m[3] * m[14] + (double)m[12] * m[2] * m[11] - (double)m[12] * m[3] * m[10];
  inv[9] = -(double)m[0] * m[9] * m[15] + (double)m[0] * m[11] * m[13] + (double)m[8] * m[1] * m[15] -
           (double)m[8] * m[3] * m[13] - (double)m[12] * m[1] * m[11] + (double)m[12] * m[3] * m[9];
  inv[13] = (double)m[0] * m[9] * m[14] - (double)m[0] * m[10] * m[13] - (double)m[8] * m[1] * m[14] +
            (double)m[8] * m[2] * m[13] + (double)m[12] * m[1] * m[10] - (double)m[12] * m[2] * m[9];
  inv[2] = (double)m[1] * m[6] * m[15] - (double)m[1] * m[7] * m[14] - (double)m[5] * m[2] * m[15] +
           (double)m[5] * m[3] * m[14] + (double)m[13] * m[2] * m[7] - (double)m[13] * m[3] * m[6];
  inv[6] = -(double)m[0] * m[6] * m[15] + (double)m[0] * m[7] * m[14] + (double)m[4] * m[2] * m[15] -
           (double)m[4] * m[3] * m[14] - (double)m[12] * m[2] * m[7] + (double)m[12] * m[3] * m[6];
  inv[10] = (double)m[0] * m[5] * m[15] - (double)m[0] * m[7] * m[13] - (double)m[4] * m[1] * m[15] +
            (double)m[4] * m[3] * m[13] + (double)m[12] * m[1] * m[7] - (double)m[12] * m[3] * m[5];
  inv[14] = -(double)m[0] * m[5] * m[14] + (double)m[0] * m[6] * m[13] + (double)m[4] * m[1] * m[14] -
            (double)m[4] * m[2] * m[13] - (double)m[12] * m[1] * m[6] + (double)m[12] * m[2] * m[5];
  inv[3] = -(double)m[1] * m[6] * m[11] + (double)m[1] * m[7] * m[10] + (double)m[5] * m[2] * m[11] -
           (double)m[5] * m[3] * m[10] - (double)m[9] * m[2] * m[7] + (double)m[9] * m[3] * m[6];
  inv[7] = (double)m[0] * m[6] * m[11] - (double)m[0] * m[7] * m[10] - (double)m[4] * m[2] * m[11] +
           (double)m[4] * m[3] * m[10] + (double)m[8] * m[2] * m[7] - (double)m[8] * m[3] * m[6];
  inv[11] = -(double)m[0] * m[5] * m[11] + (double)m[0] * m[7] * m[9] + (double)m[4] * m[1] * m[11] -
            (double)m[4] * m[3] * m[9] - (double)m[8] * m[1] * m[7] + (double)m[8] * m[3] * m[5];
  inv[15] = (double)m[0] * m[5] * m[10] - (double)m[0] * m[6] * m[9] - (double)m[4] * m[1] * m[10] +
            (double)m[4] * m[2] * m[9] + (double)m[8] * m[1] * m[6] - (double)m[8] * m[2] * m[5];
}
}  // namespace

float Matrix4x4::Determinant() const {
  double inv[16];
  Adjugate(m, inv);
  // Expands along column 0: m[0] to m[3] pair with row 0 of the adjugate, stored at 0, 4, 8 and
  // 12.
  return static_cast<float>(m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12]);
}

Matrix4x4 Matrix4x4::Inverse() const {
  double inv[16];
  Adjugate(m, inv);
  double det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
  // Only an exact zero counts as singular, so small scales still invert; 0.0001 on each axis gives
  // a det near 1e-12. The finite check stops an infinite or NaN determinant from spreading into
  // the result.
  if (det == 0.0 || !std::isfinite(det)) return zero;
  double invDet = 1.0 / det;
  Matrix4x4 r;
  for (int i = 0; i < 16; ++i) r.m[i] = static_cast<float>(inv[i] * invDet);
  return r;
}

Matrix4x4 Matrix4x4::Translate(const Vector3& v) {
  Matrix4x4 r;
  r.m[12] = v.x;
  r.m[13] = v.y;
  r.m[14] = v.z;
  return r;
}

Matrix4x4 Matrix4x4::Scale(const Vector3& v) {
  Matrix4x4 r;
  r.m[0] = v.x;
  r.m[5] = v.y;
  r.m[10] = v.z;
  return r;
}

// Expects a unit quaternion, since nothing is normalized here and another length would distort the
// axes. For 90 degrees about +Y, y = w = 0.7071, so yy = wy = 1 and column 2 becomes (1, 0, 0): +Z
// turns to +X.
Matrix4x4 Matrix4x4::Rotate(const Quaternion& q) {
  float x2 = q.x * 2.0f, y2 = q.y * 2.0f, z2 = q.z * 2.0f;
  float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
  float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
  float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
  Matrix4x4 r;
  r.m[0] = 1.0f - (yy + zz);
  r.m[1] = xy + wz;
  r.m[2] = xz - wy;
  r.m[4] = xy - wz;
  r.m[5] = 1.0f - (xx + zz);
  r.m[6] = yz + wx;
  r.m[8] = xz + wy;
  r.m[9] = yz - wx;
  r.m[10] = 1.0f - (xx + yy);
  return r;
}

Matrix4x4 Matrix4x4::TRS(const Vector3& pos, const Quaternion& rot, const Vector3& scale) {
  Matrix4x4 r = Rotate(rot);
  // Scaling the columns in place equals multiplying by Scale on the right, without a full matrix
  // product. Row 3 is skipped because it is already zero there.
  for (int i = 0; i < 3; ++i) {
    r.m[i] *= scale.x;
    r.m[4 + i] *= scale.y;
    r.m[8 + i] *= scale.z;
  }
  r.m[12] = pos.x;
  r.m[13] = pos.y;
  r.m[14] = pos.z;
  return r;
}

// Lengths carry no sign, so a scale of -2 reads back as 2.
Vector3 Matrix4x4::GetScale() const {
  return {Vector3(m[0], m[1], m[2]).Magnitude(), Vector3(m[4], m[5], m[6]).Magnitude(),
          Vector3(m[8], m[9], m[10]).Magnitude()};
}

Quaternion Matrix4x4::GetRotation() const {
  // Dividing out each column's length removes the scale, because FromBasis needs unit axes.
  Vector3 r = Vector3(m[0], m[1], m[2]).Normalized();
  Vector3 u = Vector3(m[4], m[5], m[6]).Normalized();
  Vector3 f = Vector3(m[8], m[9], m[10]).Normalized();
  return Quaternion::FromBasis(r, u, f);
}

Matrix4x4 Matrix4x4::Perspective(float fovYDeg, float aspect, float zNear, float zFar) {
  float f = 1.0f / std::tan(fovYDeg * Mathf::Deg2Rad * 0.5f);
  // Starting from zero matters: m[15] must be 0 so that, with m[11] = -1, clip w is exactly -z in
  // eye space.
  Matrix4x4 r = zero;
  r.m[0] = f / aspect;
  r.m[5] = f;
  // With near 1 and far 3 this is -2 and m[14] is -3. At z = -1 that gives -1 / 1 = -1, and at z =
  // -3 it gives 3 / 3 = 1. A zNear of 0 would clear m[14] and flatten every depth to 1.
  r.m[10] = (zFar + zNear) / (zNear - zFar);
  r.m[11] = -1.0f;
  r.m[14] = 2.0f * zFar * zNear / (zNear - zFar);
  return r;
}

Matrix4x4 Matrix4x4::Ortho(float left, float right, float bottom, float top, float zNear, float zFar) {
  // The identity's last row keeps w at 1, so no perspective divide takes effect. Each pair of
  // bounds must differ. For left 0 and right 10, m[0] = 0.2 and m[12] = -1, mapping 0 to -1 and 10
  // to 1.
  Matrix4x4 r;
  r.m[0] = 2.0f / (right - left);
  r.m[5] = 2.0f / (top - bottom);
  r.m[10] = -2.0f / (zFar - zNear);
  r.m[12] = -(right + left) / (right - left);
  r.m[13] = -(top + bottom) / (top - bottom);
  r.m[14] = -(zFar + zNear) / (zFar - zNear);
  return r;
}

Matrix4x4 Matrix4x4::LookAtView(const Vector3& eye, const Quaternion& rotation) {
  // Inverse of T(eye) * R: [R^T | -R^T eye], then flip z (row 2) so +z forward becomes -z.
  Matrix4x4 rt = Rotate(rotation.Normalized()).Transpose();
  Vector3 t = rt.MultiplyVector(eye);
  rt.m[12] = -t.x;
  rt.m[13] = -t.y;
  rt.m[14] = -t.z;
  // Must follow the translation writes, since column 3 has to flip too. For an unrotated eye at
  // (0, 0, -5), m[14] goes from 5 to -5, placing the origin 5 units ahead.
  for (int c = 0; c < 4; ++c) rt.m[c * 4 + 2] = -rt.m[c * 4 + 2];
  return rt;
}

Matrix4x4 Matrix4x4::LookAtView(const Vector3& eye, const Vector3& target, const Vector3& up) {
  return LookAtView(eye, Quaternion::LookRotation(target - eye, up));
}
