#pragma once
// The three enumerations of the window menus and the two pieces of layout
// that windows and their elements share: placing a box inside its parent by
// an alignment, and sliding it in from an edge when its window opens.
//
// Sizes and positions are screen pixels, origin at the top left, y down.

#include <cstdint>

#include "platform/math/vector2.h"
#include "platform/reflect/enum_names.h"

class Registry;

// Where a box is placed inside its parent.
enum class Aligments : int32_t {
  none = 0,
  center_center = 1,
  center_up = 2,
  center_down = 3,
  left_center = 4,
  left_up = 5,
  left_down = 6,
  right_center = 7,
  right_up = 8,
  right_down = 9,
  center_x = 10,
  center_y = 11,
  left = 12,
  right = 13,
  up = 14,
  down = 15,
};
GAME_ENUM_NAMES(Aligments, none, center_center, center_up, center_down, left_center, left_up, left_down, right_center,
                right_up, right_down, center_x, center_y, left, right, up, down)

// How a box enters when its window opens.
enum class StartAnimation : int32_t {
  none = 0,
  move_from_right = 1,
  move_from_left = 2,
  move_from_top = 3,
  move_from_bottom = 4,
};
GAME_ENUM_NAMES(StartAnimation, none, move_from_right, move_from_left, move_from_top, move_from_bottom)

// A window request, pending until the window's manager performs it.
enum class Action : int32_t {
  none = 0,
  close = 1,
  close_GoToNextWindow = 2,
  close_GoToPreviousWindow = 3,
  GoToNextWindow = 4,
  GoToPreviousWindow = 5,
  GoToWindow = 6,
  close_GoToWindow = 7,
  close_MenuManager = 8,
};
GAME_ENUM_NAMES(Action, none, close, close_GoToNextWindow, close_GoToPreviousWindow, GoToNextWindow, GoToPreviousWindow,
                GoToWindow, close_GoToWindow, close_MenuManager)

// The resting top-left corner of a box of the given size inside a parent of
// parentSize; the axes an alignment leaves alone keep position's value.
Vector2 AlignBox(Aligments alignment, Vector2 position, Vector2 size, Vector2 parentSize);

// Where the entry animation puts the box when its window opens.
Vector2 AnimationStartPoint(StartAnimation animation, Vector2 position, Vector2 size, Vector2 parentSize);

// One frame of an entry animation at speed pixels per second. Returns true
// once the box has arrived, and then current is exactly position. Time scale
// 0 (paused) is the caller's business: it snaps without clearing.
bool AdvanceAnimation(StartAnimation animation, Vector2& current, Vector2 position, float speed, float dt);

// A float parameter truncated to an index; -1 for anything that is no
// index at all (negative, NaN, beyond what an int holds).
int TruncateToIndex(float value);

// Squared length below which a size or multiplier counts as unset.
constexpr float kUnsetVectorSqr = 1e-10f;

void RegisterMenuEnums(Registry& r);
