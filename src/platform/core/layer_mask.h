#pragma once
// A set of physics layers (bit i = layer i). Scene files write it as a list
// of layer names or an integer.

#include <cstdint>

struct LayerMask {
  int value = 0;
  constexpr LayerMask() = default;
  constexpr LayerMask(int v) : value(v) {}
  constexpr operator int() const { return value; }
  constexpr bool Contains(int layer) const { return layer >= 0 && layer < 32 && (value & (1 << layer)) != 0; }
  static constexpr LayerMask Everything() { return LayerMask(-1); }
};
