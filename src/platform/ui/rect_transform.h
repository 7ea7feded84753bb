#pragma once
// The transform of an interface element: a rectangle placed inside its
// parent's rectangle by anchors (fractions of the parent), a pivot (the
// fraction of its own rectangle that sits at its position), an anchored
// position (pivot offset from the anchor point) and a size delta (size
// beyond the anchors' span). Under a screen-space canvas, world units are
// screen pixels with the origin at the bottom left, like pointer input.
//
// The local position stays the truth the Transform API works with; the
// anchored position is kept in step, so moving an element with SetPosition
// and resizing its parent both do what one expects.

#include "platform/core/transform.h"
#include "platform/math/rect.h"
#include "platform/math/vector2.h"

class RectTransform : public Transform {
 public:
  enum class Axis { Horizontal, Vertical };

  RectTransform() { name = "RectTransform"; }

  Vector2 anchorMin() const { return anchorMin_; }
  Vector2 anchorMax() const { return anchorMax_; }
  Vector2 pivot() const { return pivot_; }
  Vector2 anchoredPosition() const;
  Vector2 sizeDelta() const { return sizeDelta_; }
  void SetAnchorMin(const Vector2& v);
  void SetAnchorMax(const Vector2& v);
  void SetPivot(const Vector2& v);
  void SetAnchoredPosition(const Vector2& v);
  void SetSizeDelta(const Vector2& v);
  void SetSizeWithCurrentAnchors(Axis axis, float size);

  // The rectangle in local space (its origin at the pivot).
  Rect rect() const;
  // World corners: bottom left, top left, top right, bottom right.
  void GetWorldCorners(Vector3 corners[4]) const;
  void GetLocalCorners(Vector3 corners[4]) const;

  // Re-places this element and its subtree after a parent's rectangle
  // changed (the canvas does this each frame; setters do it at once).
  void Relayout();

 protected:
  void OnParentChanged() override;

 private:
  Rect ParentRect() const;
  Vector2 ReferencePoint() const;  // the anchor point in the parent's space
  void SyncAnchored() const;       // catches moves made through the Transform API
  void Place();
  void RelayoutChildren();

  Vector2 anchorMin_{0.5f, 0.5f};
  Vector2 anchorMax_{0.5f, 0.5f};
  Vector2 pivot_{0.5f, 0.5f};
  mutable Vector2 anchoredPosition_;
  Vector2 sizeDelta_{100, 100};
  mutable Vector2 referenceSeen_;  // reference point the position was last placed against
  mutable Vector2 placedAt_;       // local x, y as last placed or seen
};

// Screen and rectangle conversions for pointer handlers.
class RectTransformUtility {
 public:
  // The screen point (pixels, bottom-left origin) in rect's local space, on
  // the rectangle's plane. camera is the press event's camera; screen-space
  // overlay canvases pass null. False if rect is null or edge-on.
  static bool ScreenPointToLocalPointInRectangle(const RectTransform* rect, const Vector2& screenPoint,
                                                 const Component* camera, Vector2& localPoint);
  static bool RectangleContainsScreenPoint(const RectTransform* rect, const Vector2& screenPoint,
                                           const Component* camera = nullptr);
};
