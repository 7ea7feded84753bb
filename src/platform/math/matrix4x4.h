#pragma once
// 4x4 matrix, COLUMN-MAJOR storage m[col * 4 + row] (upload with glUniformMatrix4fv(..., GL_FALSE, m)).
// Vectors are columns: M * v; (A * B) * v == A * (B * v), i.e. B is applied first.
//
// CAMERA CONVENTIONS
//   Engine cameras look along their local +z (+y up, +x right), like every other object.
//   OpenGL eye space looks along -z. So:
//     - LookAtView(eye, rotation) returns the world -> eye matrix: the inverse of the camera's
//       TRS, followed by a z flip (Scale(1, 1, -1)). Points in front of the camera get eye z < 0.
//     - Perspective(...) and Ortho(...) are the standard OpenGL projections; they expect eye
//       space (camera looking along -z) and produce clip space with NDC z in [-1, 1]
//       (-1 at near, +1 at far).
//   Hence Perspective(fov, aspect, n, f) * LookAtView(eye, rot) maps a world point in front of
//   the camera, between near and far, into NDC [-1, 1]^3 (after the perspective divide).

#include <cassert>

#include "platform/math/quaternion.h"
#include "platform/math/vector3.h"
#include "platform/math/vector4.h"

struct Matrix4x4 {
  // Default: IDENTITY.
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  constexpr Matrix4x4() = default;
  // From four columns.
  constexpr Matrix4x4(const Vector4& c0, const Vector4& c1, const Vector4& c2, const Vector4& c3)
      : m{c0.x, c0.y, c0.z, c0.w, c1.x, c1.y, c1.z, c1.w, c2.x, c2.y, c2.z, c2.w, c3.x, c3.y, c3.z, c3.w} {}

  float& operator()(int row, int col) {
    assert(row >= 0 && row < 4 && col >= 0 && col < 4);
    return m[col * 4 + row];
  }
  float operator()(int row, int col) const {
    assert(row >= 0 && row < 4 && col >= 0 && col < 4);
    return m[col * 4 + row];
  }
  // Flat index into the column-major array.
  float& operator[](int i) {
    assert(i >= 0 && i < 16);
    return m[i];
  }
  float operator[](int i) const {
    assert(i >= 0 && i < 16);
    return m[i];
  }
  const float* data() const { return m; }

  Vector4 GetColumn(int c) const { return {m[c * 4], m[c * 4 + 1], m[c * 4 + 2], m[c * 4 + 3]}; }
  Vector4 GetRow(int r) const { return {m[r], m[4 + r], m[8 + r], m[12 + r]}; }
  void SetColumn(int c, const Vector4& v) {
    m[c * 4] = v.x;
    m[c * 4 + 1] = v.y;
    m[c * 4 + 2] = v.z;
    m[c * 4 + 3] = v.w;
  }
  void SetRow(int r, const Vector4& v) {
    m[r] = v.x;
    m[4 + r] = v.y;
    m[8 + r] = v.z;
    m[12 + r] = v.w;
  }
  // Translation part (column 3).
  Vector3 GetPosition() const { return {m[12], m[13], m[14]}; }
  // Rotation of a TRS matrix (scale removed; assumes no shear / negative scale).
  Quaternion GetRotation() const;
  // Length of each of the first three columns.
  Vector3 GetScale() const;

  Matrix4x4 operator*(const Matrix4x4& b) const {
    Matrix4x4 r;
    for (int c = 0; c < 4; ++c)
      for (int row = 0; row < 4; ++row)
        r.m[c * 4 + row] = m[row] * b.m[c * 4] + m[4 + row] * b.m[c * 4 + 1] + m[8 + row] * b.m[c * 4 + 2] +
                           m[12 + row] * b.m[c * 4 + 3];
    return r;
  }
  Matrix4x4& operator*=(const Matrix4x4& b) { return *this = *this * b; }
  Vector4 operator*(const Vector4& v) const {
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12] * v.w, m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13] * v.w,
            m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14] * v.w, m[3] * v.x + m[7] * v.y + m[11] * v.z + m[15] * v.w};
  }
  // Exact elementwise comparison.
  bool operator==(const Matrix4x4& b) const {
    for (int i = 0; i < 16; ++i)
      if (m[i] != b.m[i]) return false;
    return true;
  }
  bool operator!=(const Matrix4x4& b) const { return !(*this == b); }

  // Full projective transform of a point: (M * (p, 1)).xyz / w.
  Vector3 MultiplyPoint(const Vector3& p) const {
    Vector4 r = *this * Vector4(p.x, p.y, p.z, 1.0f);
    float inv = 1.0f / r.w;
    return {r.x * inv, r.y * inv, r.z * inv};
  }
  // Affine transform of a point (ignores the bottom row).
  Vector3 MultiplyPoint3x4(const Vector3& p) const {
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
  }
  // Direction transform (upper 3x3 only).
  Vector3 MultiplyVector(const Vector3& v) const {
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
            m[2] * v.x + m[6] * v.y + m[10] * v.z};
  }

  // General inverse; returns the zero matrix when singular.
  Matrix4x4 Inverse() const;
  Matrix4x4 Transpose() const;
  float Determinant() const;
  // Inverse transpose of the upper 3x3, column-major, so normals stay normal
  // under any scale (zero when singular).
  void NormalMatrix(float out[9]) const;
  static Matrix4x4 Inverse(const Matrix4x4& a) { return a.Inverse(); }
  static Matrix4x4 Transpose(const Matrix4x4& a) { return a.Transpose(); }

  // Translate(pos) * Rotate(rot) * Scale(scale): scale first, then rotate, then translate.
  static Matrix4x4 TRS(const Vector3& pos, const Quaternion& rot, const Vector3& scale);
  static Matrix4x4 Translate(const Vector3& v);
  static Matrix4x4 Rotate(const Quaternion& q);
  static Matrix4x4 Scale(const Vector3& v);
  // OpenGL perspective projection (eye space looks along -z), fovY in degrees.
  static Matrix4x4 Perspective(float fovYDeg, float aspect, float zNear, float zFar);
  // OpenGL orthographic projection (eye space looks along -z; near/far are distances).
  static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);
  // World -> GL eye matrix for an engine camera at `eye` with `rotation` (camera looks along
  // its +z). Equal to Scale(1,1,-1) * TRS(eye, rotation, one).Inverse().
  static Matrix4x4 LookAtView(const Vector3& eye, const Quaternion& rotation);
  // Same, for a camera at eye looking at target (LookRotation(target - eye, up)).
  static Matrix4x4 LookAtView(const Vector3& eye, const Vector3& target, const Vector3& up);

  static const Matrix4x4 identity, zero;
};

inline const Matrix4x4 Matrix4x4::identity{};
inline const Matrix4x4 Matrix4x4::zero{Vector4(), Vector4(), Vector4(), Vector4()};
