/*
 * Places a box inside its parent and slides it in. A caller takes the resting corner from the
 * alignment, derives a starting corner outside the parent from it, then steps the current corner
 * back to rest frame by frame. Nothing is stored here, so the caller owns the current corner and
 * decides when the entry is over.
 */
#include "menus/menu_layout.h"

#include "platform/reflect/registration.h"

// A 200x100 box in an 800x480 parent rests at (300, 190) for center_center and at (600, 380) for
// right_down.
Vector2 AlignBox(Aligments alignment, Vector2 p, Vector2 size, Vector2 parent) {
  const float cx = (parent.x - size.x) / 2, cy = (parent.y - size.y) / 2;
  const float rx = parent.x - size.x, dy = parent.y - size.y;
  switch (alignment) {
    case Aligments::none:
      return p;
    case Aligments::center_center:
      return {cx, cy};
    case Aligments::center_up:
      return {cx, 0};
    case Aligments::center_down:
      return {cx, dy};
    case Aligments::left_center:
      return {0, cy};
    case Aligments::left_up:
      return {0, 0};
    case Aligments::left_down:
      return {0, dy};
    case Aligments::right_center:
      return {rx, cy};
    case Aligments::right_up:
      return {rx, 0};
    case Aligments::right_down:
      return {rx, dy};
    case Aligments::center_x:
      return {cx, p.y};
    case Aligments::center_y:
      return {p.x, cy};
    case Aligments::left:
      return {0, p.y};
    case Aligments::right:
      return {rx, p.y};
    case Aligments::up:
      return {p.x, 0};
    case Aligments::down:
      return {p.x, dy};
  }
  return p;  // a number outside the enumeration places nothing
}

Vector2 AnimationStartPoint(StartAnimation animation, Vector2 p, Vector2 size, Vector2 parent) {
  switch (animation) {
    // The right and bottom entries start one box size beyond the far edge: a 200 wide box in an
    // 800 wide parent starts at x 1000, but at x -200 from the left.
    case StartAnimation::move_from_right:
      return {parent.x + size.x, p.y};
    case StartAnimation::move_from_left:
      return {-size.x, p.y};
    case StartAnimation::move_from_top:
      return {p.x, -size.y};
    case StartAnimation::move_from_bottom:
      return {p.x, parent.y + size.y};
    default:
      return p;
  }
}

bool AdvanceAnimation(StartAnimation animation, Vector2& current, Vector2 p, float speed, float dt) {
  bool done = true;
  switch (animation) {
    case StartAnimation::move_from_right:
      current.x -= dt * speed;
      done = current.x <= p.x;
      break;
    case StartAnimation::move_from_left:
      current.x += dt * speed;
      done = current.x >= p.x;
      break;
    case StartAnimation::move_from_top:
      current.y += dt * speed;
      done = current.y >= p.y;
      break;
    case StartAnimation::move_from_bottom:
      current.y -= dt * speed;
      done = current.y <= p.y;
      break;
    default:
      break;
  }
  // Removes the overshoot of the last step: from 50 towards 300 at 1000 pixels per second, a 0.3
  // second frame reaches 350 and is set back to 300. With no animation the box arrives at once.
  if (done) current = p;
  return done;
}

int TruncateToIndex(float value) {
  // The test is negated so that NaN, which fails both comparisons, is rejected too; casting it or
  // a value too big for int would be undefined.
  if (!(value > -1.0f && value < 2.0e9f)) return -1;
  return static_cast<int>(value);
}

void RegisterMenuEnums(Registry& r) {
  r.Enum<Aligments>();
  r.Enum<StartAnimation>();
  r.Enum<Action>();
}
