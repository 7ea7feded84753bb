/*
 * Stores each object's local pose and parent links, and derives world pose on demand by walking up
 * the parents; no world value is cached here. Pose setters end in MarkChanged, which stamps the
 * transform and its whole subtree from one shared counter and tells watchers. World-space setters
 * first convert their input into the parent's space, so they write the same local fields as the
 * local setters. SetParent updates the child lists on both sides, then has the world work out
 * again which objects are active.
 */
#include "platform/core/transform.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/core/world.h"

namespace {
// Starts equal to a new transform's own stamp, so the first change anywhere is given 2.
uint64_t gChangeCounter = 1;
}

uint64_t Transform::LatestChangeStamp() { return gChangeCounter; }

// Recurses through the subtree, because a parent's move changes the world pose of its descendants;
// the cost grows with the subtree. The watcher runs inside the caller's loop over children_, so it
// must not add or remove children there.
void Transform::MarkChanged() {
  hasChanged = true;
  changeStamp_ = ++gChangeCounter;
  if (watcher_) watcher_->TransformMoved(*this);
  for (Transform* c : children_) c->MarkChanged();
}

void Transform::SetLocalPosition(const Vector3& v) {
  localPosition_ = v;
  MarkChanged();
}

// Normalised on every write, so that rounding from repeated Rotate calls does not build up.
void Transform::SetLocalRotation(const Quaternion& q) {
  localRotation_ = q.Normalized();
  MarkChanged();
}

void Transform::SetLocalScale(const Vector3& v) {
  localScale_ = v;
  MarkChanged();
}

Matrix4x4 Transform::localToWorldMatrix() const {
  Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
  return parent_ ? parent_->localToWorldMatrix() * local : local;
}

Vector3 Transform::position() const {
  if (!parent_) return localPosition_;
  return parent_->TransformPoint(localPosition_);
}

// Each ancestor's rotation is multiplied on the left, since it applies after those below it.
// Quaternion products do not commute, so the order matters.
Quaternion Transform::rotation() const {
  Quaternion q = localRotation_;
  for (const Transform* p = parent_; p; p = p->parent_) q = p->localRotation_ * q;
  return q;
}

// Multiplies the scales per axis and ignores rotation, so it is exact only while no rotated child
// sits under an unevenly scaled parent.
Vector3 Transform::lossyScale() const {
  Vector3 s = localScale_;
  for (const Transform* p = parent_; p; p = p->parent_) s = Vector3::Scale(s, p->localScale_);
  return s;
}

// Each level scales, rotates, then offsets. For a child at local (1,0,0) under an unrotated parent
// at (10,0,0) with scale 2, the child's origin becomes (1,0,0), then 10 + 2 * 1 = (12,0,0).
Vector3 Transform::TransformPoint(const Vector3& p) const {
  Vector3 result = p;
  for (const Transform* t = this; t; t = t->parent_)
    result = t->localPosition_ + t->localRotation_ * Vector3::Scale(t->localScale_, result);
  return result;
}

// Undoes TransformPoint in reverse: the recursion handles the outermost ancestor first, then each
// level removes offset, rotation and scale.
Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
  Vector3 local = parent_ ? parent_->InverseTransformPoint(p) : p;
  local = Quaternion::Inverse(localRotation_) * (local - localPosition_);
  // An axis scaled to zero has no inverse; it yields 0 instead of infinity or NaN, which would
  // spread into stored positions.
  auto safeDiv = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
  return Vector3(safeDiv(local.x, localScale_.x), safeDiv(local.y, localScale_.y), safeDiv(local.z, localScale_.z));
}

Vector3 Transform::InverseTransformDirection(const Vector3& d) const { return Quaternion::Inverse(rotation()) * d; }

Vector3 Transform::TransformVector(const Vector3& v) const {
  Vector3 result = v;
  for (const Transform* t = this; t; t = t->parent_)
    result = t->localRotation_ * Vector3::Scale(t->localScale_, result);
  return result;
}

Vector3 Transform::InverseTransformVector(const Vector3& v) const {
  Vector3 local = parent_ ? parent_->InverseTransformVector(v) : v;
  local = Quaternion::Inverse(localRotation_) * local;
  auto safeDiv = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
  return Vector3(safeDiv(local.x, localScale_.x), safeDiv(local.y, localScale_.y), safeDiv(local.z, localScale_.z));
}

void Transform::SetPosition(const Vector3& v) {
  localPosition_ = parent_ ? parent_->InverseTransformPoint(v) : v;
  MarkChanged();
}

void Transform::SetRotation(const Quaternion& q) {
  localRotation_ = parent_ ? (Quaternion::Inverse(parent_->rotation()) * q).Normalized() : q.Normalized();
  MarkChanged();
}

// Sets both parts before a single MarkChanged, so the subtree is stamped and watchers are told
// once, not twice.
void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
  localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
  localRotation_ = parent_ ? (Quaternion::Inverse(parent_->rotation()) * q).Normalized() : q.Normalized();
  MarkChanged();
}

