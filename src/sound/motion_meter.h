#pragma once
// How fast something goes, measured from where it is frame after frame: over
// the ground for a walker (`horizontal`), in any direction for a lift. A body moved by fixed steps shows no motion in
// some frames and twice as much in the next, so the speed is smoothed over `kSmoothing` seconds; a jump faster than
// `teleport` m/s (a respawn, a platform snapping back) counts as no motion at all.

#include <algorithm>

#include "platform/math/vector3.h"

struct MotionMeter {
  static constexpr float kSmoothing = 0.15f;  // seconds
  bool horizontal = true;

  // The distance walked since the last call (0 on the first, or after a jump).
  float Measure(const Vector3& at, float dt, float teleport) {
    if (!tracking) {
      last = at;
      tracking = true;
      return 0;
    }
    if (dt <= 0) return 0;  // paused
    Vector3 moved = at - last;
    if (horizontal) moved.y = 0;
    last = at;
    float distance = moved.Magnitude();
    if (distance > teleport * dt) distance = 0;
    speed += (distance / dt - speed) * std::min(1.0f, dt / kSmoothing);
    return distance;
  }
  void Reset() {
    tracking = false;
    speed = 0;
  }

  Vector3 last;
  bool tracking = false;
  float speed = 0;  // m/s
};
