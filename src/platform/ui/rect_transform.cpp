/*
 * Turns anchors, pivot, size delta and the parent's rectangle into an element's own rectangle and
 * local position. Sizes are not stored: rect() and ReferencePoint() ask the parent each time, up
 * the chain of RectTransforms. Place() writes the local position and notes in placedAt_ and
 * referenceSeen_ what it wrote and against what, which lets SyncAnchored() notice a move made from
 * outside. The utility at the end casts a screen point onto the rectangle's plane.
 */
#include "platform/ui/rect_transform.h"

#include <cmath>

#include "platform/core/game_object.h"
#include "platform/render/camera.h"
#include "platform/ui/canvas.h"

Rect RectTransform::ParentRect() const {
  if (auto* p = dynamic_cast<const RectTransform*>(parent_)) return p->rect();
  return Rect();
}

Rect RectTransform::rect() const {
  Rect pr = ParentRect();
  Vector2 size(pr.width * (anchorMax_.x - anchorMin_.x) + sizeDelta_.x,
               pr.height * (anchorMax_.y - anchorMin_.y) + sizeDelta_.y);
  return Rect(-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y);
}

Vector2 RectTransform::ReferencePoint() const {
  Rect pr = ParentRect();
  Vector2 lo(pr.x + pr.width * anchorMin_.x, pr.y + pr.height * anchorMin_.y);
  Vector2 hi(pr.x + pr.width * anchorMax_.x, pr.y + pr.height * anchorMax_.y);
  return Vector2(lo.x + (hi.x - lo.x) * pivot_.x, lo.y + (hi.y - lo.y) * pivot_.y);
}

// The offset is taken from referenceSeen_, not from a fresh reference point, because the outside
// move was made against the old one; a fresh one would mix a parent's resize into the offset.
void RectTransform::SyncAnchored() const {
  if (localPosition_.x != placedAt_.x || localPosition_.y != placedAt_.y) {
    anchoredPosition_ = Vector2(localPosition_.x - referenceSeen_.x, localPosition_.y - referenceSeen_.y);
    placedAt_ = Vector2(localPosition_.x, localPosition_.y);
  }
}

Vector2 RectTransform::anchoredPosition() const {
  SyncAnchored();
  return anchoredPosition_;
}

void RectTransform::Place() {
  Vector2 ref = ReferencePoint();
  referenceSeen_ = ref;
  Vector3 lp(ref.x + anchoredPosition_.x, ref.y + anchoredPosition_.y, localPosition_.z);
  placedAt_ = Vector2(lp.x, lp.y);
  if (lp.x != localPosition_.x || lp.y != localPosition_.y) SetLocalPosition(lp);
}

void RectTransform::RelayoutChildren() {
  for (Transform* c : children_)
    if (auto* rt = dynamic_cast<RectTransform*>(c)) rt->Relayout();
}

// Syncing comes first, or Place() would overwrite an outside move with the stale offset. Children
// are visited even when this reference point stayed put, since a stretched element can change size
// without moving.
void RectTransform::Relayout() {
  SyncAnchored();
  Vector2 ref = ReferencePoint();
  if (ref.x != referenceSeen_.x || ref.y != referenceSeen_.y) Place();
  RelayoutChildren();
}

// No sync is needed, as the old offset is replaced, and no child relayout, as size and pivot stay
// the same.
void RectTransform::SetAnchoredPosition(const Vector2& v) {
  anchoredPosition_ = v;
  Place();
}

void RectTransform::SetAnchorMin(const Vector2& v) {
  SyncAnchored();
  anchorMin_ = v;
  Place();
  RelayoutChildren();
}

void RectTransform::SetAnchorMax(const Vector2& v) {
  SyncAnchored();
  anchorMax_ = v;
  Place();
  RelayoutChildren();
}

void RectTransform::SetPivot(const Vector2& v) {
  SyncAnchored();
  pivot_ = v;
  Place();
  RelayoutChildren();
}

