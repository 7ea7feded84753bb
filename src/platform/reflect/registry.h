#pragma once
// The registry of classes: every behaviour, engine component, record and
// enumeration, with its fields and the operations scenes may name. One table
// drives scene loading, Instantiate, messages, delayed calls, event lists,
// the state dump, --list-classes and the inspector.
//
//   r.Class<Door, Behaviour>("Door")
//       .Field("openAngle", &Door::openAngle)
//       .RunTime("isOpen", &Door::isOpen)
//       .Op("Open", &Door::Open);

#include <functional>
#include <limits>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/arg.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "platform/reflect/enum_names.h"

class World;
class GameObject;
class Component;
class Behaviour;
class Log;
class Asset;

using Json = nlohmann::json;

// What a reader needs to resolve references and report problems.
struct LoadContext {
  World* world = nullptr;
  std::string file;
  std::string objectPath;
  std::string component;
  // {"ref": id} (and the clone format) → object; null with an error if dangling.
  std::function<GameObject*(const Json& refJson, std::string& error)> resolveObject;
  // {"live": n} (clone format): a live object or asset outside the copy.
  std::function<Object*(const Json& refJson)> resolveLive;
  // Where in the value being read a nested record or list item sits
  // ("layers[0].states[2]"); kept by the codecs.
  std::string valuePath;
  // Reports a problem with the current field; the reader carries on.
  void Problem(const std::string& key, const std::string& what) const;
  // Extends valuePath by one key or "[i]" for its lifetime.
  class Within {
   public:
    Within(LoadContext& ctx, const std::string& step);
    ~Within();

   private:
    LoadContext& ctx_;
    size_t saved_;
  };
};

struct WriteContext {
  enum class Mode { Dump, Clone, Defaults } mode = Mode::Dump;
  World* world = nullptr;
  // Clone mode: how a reference to a live object is written.
  std::function<Json(const Object* target)> writeRef;
};

struct FieldOptions {
  bool hasRange = false;  // the inspector's slider
  float min = 0, max = 0;
  std::string note;
  // The values a file may give a number field; outside them the value is
  // refused with a log line and the field keeps what it had.
  double lowest = -std::numeric_limits<double>::infinity();
  double highest = std::numeric_limits<double>::infinity();
  // An object-template field: what Instantiate copies (a prefab, or a scene
  // object). --validate warns when it names an inactive scene object.
  bool objectTemplate = false;

  // The slider's ends are also the limits.
  FieldOptions& Enforced() {
    lowest = min;
    highest = max;
    return *this;
  }
  FieldOptions& AtLeast(double value) {
    lowest = value;
    return *this;
  }
};
inline FieldOptions Range(float min, float max) {
  FieldOptions o;
  o.hasRange = true;
  o.min = min;
  o.max = max;
  return o;
}
inline FieldOptions Note(std::string note) {
  FieldOptions o;
  o.note = std::move(note);
  return o;
}
inline FieldOptions AtLeast(double value) { return FieldOptions().AtLeast(value); }
inline FieldOptions ObjectTemplate() {
  FieldOptions o;
  o.objectTemplate = true;
  return o;
}

struct ClassInfo;

struct FieldInfo {
  const ClassInfo* owner = nullptr;  // the class that registered it
  std::string name;
  std::string typeName;
  bool runtime = false;
  FieldOptions options;
  std::function<void(void* self, const Json& value, LoadContext& ctx)> read;
  std::function<Json(const void* self, WriteContext& ctx)> write;
  // Object-template fields: the objects the field names now.
  std::function<void(const void* self, std::vector<const GameObject*>& out)> templates;
};

struct OperationInfo {
  const ClassInfo* owner = nullptr;  // the class that registered it
  std::string name;
  ArgKind arg = ArgKind::None;
  bool routine = false;
  std::function<void(void* self, const Arg& arg)> call;
};

