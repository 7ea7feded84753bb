/*
 * Holds the longer vector operations: smoothing, rotation, slerp and the building of perpendicular
 * vectors. The 2D SmoothDamp runs the 3D one with z = 0. Slerp clamps t and calls SlerpUnclamped,
 * which shares RotateUnitTowards with RotateTowards. That helper falls back on AnyPerpendicular,
 * as OrthoNormalize does, when two directions do not define a plane. The only state carried
 * between calls is the velocity that SmoothDamp's caller passes back in.
 */
#include <cmath>

#include "platform/math/vector2.h"
#include "platform/math/vector3.h"

Vector2 Vector2::SmoothDamp(const Vector2& current, Vector2 target, Vector2& currentVelocity, float smoothTime,
                            float maxSpeed, float deltaTime) {
  Vector3 v = currentVelocity;
  Vector3 r = Vector3::SmoothDamp(current, target, v, smoothTime, maxSpeed, deltaTime);
  currentVelocity = v;
  return r;
}

Vector3 Vector3::SmoothDamp(const Vector3& current, Vector3 target, Vector3& currentVelocity, float smoothTime,
                            float maxSpeed, float deltaTime) {
  // Written as a negated test so that a NaN step also returns here, with the velocity untouched.
  if (!(deltaTime > 0.0f)) return current;
  smoothTime = Mathf::Max(0.0001f, smoothTime);
  float omega = 2.0f / smoothTime;
  float x = omega * deltaTime;
  float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  Vector3 change = current - target;
  // Kept because target is moved below when the distance is clamped, and the overshoot test needs
  // the real one.
  Vector3 originalTo = target;
  float maxChange = maxSpeed * smoothTime;
  change = ClampMagnitude(change, maxChange);
  target = current - change;
  Vector3 temp = (currentVelocity + change * omega) * deltaTime;
  currentVelocity = (currentVelocity - temp * omega) * exp;
  Vector3 output = target + (change + temp) * exp;
  // Never overshoot the original target.
  if (Dot(originalTo - current, output - originalTo) > 0.0f) {
    output = originalTo;
    currentVelocity = Vector3();
  }
  return output;
}

Vector3 Vector3::AnyPerpendicular(const Vector3& v) {
  Vector3 n = v.Normalized();
  if (n == Vector3()) return Vector3(1.0f, 0.0f, 0.0f);
  // Cross with the axis least aligned with v.
  Vector3 a =
      std::fabs(n.x) < 0.57f ? Vector3(1, 0, 0) : (std::fabs(n.y) < 0.57f ? Vector3(0, 1, 0) : Vector3(0, 0, 1));
  // The chosen axis has a component of at most about 0.6 along n, so this cross product is never
  // close to zero length.
  return Cross(n, a).Normalized();
}

void Vector3::OrthoNormalize(Vector3& normal, Vector3& tangent) {
  normal = normal.Normalized();
  if (normal == Vector3()) normal = Vector3(0, 0, 1);
  // Needs the finished normal. A tangent that is zero or parallel to it projects to zero and is
  // replaced.
  tangent = ProjectOnPlane(tangent, normal).Normalized();
  if (tangent == Vector3()) tangent = AnyPerpendicular(normal);
}

namespace {
// Rotates unit vector a towards unit vector b by angle (radians) within their plane; when they are
// (anti)parallel, uses any perpendicular axis.
Vector3 RotateUnitTowards(const Vector3& a, const Vector3& b, float angle) {
  float d = Vector3::Dot(a, b);
  Vector3 ortho = b - a * d;  // component of b orthogonal to a
  float len = ortho.Magnitude();
  Vector3 dir = len > 1e-6f ? ortho / len : Vector3::AnyPerpendicular(a);
  return a * std::cos(angle) + dir * std::sin(angle);
}

float ClampedMove(float current, float target, float maxDelta) {
  if (current < target) return Mathf::Min(current + maxDelta, target);
  return Mathf::Max(current - maxDelta, target);
}
}  // namespace

Vector3 Vector3::RotateTowards(const Vector3& current, const Vector3& target, float maxRadiansDelta,
                               float maxMagnitudeDelta) {
  float curMag = current.Magnitude();
  float tgtMag = target.Magnitude();
  if (curMag <= 1e-6f || tgtMag <= 1e-6f) return MoveTowards(current, target, maxMagnitudeDelta);
  Vector3 a = current / curMag, b = target / tgtMag;
  // atan2 stays accurate near 0 and 180 degrees, where acos of the dot product loses precision.
  float angle = std::atan2(Cross(a, b).Magnitude(), Dot(a, b));
  float newMag = ClampedMove(curMag, tgtMag, maxMagnitudeDelta);
  if (angle <= maxRadiansDelta) {
    // Returns target itself, since b * newMag could differ from it by rounding.
    if (newMag == tgtMag) return target;
    return b * newMag;
  }
  return RotateUnitTowards(a, b, maxRadiansDelta) * newMag;
}

Vector3 Vector3::SlerpUnclamped(const Vector3& a, const Vector3& b, float t) {
  float ma = a.Magnitude(), mb = b.Magnitude();
  if (ma <= 1e-6f || mb <= 1e-6f) return LerpUnclamped(a, b, t);
  Vector3 na = a / ma, nb = b / mb;
  float angle = std::atan2(Cross(na, nb).Magnitude(), Dot(na, nb));
  float mag = ma + (mb - ma) * t;
  // t outside [0, 1] keeps turning past b, or turns away from it.
  return RotateUnitTowards(na, nb, angle * t) * mag;
}

Vector3 Vector3::Slerp(const Vector3& a, const Vector3& b, float t) {
  t = Mathf::Clamp01(t);
  if (t == 0.0f) return a;
  if (t == 1.0f) return b;
  return SlerpUnclamped(a, b, t);
}
