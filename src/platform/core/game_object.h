/*
 * Holds an object's components as their sole owner and searches them by C++ type, on the object
 * itself, down through its children or up through its parents. These searches use dynamic_cast, so
 * subclasses match and no registry entry is needed. Components with a requested destroy are
 * skipped although they are still in the list. The templates come after the class because they
 * need the full Transform type, and Component's shortcuts are defined here because they need the
 * full GameObject.
 */
#pragma once
// A scene object: a name, tag, layer, active flag, a Transform and a list of
// components. Owned by its world; game code holds it through Ref<GameObject>.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"

class Transform;
struct ClassInfo;

class GameObject : public Object {
 public:
  explicit GameObject(std::string name = "GameObject");
  ~GameObject() override;

  std::string tag = "Untagged";
  int layer = 0;
  bool isStatic = false;

  Transform* transform() const { return transform_; }
  // Dereferences world_, which starts out null, so call it only on an object that has joined a
  // world.
  World& world() const { return *world_; }
  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool value);
  bool CompareTag(std::string_view t) const { return tag == t; }
  void SetLayer(int value) { layer = value; }
  // Which scene the object belongs to (World::kDontDestroyOnLoadScene for survivors).
  int sceneHandle() const { return sceneHandle_; }
  // Template objects (loaded prefabs) are never awake and never found.
  bool isTemplate() const { return isTemplate_; }

  template <class T, class... Args>
  T* AddComponent(Args&&... args);
  Component* AddComponent(const std::string& typeName);
  Component* AddComponent(std::unique_ptr<Component> component);

  template <class T>
  T* GetComponent() const;
  template <class T>
  std::vector<T*> GetComponents() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  Component* GetComponent(std::string_view typeName) const;
  Component* GetComponent(const ClassInfo* type) const;  // first of that class or a subclass
  // The Transform is part of this list, at index 0. Components awaiting destruction are included
  // too, so callers that loop over it must check destroyRequested themselves.
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  void SendMessage(const std::string& operation, const Arg& arg = {});
  void BroadcastMessage(const std::string& operation, const Arg& arg = {});

  // "Parent/Child" from the root.
  std::string Path() const;

 private:
  friend class World;
  friend class Transform;
  friend class SceneBuilder;
  friend GameObject* CloneStaged(World&, GameObject*, std::vector<std::unique_ptr<GameObject>>&,
                                 std::vector<GameObject*>&);
  friend GameObject* CloneObjectTree(World&, GameObject*, Transform*);
  void RemoveComponent(Component* c);
  void AttachComponent(Component* c);
  void ReplaceTransform(std::unique_ptr<Transform> t);
  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive, bool firstOnly) const;

  std::vector<std::unique_ptr<Component>> components_;
  // Points into components_, which owns the Transform; both have to change together, as in
  // ReplaceTransform.
  Transform* transform_ = nullptr;
  // The object's own switch. It can be true while activeInHierarchy_ is false, for example under
  // an inactive parent.
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;  // true once registered and active up the chain
  bool isTemplate_ = false;
  bool registered_ = false;  // in the world's lists (not staged, not a template)
  int sceneHandle_ = 0;
  int creationIndex_ = 0;
};

#include "platform/core/transform.h"

// Takes the typed pointer before ownership moves into the list, so the caller gets a T* without a
// cast. The pointer is borrowed: the object keeps the component.
template <class T, class... Args>
T* GameObject::AddComponent(Args&&... args) {
  auto c = MakeComponent<T>(std::forward<Args>(args)...);
  T* raw = c.get();
  AddComponent(std::move(c));
  return raw;
}

// With several matches, the one added earliest wins, because the list is searched in the order of
// adding.
template <class T>
T* GameObject::GetComponent() const {
  for (const auto& c : components_)
    if (!c->destroyRequested())
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
  std::vector<T*> out;
  for (const auto& c : components_)
    if (!c->destroyRequested())
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  return out;
}

// Walks depth first, an object's own components before its children's, and appends to out. With
// firstOnly it ends at the first match, so out must be empty at the start or the search would stop
// early.
template <class T>
void GameObject::CollectInChildren(std::vector<T*>& out, bool includeInactive, bool firstOnly) const {
  // Returning here drops the whole subtree, as nothing below an inactive object is active in the
  // hierarchy. Templates are let through because they are not registered and so never have that
  // flag set.
  if (!includeInactive && !activeInHierarchy_ && !isTemplate_) return;
  for (const auto& c : components_) {
    if (c->destroyRequested()) continue;
    if (auto* t = dynamic_cast<T*>(c.get())) {
      out.push_back(t);
      if (firstOnly) return;
    }
  }
  for (Transform* child : transform_->children()) {
    child->gameObject()->CollectInChildren(out, includeInactive, firstOnly);
    // Stops the remaining siblings from being searched once a child's subtree has delivered the
    // match.
    if (firstOnly && !out.empty()) return;
  }
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  std::vector<T*> out;
  CollectInChildren(out, includeInactive, true);
  return out.empty() ? nullptr : out.front();
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  CollectInChildren(out, includeInactive, false);
  return out;
}

// The search starts at the object itself, then climbs to the root.
template <class T>
T* GameObject::GetComponentInParent(bool includeInactive) const {
  for (const Transform* t = transform_; t; t = t->parent()) {
    const GameObject* go = t->gameObject();
    // An inactive object is skipped but does not end the climb: with an inactive child under an
    // active parent, the parent's component is still found.
    if (!includeInactive && !go->activeInHierarchy_ && !go->isTemplate_) continue;
    if (T* c = go->GetComponent<T>()) return c;
  }
  return nullptr;
}

// Component's shortcuts to its object.
template <class T>
T* Component::GetComponent() const {
  // Like the four shortcuts below, this needs gameObject_ to be set, which happens when the
  // component is attached to an object.
  return gameObject_->GetComponent<T>();
}
template <class T>
std::vector<T*> Component::GetComponents() const {
  return gameObject_->GetComponents<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool i) const {
  return gameObject_->GetComponentInChildren<T>(i);
}
template <class T>
T* Component::GetComponentInParent(bool i) const {
  return gameObject_->GetComponentInParent<T>(i);
}
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool i) const {
  return gameObject_->GetComponentsInChildren<T>(i);
}
