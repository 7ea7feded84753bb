#pragma once
// Small timed motions for interface elements and props: move or scale a
// transform, or drive any float through a setter, over a duration with an
// easing curve, on the scaled game clock or the unscaled one (menus keep
// moving while the game is paused). Tweens run in the animation system and
// stop by themselves when their target object is destroyed.

#include <functional>

#include "platform/core/object.h"
#include "platform/math/vector3.h"

class World;
class Transform;
class GameObject;

enum class Ease { Linear, InQuad, OutQuad, InOutQuad, InCubic, OutCubic, InOutCubic, OutBack, InOutSine };

float Evaluate(Ease ease, float t);

struct TweenOptions {
  Ease ease = Ease::OutQuad;
  bool unscaledTime = false;
  float delay = 0;
  std::function<void()> onComplete;
};

class Tween {
 public:
  // Each returns an id for Kill (0 if the target is missing).
  static int Move(World& world, Transform* target, const Vector3& to, float duration, TweenOptions options = {});
  static int MoveLocal(World& world, Transform* target, const Vector3& to, float duration, TweenOptions options = {});
  static int Scale(World& world, Transform* target, const Vector3& to, float duration, TweenOptions options = {});
  // Drives a value from `from` to `to`; `owner` (may be null) ends it when destroyed.
  static int Value(World& world, Object* owner, float from, float to, float duration, std::function<void(float)> set,
                   TweenOptions options = {});
  static void Kill(World& world, int id, bool complete = false);
  static void KillAll(World& world, Object* target);
  static int Running(World& world);
};
