/*
 * Gathers scalar maths as static functions, so nothing is ever stored between calls. Most
 * interpolation helpers rest on Clamp01, and the angle helpers rest on DeltaAngle, which in turn
 * uses Repeat to find the short way round. Angle results are not wrapped back into one turn, so
 * callers may see values beyond 360. Clamp, Min and Max come in float, int and mixed forms, with
 * the mixed ones computing in float as soon as one argument is floating point.
 */
#pragma once
// Scalar math helpers used by all game code.
// Angles passed to the *Angle functions are in degrees; Sin/Cos/... take radians.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <type_traits>

struct Mathf {
  static constexpr float PI = 3.14159265358979323846f;
  static constexpr float Deg2Rad = PI / 180.0f;
  static constexpr float Rad2Deg = 180.0f / PI;
  // Smallest positive (denormal) float, 1.401298e-45.
  static constexpr float Epsilon = std::numeric_limits<float>::denorm_min();
  static constexpr float Infinity = std::numeric_limits<float>::infinity();
  static constexpr float NegativeInfinity = -std::numeric_limits<float>::infinity();

  // ---- clamping / interpolation -------------------------------------------------
  static constexpr float Clamp(float value, float min, float max) {
    // A NaN value fails both comparisons and is returned as it is.
    return value < min ? min : (value > max ? max : value);
  }
  static constexpr int Clamp(int value, int min, int max) { return value < min ? min : (value > max ? max : value); }
  // Mixed argument types (e.g. Clamp(f, 0, 1)): float if any argument is floating point.
  template <class A, class B, class C>
  requires(std::is_arithmetic_v<A>&& std::is_arithmetic_v<B>&& std::is_arithmetic_v<C>) static constexpr auto Clamp(
      A value, B min, C max) {
    using R =
        std::conditional_t<std::is_floating_point_v<A> || std::is_floating_point_v<B> || std::is_floating_point_v<C>,
                           float, std::common_type_t<A, B, C>>;
    // All three are converted before comparing. Without this template, Clamp(f, 0, 1) would be
    // ambiguous between the float and int versions. A double is narrowed to float here.
    R v = static_cast<R>(value), lo = static_cast<R>(min), hi = static_cast<R>(max);
    return v < lo ? lo : (v > hi ? hi : v);
  }
  static constexpr float Clamp01(float value) { return Clamp(value, 0.0f, 1.0f); }

