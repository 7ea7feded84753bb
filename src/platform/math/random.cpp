/*
 * Generates repeatable pseudo-random numbers and shapes them into ranges, points, directions and
 * rotations. Every result comes from NextUInt, which advances the four words in s_, so the same
 * state and the same calls give the same sequence. The point and direction methods retry until a
 * sample fits, so the number of draws they use varies.
 */
#include "platform/math/random.h"

#include <cmath>

namespace {
// Advances x through the reference, so successive calls yield different words from one seed.
uint64_t SplitMix64(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
// k must lie in 1 to 31; 0 would shift by the full 32 bits, which is undefined.
inline uint32_t Rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }
}  // namespace

void Random::InitState(uint64_t seed) {
  uint64_t x = seed;
  uint64_t a = SplitMix64(x), b = SplitMix64(x);
  s_ = {static_cast<uint32_t>(a), static_cast<uint32_t>(a >> 32), static_cast<uint32_t>(b),
        static_cast<uint32_t>(b >> 32)};
  if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[0] = 1;
}

void Random::SetState(const State& s) {
  s_ = s;
  // An all-zero state maps to itself, and NextUInt would then return 0 forever.
  if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[0] = 1;
}

uint32_t Random::NextUInt() {
  // xoshiro128**
  uint32_t result = Rotl(s_[1] * 5u, 7) * 9u;
  // Taken before s_[1] changes; the order of the updates below is part of the sequence.
  uint32_t t = s_[1] << 9;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = Rotl(s_[3], 11);
  return result;
}

float Random::value() {
  // 24 random bits mapped onto [0, 1] inclusive (0 and 1 are both exactly reachable).
  return static_cast<float>(NextUInt() >> 8) * (1.0f / 16777215.0f);
}

float Random::Range(float min, float max) {
  float t = value();
  float r = min + (max - min) * t;
  // Swapped bounds are accepted, and the clamp removes rounding overshoot.
  float lo = min < max ? min : max, hi = min < max ? max : min;
  return Mathf::Clamp(r, lo, hi);
}

int Random::Range(int min, int max) {
  if (max <= min) return min;
  // Widened first because max - min can overflow int. max itself is never returned.
  uint64_t range = static_cast<uint64_t>(static_cast<int64_t>(max) - static_cast<int64_t>(min));
  // Lemire's unbiased bounded integer (range <= 2^32 - 1).
  uint32_t r32 = static_cast<uint32_t>(range);
  uint64_t m = static_cast<uint64_t>(NextUInt()) * r32;
  uint32_t low = static_cast<uint32_t>(m);
  if (low < r32) {
    // This is 2^32 mod range, 6 for a range of 10; redrawing lower values of low removes the bias.
    uint32_t threshold = static_cast<uint32_t>(-r32) % r32;
    while (low < threshold) {
      m = static_cast<uint64_t>(NextUInt()) * r32;
      low = static_cast<uint32_t>(m);
    }
  }
  return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(m >> 32));
}

Vector3 Random::insideUnitSphere() {
  for (;;) {
    Vector3 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
    if (p.SqrMagnitude() <= 1.0f) return p;
  }
}

Vector2 Random::insideUnitCircle() {
  for (;;) {
    Vector2 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
    if (p.SqrMagnitude() <= 1.0f) return p;
  }
}

Vector3 Random::onUnitSphere() {
  for (;;) {
    Vector3 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
    float sq = p.SqrMagnitude();
    // The lower bound avoids dividing by a length near zero.
    if (sq <= 1.0f && sq > 1e-4f) return p / std::sqrt(sq);
  }
}

Vector2 Random::onUnitCircle() {
  for (;;) {
    Vector2 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
    float sq = p.SqrMagnitude();
    if (sq <= 1.0f && sq > 1e-4f) return p / std::sqrt(sq);
  }
}

Quaternion Random::rotation() {
  // Shoemake's uniform random rotation.
  float u1 = value(), u2 = value() * 2.0f * Mathf::PI, u3 = value() * 2.0f * Mathf::PI;
  // value() stays within [0, 1], so both roots are real, and their squares sum to 1.
  float a = std::sqrt(1.0f - u1), b = std::sqrt(u1);
  return Quaternion(a * std::sin(u2), a * std::cos(u2), b * std::sin(u3), b * std::cos(u3)).Normalized();
}
