#pragma once
// Seeded deterministic random generator (xoshiro128**, seeded via splitmix64).
// NOT global: each World owns one. The same seed gives the same sequence on every platform and
// standard library (no std distributions are used).

#include <array>
#include <cstdint>

#include "platform/math/quaternion.h"
#include "platform/math/vector2.h"
#include "platform/math/vector3.h"

class Random {
 public:
  using State = std::array<uint32_t, 4>;

  explicit Random(uint64_t seed = 0) { InitState(seed); }
  void InitState(uint64_t seed);

  // Save/restore (e.g. for save games or replays).
  State GetState() const { return s_; }
  void SetState(const State& s);

  uint32_t NextUInt();
  // Uniform in [0, 1], both ends INCLUSIVE (24-bit resolution).
  float value();
  // Uniform between min and max, both ends inclusive; min > max is allowed (like lerp).
  float Range(float min, float max);
  // Uniform integer in [min, max); returns min when max <= min. Unbiased.
  int Range(int min, int max);
  Vector3 insideUnitSphere();
  Vector2 insideUnitCircle();
  Vector3 onUnitSphere();
  Vector2 onUnitCircle();
  // Uniformly distributed rotation.
  Quaternion rotation();

 private:
  State s_{};
};