  // Lerp(10, 20, 0.25) is 12.5; a t of 3 is clamped and ends at b.
  static constexpr float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
  static constexpr float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
  // Clamped to [0,1]; 0 when a == b.
  static constexpr float InverseLerp(float a, float b, float value) {
    // Also works when a is larger than b: a = 10, b = 0, value 2.5 gives -7.5 / -10 = 0.75. The
    // test avoids dividing by zero.
    return a != b ? Clamp01((value - a) / (b - a)) : 0.0f;
  }
  // Moves current towards target by at most maxDelta; returns target exactly when within reach.
  static float MoveTowards(float current, float target, float maxDelta) {
    // Prevents stepping past the target. A negative maxDelta never passes this test, so the value
    // then moves away from the target.
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + Sign(target - current) * maxDelta;
  }
  // Like MoveTowards but wraps around 360 degrees.
  static float MoveTowardsAngle(float current, float target, float maxDelta) {
    // From 350 to 10 the delta is 20, so a maxDelta of 5 gives 355. Within reach the target is
    // returned as passed in, 10 and not 370, so the number can jump by a full turn while the
    // direction does not.
    float delta = DeltaAngle(current, target);
    if (-maxDelta < delta && delta < maxDelta) return target;
    return MoveTowards(current, current + delta, maxDelta);
  }
  // Shortest signed difference target - current in degrees, in (-180, 180].
  static float DeltaAngle(float current, float target) {
    // Repeat brings the difference into one turn first: 350 to 10 is -340 and becomes 20, while 10
    // to 350 is 340 and becomes -20 in the next step.
    float delta = Repeat(target - current, 360.0f);
    if (delta > 180.0f) delta -= 360.0f;
    if (delta <= -180.0f) delta += 360.0f;
    return delta;
  }
  // Halfway from 350 to 10 is 360, not 0, because the sum is not wrapped.
  static float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }
  // Hermite interpolation between from and to (t clamped).
  static constexpr float SmoothStep(float from, float to, float t) {
    t = Clamp01(t);
    // Eases in and out: t = 0.25 becomes 0.15625 and 0.5 stays 0.5.
    t = -2.0f * t * t * t + 3.0f * t * t;
    return to * t + from * (1.0f - t);
  }

  // Critically damped spring ("game programming gems 4" approximation).
  // deltaTime is required (there is no global clock); deltaTime <= 0 leaves everything unchanged.
  static float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed,
                          float deltaTime);
  // Without a speed limit. The fifth argument is deltaTime here, whereas in the six-argument form
  // that place holds maxSpeed.
  static float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime, float deltaTime) {
    return SmoothDamp(current, target, currentVelocity, smoothTime, Infinity, deltaTime);
  }
  static float SmoothDampAngle(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed,
                               float deltaTime) {
    // Restates the target as the nearest equivalent angle, so the spring takes the short way: from
    // 350, a target of 10 becomes 370.
    target = current + DeltaAngle(current, target);
    return SmoothDamp(current, target, currentVelocity, smoothTime, maxSpeed, deltaTime);
  }
  static float SmoothDampAngle(float current, float target, float& currentVelocity, float smoothTime, float deltaTime) {
    return SmoothDampAngle(current, target, currentVelocity, smoothTime, Infinity, deltaTime);
  }

  static bool Approximately(float a, float b) {
    // The tolerance is a millionth of the larger magnitude, so 1000 and 1000.0005 match. The small
    // absolute floor is needed because the comparison is strict: without it, 0 would not match 0.
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), Epsilon * 8.0f);
  }

  // Loops t so that it is in [0, length].
  static float Repeat(float t, float length) { return Clamp(t - std::floor(t / length) * length, 0.0f, length); }
  // Ping-pongs t between 0 and length.
  static float PingPong(float t, float length) {
    // One full cycle is there and back, hence twice the length: with length 3, t = 4 gives 3 - 1 =
    // 2 and t = 7 gives 1. A length of 0 would divide by zero in Repeat.
    t = Repeat(t, length * 2.0f);
    return length - std::fabs(t - length);
  }

  // ---- basic functions ----------------------------------------------------------
  static constexpr float Sign(float f) { return f >= 0.0f ? 1.0f : -1.0f; }  // 1 for 0
  static float Abs(float f) { return std::fabs(f); }
  // The smallest int has no positive counterpart, so it must not be passed.
  static constexpr int Abs(int v) { return v < 0 ? -v : v; }

  static constexpr float Min(float a, float b) { return a < b ? a : b; }
  static constexpr int Min(int a, int b) { return a < b ? a : b; }
  static constexpr float Max(float a, float b) { return a > b ? a : b; }
  static constexpr int Max(int a, int b) { return a > b ? a : b; }
  template <class A, class B>
  requires(std::is_arithmetic_v<A>&& std::is_arithmetic_v<B>) static constexpr auto Min(A a, B b) {
    using R =
        std::conditional_t<std::is_floating_point_v<A> || std::is_floating_point_v<B>, float, std::common_type_t<A, B>>;
    // Both sides are compared after conversion, so Min(2, 2.5f) returns the float 2.
    return static_cast<R>(a) < static_cast<R>(b) ? static_cast<R>(a) : static_cast<R>(b);
  }
  template <class A, class B>
  requires(std::is_arithmetic_v<A>&& std::is_arithmetic_v<B>) static constexpr auto Max(A a, B b) {
    using R =
        std::conditional_t<std::is_floating_point_v<A> || std::is_floating_point_v<B>, float, std::common_type_t<A, B>>;
    return static_cast<R>(a) > static_cast<R>(b) ? static_cast<R>(a) : static_cast<R>(b);
  }
  // Empty list returns 0.
  static constexpr float Min(std::initializer_list<float> values) {
    // The early return is needed because the next line reads the first element.
    if (values.size() == 0) return 0.0f;
    float m = *values.begin();
    for (float v : values) m = v < m ? v : m;
    return m;
  }
  static constexpr int Min(std::initializer_list<int> values) {
    if (values.size() == 0) return 0;
    int m = *values.begin();
    for (int v : values) m = v < m ? v : m;
    return m;
  }
  static constexpr float Max(std::initializer_list<float> values) {
    if (values.size() == 0) return 0.0f;
    float m = *values.begin();
    for (float v : values) m = v > m ? v : m;
    return m;
  }
  static constexpr int Max(std::initializer_list<int> values) {
    if (values.size() == 0) return 0;
    int m = *values.begin();
    for (int v : values) m = v > m ? v : m;
    return m;
  }

  static float Sqrt(float f) { return std::sqrt(f); }
  static float Sin(float f) { return std::sin(f); }
  static float Cos(float f) { return std::cos(f); }
  static float Tan(float f) { return std::tan(f); }
  static float Asin(float f) { return std::asin(f); }
  static float Acos(float f) { return std::acos(f); }
  static float Atan(float f) { return std::atan(f); }
  // Takes y before x, and uses both signs to give an angle over the full circle, in radians.
  static float Atan2(float y, float x) { return std::atan2(y, x); }
  static float Pow(float f, float p) { return std::pow(f, p); }
  static float Exp(float p) { return std::exp(p); }
  static float Log(float f) { return std::log(f); }
  // Change of base: Log(8, 2) is about 3. A base of 1 has a logarithm of 0 and cannot be used.
  static float Log(float f, float base) { return std::log(f) / std::log(base); }
  static float Log10(float f) { return std::log10(f); }
  static float Floor(float f) { return std::floor(f); }
  static float Ceil(float f) { return std::ceil(f); }
  // Round half to even (2.5 -> 2, 3.5 -> 4, -2.5 -> -2), independent of the FP rounding mode.
  static float Round(float f) {
    float r = std::floor(f);
    float diff = f - r;
    if (diff > 0.5f) return r + 1.0f;
    if (diff < 0.5f) return r;
    // Reached only on an exact half; the even neighbour wins. For -2.5, r is -3, which is odd, so
    // the result is -2.
    return std::fmod(r, 2.0f) == 0.0f ? r : r + 1.0f;
  }
  // Goes down for negatives too: -1.5 gives -2, where a plain cast would give -1. The result has
  // to fit in an int.
  static int FloorToInt(float f) { return static_cast<int>(std::floor(f)); }
  static int CeilToInt(float f) { return static_cast<int>(std::ceil(f)); }
  static int RoundToInt(float f) { return static_cast<int>(Round(f)); }

  // Classic (improved) 2D gradient noise, deterministic, result in [0, 1].
  static float PerlinNoise(float x, float y);

  // sRGB transfer functions.
  static float GammaToLinearSpace(float value);
  // The inverse of GammaToLinearSpace, up to rounding.
  static float LinearToGammaSpace(float value);

  // ---- powers of two -------------------------------------------------------------
  static constexpr bool IsPowerOfTwo(int value) { return value > 0 && (value & (value - 1)) == 0; }
  // Smallest power of two >= value; 1 for value <= 1; saturates at 2^30.
  static constexpr int NextPowerOfTwo(int value) {
    if (value <= 1) return 1;
    // The next power, 2^31, does not fit in an int.
    if (value > (1 << 30)) return 1 << 30;
    // Subtracting 1 first lets an exact power map to itself. The shifts then copy the top bit into
    // every lower one: 9 becomes 8, then 15, and adding 1 gives 16, while 8 becomes 7 and returns
    // to 8.
    uint32_t v = static_cast<uint32_t>(value) - 1u;
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    v |= v >> 8;
    v |= v >> 16;
    return static_cast<int>(v + 1u);
  }
  // Nearest power of two (ties go up); 1 for value <= 1.
  static constexpr int ClosestPowerOfTwo(int value) {
    int next = NextPowerOfTwo(value);
    int prev = next >> 1;
    // Happens only when next is 1, which has no smaller power of two.
    if (prev == 0) return next;
    // For 6 both neighbours are 2 away, so the strict comparison picks 8; 5 is nearer to 4.
    return (value - prev < next - value) ? prev : next;
  }
};
