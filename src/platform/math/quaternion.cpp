#include "platform/math/quaternion.h"

#include <cmath>

Quaternion Quaternion::AngleAxis(float angleDeg, const Vector3& axis) {
  float len = axis.Magnitude();
  if (len < 1e-12f) return Quaternion();
  float half = angleDeg * Mathf::Deg2Rad * 0.5f;
  float s = std::sin(half) / len;
  return {axis.x * s, axis.y * s, axis.z * s, std::cos(half)};
}

Quaternion Quaternion::Euler(float x, float y, float z) {
  // q = qY * qX * qZ: roll (z) first, then pitch (x), then yaw (y).
  double hx = x * (3.14159265358979323846 / 360.0);
  double hy = y * (3.14159265358979323846 / 360.0);
  double hz = z * (3.14159265358979323846 / 360.0);
  double sx = std::sin(hx), cx = std::cos(hx);
  double sy = std::sin(hy), cy = std::cos(hy);
  double sz = std::sin(hz), cz = std::cos(hz);
  // qY * qX = (cy sx, sy cx, -sy sx, cy cx)
  double ax = cy * sx, ay = sy * cx, az = -sy * sx, aw = cy * cx;
  // (a) * qZ with qZ = (0, 0, sz, cz)
  return {static_cast<float>(ax * cz + ay * sz), static_cast<float>(ay * cz - ax * sz),
          static_cast<float>(aw * sz + az * cz), static_cast<float>(aw * cz - az * sz)};
}

void Quaternion::ToAngleAxis(float& angleDeg, Vector3& axis) const {
  Quaternion q = Normalized();
  float s = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
  angleDeg = 2.0f * std::atan2(s, q.w) * Mathf::Rad2Deg;  // [0, 360]
  if (s < 1e-7f) {
    axis = Vector3(1.0f, 0.0f, 0.0f);
    if (angleDeg < 1e-3f || angleDeg > 360.0f - 1e-3f) angleDeg = 0.0f;
    return;
  }
  axis = Vector3(q.x / s, q.y / s, q.z / s);
}

float Quaternion::Angle(const Quaternion& a, const Quaternion& b) {
  // Relative rotation r = a^-1 * b; angle = 2 * atan2(|r.xyz|, |r.w|) (precise for small angles).
  Quaternion r = Inverse(a.Normalized()) * b.Normalized();
  float v = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
  return 2.0f * std::atan2(v, std::fabs(r.w)) * Mathf::Rad2Deg;
}

Quaternion Quaternion::SlerpUnclamped(const Quaternion& a, const Quaternion& bIn, float t) {
  Quaternion b = bIn;
  float cosom = Dot(a, b);
  if (cosom < 0.0f) {  // shortest path
    cosom = -cosom;
    b = {-b.x, -b.y, -b.z, -b.w};
  }
  float wa, wb;
  if (cosom > 0.9995f) {
    wa = 1.0f - t;
    wb = t;
  } else {
    float omega = std::acos(Mathf::Clamp(cosom, -1.0f, 1.0f));
    float sinom = std::sin(omega);
    wa = std::sin((1.0f - t) * omega) / sinom;
    wb = std::sin(t * omega) / sinom;
  }
  return Quaternion(a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb).Normalized();
}

Quaternion Quaternion::Slerp(const Quaternion& a, const Quaternion& b, float t) {
  t = Mathf::Clamp01(t);
  return SlerpUnclamped(a, b, t);
}

Quaternion Quaternion::LerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
  float s = Dot(a, b) < 0.0f ? -1.0f : 1.0f;
  float wa = 1.0f - t, wb = t * s;
  return Quaternion(a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb).Normalized();
}

Quaternion Quaternion::Lerp(const Quaternion& a, const Quaternion& b, float t) {
  return LerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion Quaternion::RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta) {
  float angle = Angle(from, to);
  if (angle == 0.0f || maxDegreesDelta >= angle) return to;
  return SlerpUnclamped(from, to, maxDegreesDelta / angle);
}

Quaternion Quaternion::FromToRotation(const Vector3& fromIn, const Vector3& toIn) {
  Vector3 from = fromIn.Normalized(), to = toIn.Normalized();
  if (from == Vector3() || to == Vector3()) return Quaternion();
  float d = Vector3::Dot(from, to);
  if (d < -1.0f + 1e-6f) {
    Vector3 axis = Vector3::AnyPerpendicular(from);
    return {axis.x, axis.y, axis.z, 0.0f};  // 180 degrees about axis
  }
  Vector3 c = Vector3::Cross(from, to);
  return Quaternion(c.x, c.y, c.z, 1.0f + d).Normalized();
}