void RectTransform::SetSizeDelta(const Vector2& v) {
  SyncAnchored();
  sizeDelta_ = v;
  Place();
  RelayoutChildren();
}

// Solves rect() for the size delta: for a width of 300 in a parent of 800 with anchors half apart,
// it is 300 - 400 = -100.
void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
  Rect pr = ParentRect();
  Vector2 d = sizeDelta_;
  if (axis == Axis::Horizontal)
    d.x = size - pr.width * (anchorMax_.x - anchorMin_.x);
  else
    d.y = size - pr.height * (anchorMax_.y - anchorMin_.y);
  SetSizeDelta(d);
}

void RectTransform::OnParentChanged() {
  // Keeping the world pose moved the local position: the anchored position
  // follows it against the new parent. Otherwise the element keeps its
  // anchored position in the new parent.
  if (localPosition_.x != placedAt_.x || localPosition_.y != placedAt_.y) {
    // Taken afresh, because referenceSeen_ still belongs to the old parent's space.
    referenceSeen_ = ReferencePoint();
    anchoredPosition_ = Vector2(localPosition_.x - referenceSeen_.x, localPosition_.y - referenceSeen_.y);
    placedAt_ = Vector2(localPosition_.x, localPosition_.y);
  } else {
    Place();
  }
  RelayoutChildren();
}

void RectTransform::GetLocalCorners(Vector3 corners[4]) const {
  Rect r = rect();
  corners[0] = Vector3(r.xMin(), r.yMin(), 0);
  corners[1] = Vector3(r.xMin(), r.yMax(), 0);
  corners[2] = Vector3(r.xMax(), r.yMax(), 0);
  corners[3] = Vector3(r.xMax(), r.yMin(), 0);
}

void RectTransform::GetWorldCorners(Vector3 corners[4]) const {
  GetLocalCorners(corners);
  Matrix4x4 m = localToWorldMatrix();
  for (int i = 0; i < 4; ++i) corners[i] = m.MultiplyPoint3x4(corners[i]);
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const RectTransform* rect, const Vector2& screenPoint,
                                                              const Component* camera, Vector2& localPoint) {
  localPoint = Vector2();
  if (!rect) return false;
  Vector3 origin(screenPoint.x, screenPoint.y, -1000), dir(0, 0, 1);
  // Screen-space canvases (camera mode too) are laid out in screen pixels, so
  // only a world-space canvas needs the camera's ray.
  Canvas* canvas = Canvas::Of(rect->gameObject());
  bool worldSpace = canvas && canvas->renderMode == RenderMode::WorldSpace;
  if (auto* cam = dynamic_cast<const Camera*>(camera); cam && worldSpace) {
    Ray ray = cam->ScreenPointToRay(Vector3(screenPoint.x, screenPoint.y, 0));
    origin = ray.origin;
    dir = ray.direction;
  }
  Vector3 normal = rect->rotation() * Vector3::back;
  Vector3 p0 = rect->position();
  float denom = Vector3::Dot(normal, dir);
  // The ray runs along the plane, so there is no single hit.
  if (std::fabs(denom) < 1e-6f) return false;
  // For an unrotated rectangle at z 0 and the default ray, t is 1000 whichever way the normal
  // points, since its sign cancels.
  float t = Vector3::Dot(p0 - origin, normal) / denom;
  Vector3 hit = origin + dir * t;
  Vector3 local = rect->InverseTransformPoint(hit);
  localPoint = Vector2(local.x, local.y);
  return true;
}

bool RectTransformUtility::RectangleContainsScreenPoint(const RectTransform* rect, const Vector2& screenPoint,
                                                        const Component* camera) {
  Vector2 local;
  if (!ScreenPointToLocalPointInRectangle(rect, screenPoint, camera, local)) return false;
  return rect->rect().Contains(local);
}
