/*
 * Stores a rectangle as one corner plus a signed size and computes edges, centre and corners from
 * those four floats on each call, so they cannot fall out of step. Edge setters rewrite the size,
 * while the position and centre setters move the rectangle without resizing it. Contains and
 * Overlaps put the edges in order before testing. The plain accessors do not, so with a negative
 * width xMin() is the larger edge.
 */
#pragma once
// Axis-aligned 2D rectangle (x, y = min corner for positive sizes; width/height may be negative).

#include "platform/math/vector2.h"

struct Rect {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;

  constexpr Rect() = default;
  constexpr Rect(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}
  constexpr Rect(const Vector2& position, const Vector2& size)
      : x(position.x), y(position.y), width(size.x), height(size.y) {}

  static constexpr Rect MinMaxRect(float xmin, float ymin, float xmax, float ymax) {
    return {xmin, ymin, xmax - xmin, ymax - ymin};
  }

  constexpr float xMin() const { return x; }
  constexpr float yMin() const { return y; }
  constexpr float xMax() const { return x + width; }
  constexpr float yMax() const { return y + height; }
  // Setting a min keeps the corresponding max; setting a max keeps the min.
  void SetXMin(float v) {
    // xMax() is computed from x, so it must be read before x changes. With x = 2 and width = 3,
    // SetXMin(4) keeps the edge at 5 and leaves width 1.
    float mx = xMax();
    x = v;
    width = mx - x;
  }
  void SetYMin(float v) {
    float my = yMax();
    y = v;
    height = my - y;
  }
  void SetXMax(float v) { width = v - x; }
  void SetYMax(float v) { height = v - y; }
  void SetMinMax(const Vector2& mn, const Vector2& mx) { *this = MinMaxRect(mn.x, mn.y, mx.x, mx.y); }

  constexpr Vector2 position() const { return {x, y}; }
  constexpr Vector2 size() const { return {width, height}; }
  constexpr Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  constexpr Vector2 min() const { return {x, y}; }
  constexpr Vector2 max() const { return {x + width, y + height}; }
  void SetPosition(const Vector2& p) {
    x = p.x;
    y = p.y;
  }
  void SetSize(const Vector2& s) {
    width = s.x;
    height = s.y;
  }
  void SetCenter(const Vector2& c) {
    // Works from the current size, so when both change, call SetSize first.
    x = c.x - width * 0.5f;
    y = c.y - height * 0.5f;
  }
  void Set(float x_, float y_, float w, float h) {
    x = x_;
    y = y_;
    width = w;
    height = h;
  }

  // lo <= p < hi on both axes, where lo/hi are the ordered edges (negative sizes handled).
  constexpr bool Contains(const Vector2& p) const {
    // With x = 5 and width = -3 the edges become 2 and 5. A zero width or height contains no
    // point.
    float x0 = width < 0 ? x + width : x, x1 = width < 0 ? x : x + width;
    float y0 = height < 0 ? y + height : y, y1 = height < 0 ? y : y + height;
    return p.x >= x0 && p.x < x1 && p.y >= y0 && p.y < y1;
  }
  // True when the open interiors overlap (negative sizes handled).
  constexpr bool Overlaps(const Rect& o) const {
    Rect a = Ordered(), b = o.Ordered();
    return b.xMax() > a.xMin() && b.xMin() < a.xMax() && b.yMax() > a.yMin() && b.yMin() < a.yMax();
  }
  // Same rectangle with non-negative width and height.
  constexpr Rect Ordered() const {
    Rect r = *this;
    if (r.width < 0) {
      // x has to move while the width is still negative: x = 5, width = -3 becomes x = 2, width =
      // 3.
      r.x += r.width;
      r.width = -r.width;
    }
    if (r.height < 0) {
      r.y += r.height;
      r.height = -r.height;
    }
    return r;
  }
  static constexpr Vector2 NormalizedToPoint(const Rect& r, const Vector2& n) {
    // Not clamped: n outside [0, 1] gives a point outside r.
    return {r.x + r.width * n.x, r.y + r.height * n.y};
  }
  static constexpr Vector2 PointToNormalized(const Rect& r, const Vector2& p) {
    return {Mathf::InverseLerp(r.x, r.xMax(), p.x), Mathf::InverseLerp(r.y, r.yMax(), p.y)};
  }

  // Exact comparison.
  constexpr bool operator==(const Rect& o) const {
    return x == o.x && y == o.y && width == o.width && height == o.height;
  }
  constexpr bool operator!=(const Rect& o) const { return !(*this == o); }

  static const Rect zero;
};

// Defined after the struct because Rect is incomplete inside its own body.
inline const Rect Rect::zero{};