struct ClassInfo {
  std::string name;       // qualified ("Tarnel.Kestra.Enemy.EnemyAI")
  std::string shortName;  // last segment
  std::type_index type = typeid(void);
  std::optional<std::type_index> baseType;
  const ClassInfo* base = nullptr;
  bool isRecord = false;
  bool isComponent = false;
  std::function<std::unique_ptr<Object>()> create;      // components and other objects made by name
  std::function<std::shared_ptr<void>()> createRecord;  // records
  std::function<void*(Object*)> cast;                   // components: to this class
  std::vector<FieldInfo> fields;
  std::vector<OperationInfo> operations;

  // What the field and operation functions of this class take for o.
  void* Self(Object* o) const { return cast ? cast(o) : o; }
  const FieldInfo* FindField(std::string_view fieldName) const;
  const OperationInfo* FindOperation(std::string_view opName) const;
  bool IsA(const ClassInfo* other) const;
  // From the most basic registered class to this one.
  std::vector<const ClassInfo*> Chain() const;
};

struct EnumInfo : EnumMembers {
  std::type_index type = typeid(void);
};

template <class T>
class ClassBuilder;
class WorldSystem;

struct SystemEntry {
  std::string name;
  int order = 0;
  std::type_index type = typeid(void);
  std::function<std::unique_ptr<WorldSystem>(World&)> make;
};

// A class registered a second time (by type or by name) is a fault in the
// registration list: the second description would double every field.
struct DuplicateClassError : std::logic_error {
  using std::logic_error::logic_error;
};

class Registry {
 public:
  // The process-wide registry, filled once by the registration list.
  static Registry& Default();

  // A second registration of a class is always refused. Strict (debug
  // builds, or GAME_STRICT_REGISTRY set, as the tests do) throws
  // DuplicateClassError; otherwise it is reported on stderr and ignored.
  bool strict = StrictByDefault();
  static bool StrictByDefault();

  template <class T, class Base = void>
  ClassBuilder<T> Class(const std::string& name);
  template <class T>
  ClassBuilder<T> Record(const std::string& name);
  // An enumeration with the member names given beside its declaration.
  template <class E>
  void Enum();
  // An engine system made for every World built on this registry, run in
  // ascending order.
  template <class S>
  void System(const std::string& name, int order);
  const std::vector<SystemEntry>& systems() const { return systems_; }

  // Registration functions begin with `if (!r.FirstRun(RegisterMyClasses)) return;`:
  // true the first time the function runs on this registry.
  bool FirstRun(void (*registration)(Registry&));

  const ClassInfo* Find(std::string_view name) const;  // qualified, or a unique short name
  const ClassInfo* FindByType(std::type_index type) const;
  const EnumInfo* FindEnum(std::type_index type) const;
  const EnumInfo* FindEnum(std::string_view name) const;
  const std::vector<std::unique_ptr<ClassInfo>>& classes() const { return classes_; }
  const std::vector<std::unique_ptr<EnumInfo>>& enums() const { return enums_; }

  // Creates a component by registered name (null for unknown or abstract).
  std::unique_ptr<Component> Create(std::string_view name) const;
  // Links base classes; called after registration.
  void Finish();
  bool finished() const { return finished_; }
  Json ListClasses() const;

 private:
  ClassInfo& Add(const std::string& name, std::type_index type);
  void LinkBase(ClassInfo& info);
  void AddEnum(std::type_index type, const EnumMembers& members);
  std::vector<void (*)(Registry&)> ran_;
  std::vector<SystemEntry> systems_;
  std::vector<std::unique_ptr<ClassInfo>> refused_;  // filled by ignored registrations
  std::vector<std::unique_ptr<ClassInfo>> classes_;
  std::vector<std::unique_ptr<EnumInfo>> enums_;
  std::unordered_map<std::string, ClassInfo*> byName_;
  std::unordered_map<std::string, std::vector<ClassInfo*>> byShortName_;
  std::unordered_map<std::type_index, ClassInfo*> byType_;
  std::unordered_map<std::type_index, EnumInfo*> enumsByType_;
  bool finished_ = false;
};

