/*
 * Implements the Mathf functions too long for the header: the damped spring, the sRGB curves and
 * the gradient noise. SmoothDamp keeps its state in the caller's currentVelocity, which must be
 * handed back on each step. The noise has no state: it hashes the corners of a unit cell through a
 * fixed table, so the same point gives the same value.
 */
#include "platform/math/mathf.h"

#include <cmath>

float Mathf::SmoothDamp(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed,
                        float deltaTime) {
  // Written as a negated test so that a NaN step returns here too.
  if (!(deltaTime > 0.0f)) return current;
  smoothTime = Max(0.0001f, smoothTime);
  float omega = 2.0f / smoothTime;
  float x = omega * deltaTime;
  float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  float originalTo = target;
  float maxChange = maxSpeed * smoothTime;
  // Limiting the distance limits the speed: maxSpeed 10 with smoothTime 0.5 lets the spring see at
  // most 5 units. The target is then moved to match, which is why originalTo is kept for the
  // overshoot test.
  change = Clamp(change, -maxChange, maxChange);
  target = current - change;
  float temp = (currentVelocity + omega * change) * deltaTime;
  currentVelocity = (currentVelocity - omega * temp) * exp;
  float output = target + (change + temp) * exp;
  // Never overshoot the original target.
  if ((originalTo - current > 0.0f) == (output > originalTo)) {
    output = originalTo;
    currentVelocity = 0.0f;
  }
  return output;
}

float Mathf::GammaToLinearSpace(float v) {
  // Negative input takes this straight part too, so pow never gets a negative base.
  if (v <= 0.04045f) return v / 12.92f;
  return std::pow((v + 0.055f) / 1.055f, 2.4f);
}

float Mathf::LinearToGammaSpace(float v) {
  if (v <= 0.0031308f) return v * 12.92f;
  return 1.055f * std::pow(v, 1.0f / 2.4f) - 0.055f;
}

namespace {
// Ken Perlin's reference permutation.
constexpr unsigned char kPerm[256] = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103, 30,  69,  142,
    8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,  197, 62,  94,  252, 219, 203,
    117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174, 20,  125, 136, 171, 168, 68,  175, 74,  165,
    71,  134, 139, 48,  27,  166, 77,  146, 158, 231, 83,  111, 229, 122, 60,  211, 133, 230, 220, 105, 92,  41,
    55,  46,  245, 40,  244, 102, 143, 54,  65,  25,  63,  161, 1,   216, 80,  73,  209, 76,  132, 187, 208, 89,
    18,  169, 200, 196, 135, 130, 116, 188, 159, 86,  164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250,
    124, 123, 5,   202, 38,  147, 118, 126, 255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,  182, 189,
    28,  42,  223, 183, 170, 213, 119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101, 155, 167, 43,  172, 9,
    129, 22,  39,  253, 19,  98,  108, 110, 79,  113, 224, 232, 178, 185, 112, 104, 218, 246, 97,  228, 251, 34,
    242, 193, 238, 210, 144, 12,  191, 179, 162, 241, 81,  51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,
    181, 199, 106, 157, 184, 84,  204, 176, 115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,  222, 114,
    67,  29,  24,  72,  243, 141, 128, 195, 78,  66,  215, 61,  156, 180};

// The mask wraps sums of a table value and a coordinate, which can reach 511.
inline int Perm(int i) { return kPerm[i & 255]; }
// Runs from 0 to 1 with zero slope at both ends, so neighbouring cells join without a crease.
inline float Fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }
inline float Grad(int hash, float x, float y) {
  // 8 gradient directions: the axes and the diagonals (diagonals scaled to unit length).
  constexpr float d = 0.70710678f;
  switch (hash & 7) {
    case 0:
      return x;
    case 1:
      return -x;
    case 2:
      return y;
    case 3:
      return -y;
    case 4:
      return (x + y) * d;
    case 5:
      return (-x + y) * d;
    case 6:
      return (x - y) * d;
    default:
      return (-x - y) * d;
  }
}
}  // namespace

float Mathf::PerlinNoise(float x, float y) {
  float fx = std::floor(x), fy = std::floor(y);
  // Wrap the lattice coordinate (works for negative values too).
  int xi = static_cast<int>(static_cast<long long>(fx) & 255);
  int yi = static_cast<int>(static_cast<long long>(fy) & 255);
  x -= fx;
  y -= fy;
  float u = Fade(x), v = Fade(y);
  // One hash per cell corner; the second letter stands for the step in y.
  int aa = Perm(Perm(xi) + yi), ab = Perm(Perm(xi) + yi + 1);
  int ba = Perm(Perm(xi + 1) + yi), bb = Perm(Perm(xi + 1) + yi + 1);
  // Each corner contributes its gradient dotted with the offset from that corner, then the results
  // are blended along x and next along y.
  float x1 = LerpUnclamped(Grad(aa, x, y), Grad(ba, x - 1.0f, y), u);
  float x2 = LerpUnclamped(Grad(ab, x, y - 1.0f), Grad(bb, x - 1.0f, y - 1.0f), u);
  float n = LerpUnclamped(x1, x2, v);  // in about [-0.71, 0.71]
  // Whole-number coordinates have n = 0 and so always return 0.5.
  return Clamp01(n * 0.70710678f + 0.5f);
}
