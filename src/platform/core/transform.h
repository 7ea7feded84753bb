#pragma once
// Position, rotation and scale of an object, and its place in the hierarchy.
// Local pose is stored; world pose is derived through the parents.

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/math/matrix4x4.h"
#include "platform/math/quaternion.h"
#include "platform/math/vector3.h"

enum class Space { World, Self };

class Transform;

// Told as it happens whenever a transform's world pose may have changed (its
// own change or an ancestor's). A transform has at most one: the renderer's
// spatial index watches static objects this way, since they rarely move.
class TransformWatcher {
 public:
  virtual void TransformMoved(Transform& t) = 0;

 protected:
  ~TransformWatcher() = default;
};

class Transform : public Component {
 public:
  Transform() { name = "Transform"; }

  // Local pose.
  const Vector3& localPosition() const { return localPosition_; }
  const Quaternion& localRotation() const { return localRotation_; }
  const Vector3& localScale() const { return localScale_; }
  Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
  void SetLocalPosition(const Vector3& v);
  void SetLocalRotation(const Quaternion& q);
  void SetLocalScale(const Vector3& v);
  void SetLocalEulerAngles(const Vector3& e) { SetLocalRotation(Quaternion::Euler(e)); }

  // World pose.
  Vector3 position() const;
  Quaternion rotation() const;
  Vector3 eulerAngles() const { return rotation().eulerAngles(); }
  Vector3 lossyScale() const;
  void SetPosition(const Vector3& v);
  void SetRotation(const Quaternion& q);
  void SetEulerAngles(const Vector3& e) { SetRotation(Quaternion::Euler(e)); }
  void SetPositionAndRotation(const Vector3& p, const Quaternion& q);

  // World axes.
  Vector3 forward() const { return rotation() * Vector3::forward; }
  Vector3 right() const { return rotation() * Vector3::right; }
  Vector3 up() const { return rotation() * Vector3::up; }
  void SetForward(const Vector3& f);
  void SetUp(const Vector3& u);
  void SetRight(const Vector3& r);

  // Hierarchy.
  Transform* parent() const { return parent_; }
  // Keeps the world pose by default; refuses (logs, changes nothing) a parent
  // that is this transform or one of its descendants. Returns false if refused.
  bool SetParent(Transform* newParent, bool worldPositionStays = true);
  const std::vector<Transform*>& children() const { return children_; }
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int index) const;
  Transform* Find(std::string_view path) const;  // "Child/Grandchild"
  Transform* root() const;
  bool IsChildOf(const Transform* other) const;  // true for itself too
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();
  void DetachChildren();

  // Motion.
  void Translate(const Vector3& delta, Space relativeTo = Space::Self);
  void Translate(float x, float y, float z, Space relativeTo = Space::Self) { Translate(Vector3(x, y, z), relativeTo); }
  void Rotate(const Vector3& eulers, Space relativeTo = Space::Self);
  void Rotate(float x, float y, float z, Space relativeTo = Space::Self) { Rotate(Vector3(x, y, z), relativeTo); }
  void Rotate(const Vector3& axis, float angle, Space relativeTo);
  void RotateAround(const Vector3& point, const Vector3& axis, float angle);
  void LookAt(const Vector3& worldPosition, const Vector3& worldUp = Vector3::up);
  void LookAt(const Transform* target, const Vector3& worldUp = Vector3::up);

  // Space conversions.
  Vector3 TransformPoint(const Vector3& p) const;
  Vector3 InverseTransformPoint(const Vector3& p) const;
  Vector3 TransformDirection(const Vector3& d) const { return rotation() * d; }
  Vector3 InverseTransformDirection(const Vector3& d) const;
  Vector3 TransformVector(const Vector3& v) const;
  Vector3 InverseTransformVector(const Vector3& v) const;
  Matrix4x4 localToWorldMatrix() const;
  Matrix4x4 worldToLocalMatrix() const { return localToWorldMatrix().Inverse(); }

  // The highest stamp any transform has been given: while it stays put, no
  // transform anywhere has changed.
  static uint64_t LatestChangeStamp();

  // Game code may clear this; it is set by every pose change.
  bool hasChanged = true;
  // Rises whenever this transform's world pose may have changed (own or an
  // ancestor's change); systems compare it with what they last saw.
  uint64_t changeStamp() const { return changeStamp_; }
  void SetWatcher(TransformWatcher* w) { watcher_ = w; }
  TransformWatcher* watcher() const { return watcher_; }

 protected:
  friend class GameObject;
  friend class World;
  friend GameObject* CloneStaged(World&, GameObject*, std::vector<std::unique_ptr<GameObject>>&,
                                 std::vector<GameObject*>&);
  friend class SceneBuilder;
  void MarkChanged();
  virtual void OnParentChanged() {}

  Vector3 localPosition_ = Vector3::zero;
  Quaternion localRotation_ = Quaternion::identity;
  Vector3 localScale_ = Vector3::one;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  uint64_t changeStamp_ = 1;
  TransformWatcher* watcher_ = nullptr;
};