Quaternion Quaternion::FromBasis(const Vector3& r, const Vector3& u, const Vector3& f) {
  // Rotation matrix with columns r, u, f: R(row, col).
  float m00 = r.x, m10 = r.y, m20 = r.z;
  float m01 = u.x, m11 = u.y, m21 = u.z;
  float m02 = f.x, m12 = f.y, m22 = f.z;
  float trace = m00 + m11 + m22;
  Quaternion q;
  if (trace > 0.0f) {
    float s = std::sqrt(trace + 1.0f) * 2.0f;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.Normalized();
}

Quaternion Quaternion::LookRotation(const Vector3& forward, const Vector3& up) {
  Vector3 f = forward.Normalized();
  if (f == Vector3()) return Quaternion();
  Vector3 r = Vector3::Cross(up, f);
  if (r.SqrMagnitude() < 1e-12f) {
    // up is zero or parallel to forward: shortest rotation taking +z to f.
    return FromToRotation(Vector3(0.0f, 0.0f, 1.0f), f);
  }
  r = r.Normalized();
  Vector3 u = Vector3::Cross(f, r);
  return FromBasis(r, u, f);
}

namespace {
double WrapDeg(double a) {
  a = std::fmod(a, 360.0);
  if (a < 0.0) a += 360.0;
  // Snap float noise around 0/360 to 0 so simple cases read back cleanly.
  if (a < 1e-5 || a > 360.0 - 1e-5) a = 0.0;
  return a;
}
}  // namespace

Vector3 Quaternion::eulerAngles() const {
  // R = Ry(y) Rx(x) Rz(z):
  //   R12 = -sin x;  R02 = sin y cos x;  R22 = cos y cos x;  R10 = cos x sin z;  R11 = cos x cos z.
  double qx = x, qy = y, qz = z, qw = w;
  double n = std::sqrt(qx * qx + qy * qy + qz * qz + qw * qw);
  if (n < 1e-20) return Vector3();
  qx /= n;
  qy /= n;
  qz /= n;
  qw /= n;
  double r00 = 1.0 - 2.0 * (qy * qy + qz * qz);
  double r01 = 2.0 * (qx * qy - qw * qz);
  double r02 = 2.0 * (qx * qz + qw * qy);
  double r10 = 2.0 * (qx * qy + qw * qz);
  double r11 = 1.0 - 2.0 * (qx * qx + qz * qz);
  double r12 = 2.0 * (qy * qz - qw * qx);
  double r22 = 1.0 - 2.0 * (qx * qx + qy * qy);
  constexpr double kRad2Deg = 180.0 / 3.14159265358979323846;

  double cosX = std::sqrt(r10 * r10 + r11 * r11);
  double ex, ey, ez;
  if (cosX < 1e-5) {
    // Gimbal pole: all yaw/roll into y, z = 0.
    if (-r12 > 0.0) {  // x = +90: R00 = cos(y - z), R01 = sin(y - z)
      ex = 90.0;
      ey = std::atan2(r01, r00) * kRad2Deg;
    } else {  // x = -90: R00 = cos(y + z), R01 = -sin(y + z)
      ex = -90.0;
      ey = std::atan2(-r01, r00) * kRad2Deg;
    }
    ez = 0.0;
  } else {
    ex = std::atan2(-r12, cosX) * kRad2Deg;
    ey = std::atan2(r02, r22) * kRad2Deg;
    // z from the residual rotation Rz = Rx^T Ry^T R, so the three angles stay consistent
    // even when x is close to a pole.
    double hy = ey / kRad2Deg * 0.5, hx = ex / kRad2Deg * 0.5;
    double sy = std::sin(hy), cy = std::cos(hy), sx = std::sin(hx), cx = std::cos(hx);
    // a = qY * qX; residual = conj(a) * q
    double ax = cy * sx, ay = sy * cx, az = -sy * sx, aw = cy * cx;
    // conj(a) = (-ax, -ay, -az, aw); residual z and w components:
    double rz = aw * qz - ax * qy + ay * qx - az * qw;
    double rw = aw * qw + ax * qx + ay * qy + az * qz;
    ez = 2.0 * std::atan2(rz, rw) * kRad2Deg;
  }
  return {static_cast<float>(WrapDeg(ex)), static_cast<float>(WrapDeg(ey)), static_cast<float>(WrapDeg(ez))};
}
