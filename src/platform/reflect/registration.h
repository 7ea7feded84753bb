/*
 * Each builder call packs a member pointer, accessor pair or lambda into closures that take the
 * object as void*, and appends them to one ClassInfo. Registry::Class and Registry::Record obtain
 * that ClassInfo from Add, set its type facts and factories, and return the builder for chaining.
 * The closures cast void* straight back to T*, so callers must pass a pointer to the T itself, as
 * ClassInfo::cast and createRecord supply. Values go through Codec<M> both ways, and a read checks
 * the field's limits before it stores anything.
 */
#pragma once
// What registration functions use to list a class: the builder behind
// r.Class<T>(…).Field(…).Op(…), and the codecs that read and write each field
// type. Only files that register classes include this; everything else reads
// the registry through registry.h.

#include <functional>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <type_traits>
#include <vector>

#include "platform/reflect/codec.h"
#include "platform/reflect/registry.h"

// Holds plain references, so the registry and the ClassInfo must outlive it. Add keeps each
// ClassInfo behind a unique_ptr, so registering more classes does not move the one being built.
template <class T>
class ClassBuilder {
 public:
  ClassBuilder(Registry& r, ClassInfo& info) : registry_(r), info_(info) {}

  template <class M, class C>
  ClassBuilder& Field(const std::string& name, M C::*member, FieldOptions options = {}) {
    static_assert(std::is_base_of_v<C, T>, "field must belong to the class or a base");
    AddField(name, member, false, std::move(options));
    return *this;
  }
  // A private run-time field: dumped and shown in the inspector, never read from scenes.
  template <class M, class C>
  ClassBuilder& RunTime(const std::string& name, M C::*member, FieldOptions options = {}) {
    static_assert(std::is_base_of_v<C, T>, "field must belong to the class or a base");
    AddField(name, member, true, std::move(options));
    return *this;
  }
  // A field reached through accessors (engine components whose setters do work).
  template <class G, class S>
  ClassBuilder& Property(const std::string& name, G getter, S setter, FieldOptions options = {}) {
    using M = std::decay_t<decltype((std::declval<const T&>().*getter)())>;
    FieldInfo f;
    f.name = name;
    f.typeName = Codec<M>::TypeName();
    f.options = std::move(options);
    f.read = [getter, setter, options = f.options](void* self, const Json& v, LoadContext& ctx) {
      // Decoding starts from the current value, so parts the codec does not touch are kept. The
      // setter runs last: a throw from the codec or the limit check leaves the object as it was.
      M value = (static_cast<const T*>(self)->*getter)();
      Codec<M>::Read(value, v, ctx);
      reflect_detail::CheckLimitsOf(value, options);
      (static_cast<T*>(self)->*setter)(value);
    };
    f.write = [getter](const void* self, WriteContext& ctx) {
      return Codec<M>::Write((static_cast<const T*>(self)->*getter)(), ctx);
    };
    f.owner = &info_;
    info_.fields.push_back(std::move(f));
    return *this;
  }
  // A read-only engine state shown in the dump: a const member function or a
  // function of (const T&). The dump reads it, so it must not log or change
  // anything (a getter that warns on misuse needs a quiet reader here).
  template <class G>
  ClassBuilder& ReadOnly(const std::string& name, G getter) {
    using M = std::decay_t<std::invoke_result_t<G, const T&>>;
    FieldInfo f;
    f.name = name;
    f.typeName = Codec<M>::TypeName();
    // No read closure is set, so ReadRecord reports such a key as unknown and ListClasses gives
    // the field no default.
    f.runtime = true;
    f.write = [getter](const void* self, WriteContext& ctx) {
      return Codec<M>::Write(std::invoke(getter, *static_cast<const T*>(self)), ctx);
    };
    f.owner = &info_;
    info_.fields.push_back(std::move(f));
    return *this;
  }

  template <class R, class C, class... A>
  ClassBuilder& Op(const std::string& name, R (C::*fn)(A...)) {
    static_assert(std::is_base_of_v<C, T>, "operation must belong to the class or a base");
    return AddOp<R, decltype(fn), A...>(name, fn);
  }
  template <class R, class C, class... A>
  ClassBuilder& Op(const std::string& name, R (C::*fn)(A...) const) {
    static_assert(std::is_base_of_v<C, T>, "operation must belong to the class or a base");
    return AddOp<R, decltype(fn), A...>(name, fn);
  }