void Transform::SetForward(const Vector3& f) { SetRotation(Quaternion::LookRotation(f, Vector3::up)); }
// The rotation is built from the world axis alone, so any earlier twist around the new direction
// is lost. SetRight works the same way.
void Transform::SetUp(const Vector3& u) { SetRotation(Quaternion::FromToRotation(Vector3::up, u)); }
void Transform::SetRight(const Vector3& r) { SetRotation(Quaternion::FromToRotation(Vector3::right, r)); }

bool Transform::IsChildOf(const Transform* other) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == other) return true;
  return false;
}

bool Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  if (newParent == parent_) return true;
  if (newParent && newParent->IsChildOf(this)) {
    if (world_)
      world_->log().Error("SetParent: cannot parent " + gameObject()->Path() + " under " +
                          newParent->gameObject()->Path() + ", which is inside it");
    return false;
  }
  // The world pose must be read before the links change, as it is derived through the old parent.
  Vector3 worldPos = position();
  Quaternion worldRot = rotation();
  Vector3 worldScale = lossyScale();
  if (parent_) {
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
  parent_ = newParent;
  if (parent_) parent_->children_.push_back(this);
  if (worldPositionStays) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(worldPos) : worldPos;
    localRotation_ = parent_ ? (Quaternion::Inverse(parent_->rotation()) * worldRot).Normalized() : worldRot;
    // Dividing by the new parent's scale keeps the size: world scale 1 under a parent of scale 2
    // gives local scale 0.5.
    Vector3 ps = parent_ ? parent_->lossyScale() : Vector3::one;
    auto safeDiv = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
    localScale_ = Vector3(safeDiv(worldScale.x, ps.x), safeDiv(worldScale.y, ps.y), safeDiv(worldScale.z, ps.z));
  }
  MarkChanged();
  OnParentChanged();
  // The new parent may be inactive, or the old one may have been, so the subtree's active state is
  // worked out again.
  if (world_ && gameObject_) world_->UpdateActiveState(gameObject_, true);
  return true;
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= childCount()) {
    if (world_) world_->log().Error("Transform child out of bounds: " + std::to_string(index) + " of " + Path());
    return nullptr;
  }
  return children_[index];
}

// Follows one name per level, and the first child with a matching name wins. An empty path returns
// this transform, and a trailing slash is ignored.
Transform* Transform::Find(std::string_view path) const {
  const Transform* current = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* c : current->children_)
      if (c->gameObject()->name == part) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    current = next;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return const_cast<Transform*>(current);
}

Transform* Transform::root() const {
  const Transform* t = this;
  while (t->parent_) t = t->parent_;
  return const_cast<Transform*>(t);
}

int Transform::GetSiblingIndex() const {
  if (!parent_) {
    if (!world_ || !gameObject_) return 0;
    // Roots have no sibling list, so their index is their place among the scene's roots in the
    // world's object list.
    auto roots = world_->RootObjects(gameObject_->sceneHandle());
    for (size_t i = 0; i < roots.size(); ++i)
      if (roots[i] == gameObject_) return static_cast<int>(i);
    return 0;
  }
  auto& s = parent_->children_;
  return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

// The index counts the siblings without this one, since it is taken out first: moving A to 2 in A,
// B, C gives B, C, A. A root is left where it is.
void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& s = parent_->children_;
  s.erase(std::remove(s.begin(), s.end(), this), s.end());
  index = std::clamp(index, 0, static_cast<int>(s.size()));
  s.insert(s.begin() + index, this);
}

void Transform::SetAsLastSibling() {
  if (parent_) SetSiblingIndex(static_cast<int>(parent_->children_.size()));
}

void Transform::DetachChildren() {
  // SetParent erases from children_, so the loop walks a copy.
  auto copy = children_;
  for (Transform* c : copy) c->SetParent(nullptr, true);
}

void Transform::Translate(const Vector3& delta, Space relativeTo) {
  if (relativeTo == Space::World)
    SetPosition(position() + delta);
  else
    SetPosition(position() + TransformDirection(delta));
}

void Transform::Rotate(const Vector3& eulers, Space relativeTo) {
  Quaternion q = Quaternion::Euler(eulers);
  // A turn about the object's own axes goes on the right of the local rotation; one about world
  // axes goes on the left of the world rotation.
  if (relativeTo == Space::Self)
    SetLocalRotation(localRotation_ * q);
  else
    SetRotation(q * rotation());
}

void Transform::Rotate(const Vector3& axis, float angle, Space relativeTo) {
  if (relativeTo == Space::Self)
    SetLocalRotation(localRotation_ * Quaternion::AngleAxis(angle, axis));
  else
    SetRotation(Quaternion::AngleAxis(angle, axis) * rotation());
}

void Transform::RotateAround(const Vector3& point, const Vector3& axis, float angle) {
  Quaternion q = Quaternion::AngleAxis(angle, axis);
  Vector3 pos = point + q * (position() - point);
  SetPositionAndRotation(pos, q * rotation());
}

void Transform::LookAt(const Vector3& worldPosition, const Vector3& worldUp) {
  Vector3 dir = worldPosition - position();
  // Closer than about 1e-6 units there is no usable direction, so the rotation stays as it is.
  if (dir.SqrMagnitude() < 1e-12f) return;
  SetRotation(Quaternion::LookRotation(dir, worldUp));
}

void Transform::LookAt(const Transform* target, const Vector3& worldUp) {
  if (target) LookAt(target->position(), worldUp);
}
