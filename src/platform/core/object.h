#pragma once
// Base of everything a scene holds (objects, components, assets) and the
// checked weak handle Ref<T> that game code keeps to them. A Ref reads as null
// once its target is destroyed; dereferencing it then throws
// MissingReferenceError, which the dispatcher catches and logs, so a missing
// link stops one behaviour for one call instead of crashing the game.

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>

class World;
class Object;

// Shared by every Ref to one object; cleared when the object dies.
struct ObjectHandle {
  Object* object = nullptr;
};

class MissingReferenceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::string DemangledTypeName(const char* mangled);

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

 protected:
  // Kept first, next to the vtable pointer, so the frame loop reads one
  // cache line per behaviour (see Behaviour).
  unsigned runFlags_ = 0;

 public:
  std::string name;

  // Unique within the object's world, given when the object joins it (0 before).
  int GetInstanceID() const { return instanceId_; }
  const std::shared_ptr<ObjectHandle>& handle() const { return handle_; }
  // The name the class is registered under ("Rigidbody", "Vexhookkit").
  std::string TypeName() const;
  // True once Destroy has been requested for this object (it still lives
  // until the end of the frame).
  bool destroyRequested() const { return destroyRequested_; }

 protected:
  friend class World;
  friend class GameObject;
  World* world_ = nullptr;
  bool destroyRequested_ = false;
  void KillHandle();

 private:
  std::shared_ptr<ObjectHandle> handle_;
  int instanceId_ = 0;
};

[[noreturn]] void ThrowMissingReference(const char* typeName, bool wasAssigned);

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : handle_(p ? p->Object::handle() : nullptr), ptr_(p) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : handle_(other.handle_), ptr_(other.ptr_) {}

  // The target, or null when unset or destroyed.
  T* Get() const { return (handle_ && handle_->object) ? ptr_ : nullptr; }
  T* operator->() const {
    T* p = Get();
    if (!p) ThrowMissingReference(typeid(T).name(), handle_ != nullptr);
    return p;
  }
  T& operator*() const { return *operator->(); }
  explicit operator bool() const { return Get() != nullptr; }
  // Set once but destroyed since (the "missing" state of a scene link).
  bool IsMissing() const { return handle_ && !handle_->object; }
  void Reset() {
    handle_.reset();
    ptr_ = nullptr;
  }

  template <class U>
  bool operator==(const Ref<U>& o) const {
    return static_cast<const void*>(Get()) == static_cast<const void*>(o.Get());
  }
  bool operator==(const T* p) const { return Get() == p; }
  bool operator==(std::nullptr_t) const { return Get() == nullptr; }

 private:
  template <class U>
  friend class Ref;
  std::shared_ptr<ObjectHandle> handle_;
  T* ptr_ = nullptr;
};

// Dynamic cast between reference types; null when the target is of another type.
template <class To, class From>
Ref<To> RefCast(const Ref<From>& r) {
  return Ref<To>(dynamic_cast<To*>(r.Get()));
}