 private:
  // One operation from a member function, const or not.
  template <class R, class F, class... A>
  ClassBuilder& AddOp(const std::string& name, F fn) {
    static_assert(sizeof...(A) <= 1, "operations take at most one argument");
    OperationInfo op;
    op.name = name;
    if constexpr (sizeof...(A) == 1) op.arg = reflect_detail::KindOf<A...>();
    op.routine = std::is_same_v<R, Routine>;
    op.call = [fn, name](void* self, const Arg& arg) {
      T* obj = static_cast<T*>(self);
      // Calling a Routine member only yields the routine; StartRoutineOn then starts it under the
      // operation's name. The cast to Behaviour* has to happen here, where T is known, because
      // StartRoutineOn takes a void* and casts it directly to Behaviour*.
      if constexpr (std::is_same_v<R, Routine>) {
        if constexpr (sizeof...(A) == 0)
          reflect_detail::StartRoutineOn(static_cast<Behaviour*>(obj), (obj->*fn)(), name);
        else
          reflect_detail::StartRoutineOn(static_cast<Behaviour*>(obj), (obj->*fn)(reflect_detail::ArgAs<A...>(arg)),
                                         name);
      } else {
        if constexpr (sizeof...(A) == 0)
          (obj->*fn)();
        else
          (obj->*fn)(reflect_detail::ArgAs<A...>(arg));
      }
    };
    op.owner = &info_;
    info_.operations.push_back(std::move(op));
    return *this;
  }

 public:
  // An operation made from a lambda taking (T&, const Arg&).
  ClassBuilder& OpFn(const std::string& name, ArgKind kind, std::function<void(T&, const Arg&)> fn) {
    OperationInfo op;
    op.name = name;
    // The kind is given by hand because the lambda's signature says nothing about it; the lambda
    // converts the Arg itself.
    op.arg = kind;
    op.call = [fn = std::move(fn)](void* self, const Arg& arg) { fn(*static_cast<T*>(self), arg); };
    op.owner = &info_;
    info_.operations.push_back(std::move(op));
    return *this;
  }

 private:
  template <class M, class C>
  void AddField(const std::string& name, M C::*member, bool runtime, FieldOptions options) {
    FieldInfo f;
    f.name = name;
    f.typeName = Codec<M>::TypeName();
    f.runtime = runtime;
    f.options = std::move(options);
    f.read = [member, options = f.options](void* self, const Json& v, LoadContext& ctx) {
      // Decode into a copy: if the codec or the limit check throws, the member keeps its old
      // value.
      M fresh = static_cast<T*>(self)->*member;
      Codec<M>::Read(fresh, v, ctx);
      reflect_detail::CheckLimitsOf(fresh, options);
      static_cast<T*>(self)->*member = std::move(fresh);
    };
    f.write = [member](const void* self, WriteContext& ctx) {
      return Codec<M>::Write(static_cast<const T*>(self)->*member, ctx);
    };
    if (f.options.objectTemplate) {
      if constexpr (std::is_same_v<M, Ref<GameObject>>) {
        f.templates = [member](const void* self, std::vector<const GameObject*>& out) {
          out.push_back((static_cast<const T*>(self)->*member).Get());
        };
      } else if constexpr (std::is_same_v<M, std::vector<Ref<GameObject>>>) {
        f.templates = [member](const void* self, std::vector<const GameObject*>& out) {
          for (const auto& ref : static_cast<const T*>(self)->*member) out.push_back(ref.Get());
        };
      } else {
        // Whether a field is a template is known only at run time, while this branch is compiled
        // for every other field type, so the mistake is raised during registration and not by a
        // static_assert.
        throw std::logic_error("field \"" + name + "\" of \"" + info_.name +
                               "\": an object template is a Ref<GameObject> or a list of them");
      }
    }
    f.owner = &info_;
    info_.fields.push_back(std::move(f));
  }

  Registry& registry_;
  ClassInfo& info_;
};

template <class T, class Base>
ClassBuilder<T> Registry::Class(const std::string& name) {
  ClassInfo& info = Add(name, typeid(T));
  if constexpr (!std::is_void_v<Base>) {
    static_assert(std::is_base_of_v<Base, T>, "Base must be a base class of T");
    // If the base is not registered yet, the link stays null and Add sets it when the base
    // arrives.
    info.baseType = std::type_index(typeid(Base));
    LinkBase(info);
  }
  info.isComponent = std::is_base_of_v<Component, T>;
  if constexpr (std::is_base_of_v<Object, T>) {
    // The dynamic_cast turns an Object* into the exact T* that the field and operation closures
    // expect, or null for an object of another class.
    info.cast = [](Object* o) -> void* { return dynamic_cast<T*>(o); };
    // Abstract classes, those without a default constructor, and GameObject and Asset types get no
    // create function, so Registry::Create returns null for them and ListClasses lists no
    // defaults.
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
      if constexpr (std::is_base_of_v<Component, T>)
        info.create = [] { return std::unique_ptr<Object>(MakeComponent<T>().release()); };
      else if constexpr (!std::is_base_of_v<GameObject, T> && !std::is_base_of_v<Asset, T>)
        info.create = [] { return std::unique_ptr<Object>(new T()); };
    }
  }
  return ClassBuilder<T>(*this, info);
}

template <class T>
ClassBuilder<T> Registry::Record(const std::string& name) {
  ClassInfo& info = Add(name, typeid(T));
  info.isRecord = true;
  // The shared_ptr<void> still destroys the record as a T, so holders need not know its type.
  info.createRecord = [] { return std::static_pointer_cast<void>(std::make_shared<T>()); };
  return ClassBuilder<T>(*this, info);
}
