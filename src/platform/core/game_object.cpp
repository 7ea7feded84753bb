/*
 * Builds a scene object around its Transform and keeps the component list. Changes are passed on
 * to the world only when the object has one, so an object can be assembled first and join a world
 * later. Lookups by name or ClassInfo go through the default registry, using each component's
 * runtime type.
 */
#include "platform/core/game_object.h"

#include <algorithm>

#include "platform/core/world.h"
#include "platform/reflect/registry.h"

// The Transform goes in first, and ReplaceTransform relies on finding it at index 0.
GameObject::GameObject(std::string n) {
  name = std::move(n);
  auto t = std::make_unique<Transform>();
  transform_ = t.get();
  t->gameObject_ = this;
  components_.push_back(std::move(t));
}

GameObject::~GameObject() = default;

// Swaps in another Transform, which must not be null, while keeping the pose, the place among the
// siblings and the children.
void GameObject::ReplaceTransform(std::unique_ptr<Transform> t) {
  Transform* old = transform_;
  t->gameObject_ = this;
  t->world_ = world_;
  t->localPosition_ = old->localPosition_;
  t->localRotation_ = old->localRotation_;
  t->localScale_ = old->localScale_;
  t->parent_ = old->parent_;
  t->children_ = old->children_;
  t->watcher_ = old->watcher_;
  old->watcher_ = nullptr;
  // The parent's entry is overwritten in place, so the sibling order does not change.
  if (t->parent_)
    for (auto& c : t->parent_->children_)
      if (c == old) c = t.get();
  for (Transform* child : t->children_) child->parent_ = t.get();
  old->parent_ = nullptr;
  old->children_.clear();
  transform_ = t.get();
  // This assignment destroys the old Transform, so everything needed from it has to be copied and
  // every link redirected before this point.
  components_[0] = std::move(t);
}

void GameObject::AttachComponent(Component* c) {
  c->gameObject_ = this;
  c->world_ = world_;
}

Component* GameObject::AddComponent(std::unique_ptr<Component> component) {
  if (!component) return nullptr;
  Component* raw = component.get();
  AttachComponent(raw);
  components_.push_back(std::move(component));
  // The world is told last, when the component is already attached and in the list.
  if (world_) world_->ComponentAdded(raw);
  return raw;
}

Component* GameObject::AddComponent(const std::string& typeName) {
  std::unique_ptr<Component> c = Registry::Default().Create(typeName);
  if (!c) {
    if (world_) world_->log().Error(Path() + ": AddComponent: unknown component type \"" + typeName + "\"");
    return nullptr;
  }
  return AddComponent(std::move(c));
}

// Erasing the entry also destroys the component; a pointer that is not in the list changes
// nothing.
void GameObject::RemoveComponent(Component* c) {
  auto it = std::find_if(components_.begin(), components_.end(), [c](const auto& p) { return p.get() == c; });
  if (it != components_.end()) components_.erase(it);
}

// Components whose class is not registered are passed over, since they have no ClassInfo to
// compare.
Component* GameObject::GetComponent(const ClassInfo* type) const {
  for (const auto& c : components_) {
    if (c->destroyRequested()) continue;
    const ClassInfo* info = Registry::Default().FindByType(typeid(*c));
    if (info && info->IsA(type)) return c.get();
  }
  return nullptr;
}

Component* GameObject::GetComponent(std::string_view typeName) const {
  if (const ClassInfo* wanted = Registry::Default().Find(typeName)) return GetComponent(wanted);
  // A qualified name the registry only knows under its short form.
  for (const auto& c : components_) {
    if (c->destroyRequested()) continue;
    const ClassInfo* info = Registry::Default().FindByType(typeid(*c));
    if (info && info->name == typeName) return c.get();
  }
  return nullptr;
}

void GameObject::SetActive(bool value) {
  if (activeSelf_ == value) return;
  activeSelf_ = value;
  // An unregistered object only stores the flag.
  if (world_ && registered_) world_->UpdateActiveState(this, true);
}

void GameObject::SendMessage(const std::string& operation, const Arg& arg) {
  if (world_) world_->SendMessage(this, operation, arg);
}

void GameObject::BroadcastMessage(const std::string& operation, const Arg& arg) {
  if (world_) world_->BroadcastMessage(this, operation, arg);
}

std::string GameObject::Path() const {
  std::string path = name;
  // Names are put in front while climbing: for C under B under A the path grows from "C" to "B/C"
  // to "A/B/C".
  for (Transform* p = transform_->parent(); p; p = p->parent()) path = p->gameObject()->name + "/" + path;
  return path;
}