// Reads a whole asset file (a JSON object) into a registered record, the way
// scenes read components: a bad key or value is logged as
// "file: path.key: problem" and the rest still loads. False, with error set,
// if the file is not an object.
bool ReadFileRecord(World& world, const std::string& file, const Json& j, std::type_index type, void* record,
                    std::string& error);
template <class T>
bool ReadFileRecord(World& world, const std::string& file, const Json& j, T& record, std::string& error) {
  return ReadFileRecord(world, file, j, typeid(T), &record, error);
}

// ---------------------------------------------------------------------------

namespace reflect_detail {

template <class A>
constexpr ArgKind KindOf() {
  using D = std::decay_t<A>;
  if constexpr (std::is_same_v<D, int>)
    return ArgKind::Int;
  else if constexpr (std::is_same_v<D, float> || std::is_same_v<D, double>)
    return ArgKind::Float;
  else if constexpr (std::is_same_v<D, std::string> || std::is_same_v<D, std::string_view>)
    return ArgKind::String;
  else if constexpr (std::is_same_v<D, bool>)
    return ArgKind::Bool;
  else if constexpr (std::is_pointer_v<D>)
    return ArgKind::Object;
  else if constexpr (std::is_enum_v<D>)
    return ArgKind::Int;
  else
    static_assert(sizeof(D) == 0, "operations take no argument or one int, float, string, bool or object");
}

// A JSON value as an argument (bool, int, float or text; anything else is none).
Arg ArgFromJson(const Json& v);
int ArgToInt(const Arg& a);
float ArgToFloat(const Arg& a);
std::string ArgToString(const Arg& a);
bool ArgToBool(const Arg& a);
Object* ArgToObject(const Arg& a);
GameObject* ObjectAsGameObject(Object* o);
Component* ObjectAsComponent(Object* o, std::type_index type);

template <class P>
P* ArgToObjectAs(const Arg& a) {
  Object* o = ArgToObject(a);
  if (!o) return nullptr;
  if (P* direct = dynamic_cast<P*>(o)) return direct;
  // A game object stands for its components and a component for its object,
  // as scene events pass whichever the scene named.
  if constexpr (std::is_same_v<P, GameObject>) {
    return ObjectAsGameObject(o);
  } else if constexpr (std::is_base_of_v<Component, P>) {
    return dynamic_cast<P*>(ObjectAsComponent(o, typeid(P)));
  } else {
    return nullptr;
  }
}

template <class A>
std::decay_t<A> ArgAs(const Arg& a) {
  using D = std::decay_t<A>;
  if constexpr (std::is_same_v<D, int>)
    return ArgToInt(a);
  else if constexpr (std::is_same_v<D, float>)
    return ArgToFloat(a);
  else if constexpr (std::is_same_v<D, double>)
    return ArgToFloat(a);
  else if constexpr (std::is_same_v<D, std::string>)
    return ArgToString(a);
  else if constexpr (std::is_same_v<D, bool>)
    return ArgToBool(a);
  else if constexpr (std::is_enum_v<D>)
    return static_cast<D>(ArgToInt(a));
  else if constexpr (std::is_pointer_v<D>)
    return ArgToObjectAs<std::remove_pointer_t<D>>(a);
}

Coroutine StartRoutineOn(void* behaviour, Routine r, const std::string& name);

// Refuses a number outside the field's limits.
void CheckLimits(double value, const FieldOptions& options);
template <class M>
void CheckLimitsOf(const M& value, const FieldOptions& options) {
  if constexpr (std::is_arithmetic_v<M> && !std::is_same_v<M, bool>) CheckLimits(static_cast<double>(value), options);
}

}  // namespace reflect_detail

template <class S>
void Registry::System(const std::string& name, int order) {
  for (const auto& s : systems_)
    if (s.type == std::type_index(typeid(S))) return;
  systems_.push_back(
      {name, order, typeid(S), [](World& w) -> std::unique_ptr<WorldSystem> { return std::make_unique<S>(w); }});
}

template <class E>
void Registry::Enum() {
  AddEnum(typeid(E), EnumNamesOf<E>());
}
