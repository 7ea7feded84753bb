/*
 * Keeps the tables of classes and enums, and uses them to turn objects into JSON and back. A read
 * goes from ReadRecord through a field's read closure and its codec to the helpers in
 * codec_detail, which may come back to ReadRecord for a nested record. Readers throw FieldError
 * for a value they cannot use; ReadRecord catches it for each field and logs it through
 * LoadContext::Problem, so one bad value does not stop the rest. The codecs look types up in
 * Registry::Default(), so classes must be registered there before their data is read. LoadContext
 * carries the path of the value being read, which Within extends and restores.
 */
#include "platform/reflect/registry.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/reflect/registration.h"

// Builds the location from whichever parts are set. With file "a.json", object "Root/Lamp",
// component "Light", valuePath "items[2]" and key "size", the log gets "a.json: Root/Lamp:
// Light.items[2].size: " and then the problem. A key starting with "[" is joined without a dot.
// Without a world there is no log and the message is dropped.
void LoadContext::Problem(const std::string& key, const std::string& what) const {
  std::string where = file.empty() ? std::string("(scene)") : file;
  if (!objectPath.empty()) where += ": " + objectPath;
  if (!component.empty()) where += ": " + component;
  std::string path = valuePath;
  if (!key.empty()) path += (path.empty() || key.front() == '[' ? "" : ".") + key;
  if (!path.empty()) where += (component.empty() ? ": " : ".") + path;
  if (world) world->log().Warning(where + ": " + what);
}

// The old length is saved before the step is appended, and the destructor cuts the path back to
// it. Instances must therefore end in the reverse order of their creation, as nested scopes do.
LoadContext::Within::Within(LoadContext& ctx, const std::string& step) : ctx_(ctx), saved_(ctx.valuePath.size()) {
  ctx.valuePath += (ctx.valuePath.empty() || (!step.empty() && step.front() == '[') ? "" : ".") + step;
}

LoadContext::Within::~Within() { ctx_.valuePath.resize(saved_); }

// False means the whole file was unusable: not a JSON object, or a record type that is not
// registered. Bad single fields are only logged as warnings, so true does not mean that every
// field was taken.
bool ReadFileRecord(World& world, const std::string& file, const Json& j, std::type_index type, void* record,
                    std::string& error) {
  if (!j.is_object()) {
    error = "expected a JSON object";
    return false;
  }
  LoadContext ctx;
  ctx.world = &world;
  ctx.file = file;
  try {
    codec_detail::ReadRecord(type, record, j, ctx);
  } catch (const FieldError& e) {
    error = e.what();
    return false;
  }
  return true;
}

// --- classes ---------------------------------------------------------------

const FieldInfo* ClassInfo::FindField(std::string_view fieldName) const {
  // Own fields come before those of the bases, so a derived class's field hides a base field of
  // the same name. The pointer refers into the fields vector and is good only until another field
  // is added to that class.
  for (const ClassInfo* c = this; c; c = c->base)
    for (const auto& f : c->fields)
      if (f.name == fieldName) return &f;
  return nullptr;
}

const OperationInfo* ClassInfo::FindOperation(std::string_view opName) const {
  for (const ClassInfo* c = this; c; c = c->base)
    for (const auto& op : c->operations)
      if (op.name == opName) return &op;
  return nullptr;
}

bool ClassInfo::IsA(const ClassInfo* other) const {
  // Compares addresses, not names, and starts at the class itself, so a class counts as its own
  // kind and a null argument gives false.
  for (const ClassInfo* c = this; c; c = c->base)
    if (c == other) return true;
  return false;
}

std::vector<const ClassInfo*> ClassInfo::Chain() const {
  std::vector<const ClassInfo*> chain;
  for (const ClassInfo* c = this; c; c = c->base) chain.push_back(c);
  // Root class first. WriteRecord relies on this: when two classes list the same name, the derived
  // one is written later and replaces the base's value.
  std::reverse(chain.begin(), chain.end());
  return chain;
}

const std::string* EnumMembers::NameOf(int value) const {
  for (const auto& [n, v] : members)
    if (v == value) return &n;
  return nullptr;
}

std::optional<int> EnumMembers::ValueOf(std::string_view member) const {
  for (const auto& [n, v] : members)
    if (n == member) return v;
  return std::nullopt;
}

Registry& Registry::Default() {
  static Registry registry;
  return registry;
}

bool Registry::FirstRun(void (*registration)(Registry&)) {
  if (std::find(ran_.begin(), ran_.end(), registration) != ran_.end()) return false;
  // Recorded before the caller runs the function, so registration functions that call each other
  // in a circle still end.
  ran_.push_back(registration);
  return true;
}

void Registry::AddEnum(std::type_index type, const EnumMembers& members) {
  // Unlike a class, an enum may be added again; the repeat is ignored without a message and the
  // first names stay.
  if (enumsByType_.count(type)) return;
  auto e = std::make_unique<EnumInfo>();
  static_cast<EnumMembers&>(*e) = members;
  e->type = type;
  // The map points at the heap object owned by the unique_ptr, which stays put while enums_ grows.
  enumsByType_[type] = e.get();
  enums_.push_back(std::move(e));
}

namespace reflect_detail {
EnumMembers MakeEnumMembers(const char* enumName, const char* names, std::vector<int> values) {
  EnumMembers out;
  out.name = enumName;
  std::string_view rest(names);
  // The values drive the loop and one name is cut off for each. With "Linear, Exponential" and {1,
  // 2}, the first pass takes "Linear" and leaves " Exponential"; the second finds no comma, takes
  // all that is left and trims the space. Names and values must therefore be in the same order, as
  // the macros ensure by using one list for both.
  for (int value : values) {
    size_t comma = rest.find(',');
    std::string_view item = rest.substr(0, comma);
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
    while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
    out.members.emplace_back(std::string(item), value);
  }
  return out;
}
}  // namespace reflect_detail

bool Registry::StrictByDefault() {
#ifndef NDEBUG
  return true;
#else
  // Only the variable's presence counts, so setting it to 0 also turns strict mode on.
  return std::getenv("GAME_STRICT_REGISTRY") != nullptr;
#endif
}

ClassInfo& Registry::Add(const std::string& name, std::type_index type) {
  auto byType = byType_.find(type);
  auto byName = byName_.find(name);
  // Either a known type or a known name is a clash. The message gives the name of the entry
  // already there, looking by type first, since the same type may come back under another name.
  if (byType != byType_.end() || byName != byName_.end()) {
    const std::string first = byType != byType_.end() ? byType->second->name : byName->second->name;
    const std::string what = "class \"" + name + "\" is registered twice (first as \"" + first +
                             "\"); call its registration once, from one list";
    if (strict) throw DuplicateClassError(what);
    std::fprintf(stderr, "[error] %s; the second registration is ignored\n", what.c_str());
    // The builder still needs somewhere to write; nothing reads this copy.
    refused_.push_back(std::make_unique<ClassInfo>());
    refused_.back()->name = name;
    refused_.back()->type = type;
    return *refused_.back();
  }
  auto info = std::make_unique<ClassInfo>();
  info->name = name;
  // "Game.Module.Kind" gets the short name "Kind"; a name without a dot is its own short name.
  auto dot = name.rfind('.');
  info->shortName = dot == std::string::npos ? name : name.substr(dot + 1);
  info->type = type;
  ClassInfo* raw = info.get();
  byName_[name] = raw;
  // Several classes may share a short name, so this is a list; Find uses it only while it holds
  // exactly one.
  byShortName_[raw->shortName].push_back(raw);
  byType_[type] = raw;
  classes_.push_back(std::move(info));
  // Classes registered before their base find it now.
  for (auto& c : classes_)
    if (c->baseType && *c->baseType == type) c->base = raw;
  return *raw;
}

// A base that is not registered is no error here: the link stays null, and lookups then see only
// the class's own members.
void Registry::LinkBase(ClassInfo& info) {
  info.base = nullptr;
  if (info.baseType)
    if (auto it = byType_.find(*info.baseType); it != byType_.end() && it->second != &info) info.base = it->second;
}

void Registry::Finish() {
  // Computes every link again from the type map, so the result does not depend on the order of
  // registration.
  for (auto& c : classes_) {
    c->base = nullptr;
    if (c->baseType)
      if (auto it = byType_.find(*c->baseType); it != byType_.end()) c->base = it->second;
  }
  finished_ = true;
}

const ClassInfo* Registry::Find(std::string_view name) const {
  // The full name wins over a short one. A short name shared by two or more classes gives null, so
  // a lookup never picks one of them by registration order.
  if (auto it = byName_.find(std::string(name)); it != byName_.end()) return it->second;
  if (auto it = byShortName_.find(std::string(name)); it != byShortName_.end() && it->second.size() == 1)
    return it->second.front();
  return nullptr;
}

const ClassInfo* Registry::FindByType(std::type_index type) const {
  auto it = byType_.find(type);
  return it == byType_.end() ? nullptr : it->second;
}

const EnumInfo* Registry::FindEnum(std::type_index type) const {
  auto it = enumsByType_.find(type);
  return it == enumsByType_.end() ? nullptr : it->second;
}

const EnumInfo* Registry::FindEnum(std::string_view name) const {
  for (const auto& e : enums_)
    if (e->name == name) return e.get();
  return nullptr;
}

std::unique_ptr<Component> Registry::Create(std::string_view name) const {
  const ClassInfo* info = Find(name);
  // Null covers an unknown or ambiguous name, a record, a class that is not a component and a
  // component that cannot be created. The isComponent test is also what makes the static_cast
  // below valid.
  if (!info || !info->create || !info->isComponent) return nullptr;
  std::unique_ptr<Object> o = info->create();
  return std::unique_ptr<Component>(static_cast<Component*>(o.release()));
}

Json Registry::ListClasses() const {
  Json classes = Json::array();
  WriteContext ctx;
  // In this mode references are written as null, since a fresh instance has no scene to point
  // into.
  ctx.mode = WriteContext::Mode::Defaults;
  for (const auto& c : classes_) {
    Json entry;
    entry["name"] = c->name;
    entry["kind"] = c->isRecord ? "record" : (c->isComponent ? "component" : "class");
    entry["base"] = c->base ? Json(c->base->name) : Json(nullptr);
    std::unique_ptr<Object> instance;
    std::shared_ptr<void> record;
    void* self = nullptr;
    // Defaults are read from a newly made instance, which lives until the end of this pass. A
    // class with neither factory leaves self null and its fields get no default.
    if (c->create) {
      instance = c->create();
      self = c->cast(instance.get());
    } else if (c->createRecord) {
      record = c->createRecord();
      self = record.get();
    }
    Json fields = Json::array();
    // Only the class's own fields are listed; inherited ones appear under the class named in
    // "base".
    for (const auto& f : c->fields) {
      Json fj{{"name", f.name}, {"type", f.typeName}, {"runtime", f.runtime}};
      // Read-only engine state comes from getters that need a live world.
      if (self && f.write && f.read) {
        try {
          fj["default"] = f.write(self, ctx);
        } catch (const std::exception&) {
          // A getter or codec that throws on a bare instance costs only this one default, not the
          // listing.
          fj["default"] = nullptr;
        }
      }
      if (f.options.hasRange) fj["range"] = {f.options.min, f.options.max};
      if (!f.options.note.empty()) fj["note"] = f.options.note;
      fields.push_back(std::move(fj));
    }
    entry["fields"] = std::move(fields);
    Json ops = Json::array();
    for (const auto& op : c->operations)
      ops.push_back({{"name", op.name}, {"arg", ArgKindName(op.arg)}, {"routine", op.routine}});
    entry["operations"] = std::move(ops);
    classes.push_back(std::move(entry));
  }
  Json enums = Json::array();
  for (const auto& e : enums_) {
    Json members = Json::object();
    for (const auto& [n, v] : e->members) members[n] = v;
    enums.push_back({{"name", e->name}, {"members", members}});
  }
  return {{"classes", classes}, {"enums", enums}};
}

const char* ArgKindName(ArgKind kind) {
  switch (kind) {
    case ArgKind::None:
      return "none";
    case ArgKind::Int:
      return "int";
    case ArgKind::Float:
      return "float";
    case ArgKind::String:
      return "string";
    case ArgKind::Bool:
      return "bool";
    case ArgKind::Object:
      return "object";
  }
  return "none";
}

// --- arguments -------------------------------------------------------------

namespace reflect_detail {

Arg ArgFromJson(const Json& v) {
  // The unsigned test must come before the integer test, because the JSON library counts unsigned
  // numbers as integers too. 3000000000 is above INT_MAX and gives an empty Arg, as do 1e39, null,
  // arrays and objects.
  if (v.is_boolean()) return v.get<bool>();
  // Whole numbers past an int and floats past a float are no argument at all.
  if (v.is_number_unsigned()) return v.get<unsigned long long>() <= INT_MAX ? Arg(v.get<int>()) : Arg();
  if (v.is_number_integer())
    return v.get<long long>() >= INT_MIN && v.get<long long>() <= INT_MAX ? Arg(v.get<int>()) : Arg();
  if (v.is_number()) {
    double d = v.get<double>();
    return std::isfinite(d) && std::fabs(d) <= std::numeric_limits<float>::max() ? Arg(static_cast<float>(d)) : Arg();
  }
  if (v.is_string()) return v.get<std::string>();
  return {};
}

int ArgToInt(const Arg& a) {
  if (auto* i = std::get_if<int>(&a)) return *i;
  // The cast cuts toward zero: 2.9 gives 2 and -2.9 gives -2.
  if (auto* f = std::get_if<float>(&a)) return static_cast<int>(*f);
  if (auto* b = std::get_if<bool>(&a)) return *b ? 1 : 0;
  if (auto* s = std::get_if<std::string>(&a)) {
    try {
      // stoi reads a leading number and ignores what follows, so "12px" gives 12. Text without a
      // number, or one too large for an int, throws and ends as 0.
      return std::stoi(*s);
    } catch (...) {
      return 0;
    }
  }
  return 0;
}

float ArgToFloat(const Arg& a) {
  if (auto* f = std::get_if<float>(&a)) return *f;
  if (auto* i = std::get_if<int>(&a)) return static_cast<float>(*i);
  if (auto* b = std::get_if<bool>(&a)) return *b ? 1.0f : 0.0f;
  if (auto* s = std::get_if<std::string>(&a)) {
    try {
      // As with stoi, a leading number is enough: "1.5x" gives 1.5, and text that cannot be read
      // gives 0.
      return std::stof(*s);
    } catch (...) {
      return 0;
    }
  }
  return 0;
}

std::string ArgToString(const Arg& a) {
  if (auto* s = std::get_if<std::string>(&a)) return *s;
  if (auto* i = std::get_if<int>(&a)) return std::to_string(*i);
  if (auto* f = std::get_if<float>(&a)) return FloatText(*f);
  // ArgToBool accepts this spelling, so a bool survives the trip through text.
  if (auto* b = std::get_if<bool>(&a)) return *b ? "True" : "False";
  if (auto* o = std::get_if<Object*>(&a)) return *o ? (*o)->name : "";
  return "";
}

bool ArgToBool(const Arg& a) {
  if (auto* b = std::get_if<bool>(&a)) return *b;
  if (auto* i = std::get_if<int>(&a)) return *i != 0;
  if (auto* f = std::get_if<float>(&a)) return *f != 0;
  // Exactly these three spellings are true; other text, such as "yes" or "2", is false.
  if (auto* s = std::get_if<std::string>(&a)) return *s == "true" || *s == "True" || *s == "1";
  return false;
}

Object* ArgToObject(const Arg& a) {
  if (auto* o = std::get_if<Object*>(&a)) return *o;
  return nullptr;
}

// A component stands for the game object it sits on. A null pointer fails both casts and gives
// null.
GameObject* ObjectAsGameObject(Object* o) {
  if (auto* go = dynamic_cast<GameObject*>(o)) return go;
  if (auto* c = dynamic_cast<Component*>(o)) return c->gameObject();
  return nullptr;
}

// The search runs over the object's game object, so a component passed in leads to its siblings as
// well. For a type that is not registered the fallback compares exact types and does not find
// derived classes.
Component* ObjectAsComponent(Object* o, std::type_index type) {
  GameObject* go = ObjectAsGameObject(o);
  if (!go) return nullptr;
  if (const ClassInfo* wanted = Registry::Default().FindByType(type)) return go->GetComponent(wanted);
  for (const auto& c : go->components())
    if (std::type_index(typeid(*c)) == type) return c.get();
  return nullptr;
}

void CheckLimits(double value, const FieldOptions& options) {
  // Both ends are allowed. NaN fails both comparisons and so is refused even for a field without
  // limits.
  if (value >= options.lowest && value <= options.highest) return;
  auto shown = [](double d) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", d);
    return std::string(text);
  };
  // An infinite end means there is no limit on that side and it is left out of the text. With
  // limits 0 to 1, the value 1.5 gives "expected a value from 0 to 1, got 1.5".
  std::string want = std::isinf(options.highest)  ? "at least " + shown(options.lowest)
                     : std::isinf(options.lowest) ? "at most " + shown(options.highest)
                                                  : "from " + shown(options.lowest) + " to " + shown(options.highest);
  throw FieldError("expected a value " + want + ", got " + shown(value));
}

Coroutine StartRoutineOn(void* behaviour, Routine r, const std::string& name) {
  auto* b = static_cast<Behaviour*>(behaviour);
  return b->world().StartRoutine(b, std::move(r), name);
}

}  // namespace reflect_detail

// --- codecs ----------------------------------------------------------------

namespace codec_detail {

// Ends in a throw on every path; ReadFloat and ReadEnum finish with it in place of a return. Long
// values are cut to 57 characters plus "...", 60 in all, to keep a log line short.
void Fail(const std::string& what, const Json& got) {
  std::string shown = got.dump();
  if (shown.size() > 60) shown = shown.substr(0, 57) + "...";
  throw FieldError("expected " + what + ", got " + shown);
}

float ReadFloat(const Json& v) {
  if (v.is_number()) {
    double d = v.get<double>();
    // Checked before the cast, because converting a double outside the float range is undefined.
    // 1e39 fails here.
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) Fail("a finite number", v);
    return static_cast<float>(d);
  }
  if (v.is_boolean()) return v.get<bool>() ? 1.0f : 0.0f;
  Fail("a number", v);
}

long long ReadInteger(const Json& v, long long lo, long long hi) {
  if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
  bool fits = false;
  long long value = 0;
  // Unsigned numbers are tested first because is_number_integer is true for them as well, and one
  // above 2^63 would turn negative when read as long long.
  if (v.is_number_unsigned()) {
    auto u = v.get<unsigned long long>();
    fits = hi >= 0 && u <= static_cast<unsigned long long>(hi);
    value = fits ? static_cast<long long>(u) : 0;
  } else if (v.is_number_integer()) {
    value = v.get<long long>();
    fits = value >= lo && value <= hi;
  } else if (v.is_number_float()) {
    // Whole numbers written with a fraction part ("3.0") count.
    double d = v.get<double>();
    // 3.0 passes and gives 3; 3.5 is refused as not an integer, before the range is looked at.
    if (!std::isfinite(d) || d != std::floor(d)) Fail("an integer", v);
    // The 9.0e18 bound stays below 2^63, so the cast is defined even when hi is the largest long
    // long, which rounds up to 2^63 as a double.
    fits = std::fabs(d) < 9.0e18 && d >= static_cast<double>(lo) && d <= static_cast<double>(hi);
    value = fits ? static_cast<long long>(d) : 0;
  } else {
    Fail("an integer", v);
  }
  if (!fits) Fail("an integer from " + std::to_string(lo) + " to " + std::to_string(hi), v);
  return value;
}

// Takes an object with the named keys or an array of exactly n numbers. An object must have all of
// the first n keys, and other keys in it are ignored; n may be at most 4, the length of the key
// tables. Values before a bad one have already been stored when it throws, so callers should pass
// a local buffer, as the codecs below do.
void ReadFloats(const Json& v, float* out, size_t n, const char* what) {
  if (v.is_object()) {
    static const char* keys[] = {"x", "y", "z", "w"};
    static const char* rectKeys[] = {"x", "y", "width", "height"};
    bool rect = std::string(what) == "Rect";
    for (size_t i = 0; i < n; ++i) {
      const char* k = rect ? rectKeys[i] : keys[i];
      auto it = v.find(k);
      if (it == v.end() || !it->is_number()) Fail(std::string("a ") + what, v);
      out[i] = ReadFloat(*it);
    }
    return;
  }
  if (!v.is_array() || v.size() != n) Fail(std::string("a ") + what + " of " + std::to_string(n) + " numbers", v);
  for (size_t i = 0; i < n; ++i) {
    if (!v[i].is_number()) Fail(std::string("a ") + what, v);
    out[i] = ReadFloat(v[i]);
  }
}

Json WriteFloats(const float* in, size_t n) {
  Json a = Json::array();
  for (size_t i = 0; i < n; ++i) a.push_back(static_cast<double>(in[i]));
  return a;
}

// Walks the keys of the JSON, not the fields of the class, so a field the data leaves out keeps
// its present value. Throws only for the record as a whole: an unregistered type or a value that
// is not an object.
void ReadRecord(std::type_index type, void* record, const Json& v, LoadContext& ctx) {
  const ClassInfo* info = Registry::Default().FindByType(type);
  if (!info) throw FieldError("the record type " + DemangledTypeName(type.name()) + " is not registered");
  if (!v.is_object()) Fail("a record " + info->name, v);
  for (auto it = v.begin(); it != v.end(); ++it) {
    const FieldInfo* f = info->FindField(it.key());
    if (!f || !f->read) {
      ctx.Problem(it.key(), "unknown field of " + info->name);
      continue;
    }
    // A known run-time field is passed over without a warning, unlike an unknown key.
    if (f->runtime) continue;
    try {
      // Unwinding destroys this before a handler runs, so the path is back at the record by then
      // and the handlers pass the key to Problem themselves.
      LoadContext::Within inside(ctx, it.key());
      f->read(record, it.value(), ctx);
    } catch (const FieldError& e) {
      ctx.Problem(it.key(), e.what());
    } catch (const Json::exception& e) {
      // A reader that looked at the value unchecked; the field keeps its value.
      ctx.Problem(it.key(), std::string("unreadable value: ") + e.what());
    }
  }
}

Json WriteRecord(std::type_index type, const void* record, WriteContext& ctx) {
  const ClassInfo* info = Registry::Default().FindByType(type);
  // An unregistered type is written as null, whereas ReadRecord throws for it.
  if (!info) return nullptr;
  Json out = Json::object();
  // A clone leaves run-time fields out, so the copy keeps its own; the other modes write them.
  for (const ClassInfo* c : info->Chain())
    for (const auto& f : c->fields)
      if (f.write && !(ctx.mode == WriteContext::Mode::Clone && f.runtime)) out[f.name] = f.write(record, ctx);
  return out;
}

std::string RecordTypeName(std::type_index type) {
  const ClassInfo* info = Registry::Default().FindByType(type);
  return info ? info->name : DemangledTypeName(type.name());
}

// The position is given in two ways. Within puts it in the path for problems logged during the
// read, and the prefix puts it in an error that escapes, since the path is already cut back by
// then. A bad third number in the field "sizes" is logged as "sizes: [2]: expected a number, got
// ...".
void ReadItem(LoadContext& ctx, const std::string& key, const std::function<void()>& read) {
  try {
    LoadContext::Within inside(ctx, key);
    read();
  } catch (const FieldError& e) {
    throw FieldError(key + ": " + e.what());
  }
}

void ReadItem(LoadContext& ctx, size_t i, const std::function<void()>& read) {
  ReadItem(ctx, "[" + std::to_string(i) + "]", read);
}

int ReadEnum(const EnumMembers& e, const Json& v) {
  // Signed and unsigned numbers are checked apart so that neither wraps when read as an int. A
  // number must equal the value of a listed member; bools and fractions such as 2.0 are refused.
  if (v.is_number_integer() && !v.is_number_unsigned() && v.get<long long>() >= INT_MIN &&
      v.get<long long>() <= INT_MAX && e.NameOf(v.get<int>()))
    return v.get<int>();
  if (v.is_number_unsigned() && v.get<unsigned long long>() <= INT_MAX && e.NameOf(v.get<int>())) return v.get<int>();
  if (v.is_string())
    if (auto value = e.ValueOf(v.get<std::string>())) return *value;
  Fail("a member of " + e.name, v);
}

Json WriteEnum(const EnumMembers& e, int value) {
  // A value without a name is written as its number.
  if (const std::string* n = e.NameOf(value)) return *n;
  return value;
}

int ReadLayerMask(const Json& given, LoadContext& ctx) {
  // A mask number is its 32 bits, signed (-1) or not (4294967295).
  if (given.is_number_integer()) {
    // Going through uint32_t keeps the bit pattern: -1 and 4294967295 both become 0xFFFFFFFF,
    // which is -1 as an int.
    return static_cast<int>(static_cast<uint32_t>(ReadInteger(given, INT_MIN, UINT32_MAX)));
  }
  if (given.is_string() && given.get<std::string>() == "Everything") return -1;
  if (given.is_string() && given.get<std::string>() == "Nothing") return 0;
  // A single layer name is treated as a list of one.
  Json v = given.is_string() ? Json::array({given}) : given;
  if (!v.is_array()) Fail("a layer mask (list of layer names or an integer)", v);
  // Each layer sets one bit: [0, 3] gives 1 | 8 = 9. An unknown name or a number out of range is
  // logged and left out while the others still count, but an item of another type throws and the
  // whole mask is refused.
  int mask = 0;
  for (const auto& item : v) {
    if (item.is_number_integer()) {
      long long layer = item.get<long long>();
      if (layer < 0 || layer >= 32)  // past 2^63 reads negative
        ctx.Problem("", "layer number " + item.dump() + " is not 0-31");
      else
        mask |= 1 << layer;
      continue;
    }
    if (!item.is_string()) Fail("a layer name", item);
    // Without a world no name can be looked up, so each one is reported as unknown; layer numbers
    // still work.
    int layer = ctx.world ? ctx.world->services().NameToLayer(item.get<std::string>()) : -1;
    if (layer < 0) {
      ctx.Problem("", "unknown layer \"" + item.get<std::string>() + "\"");
      continue;
    }
    mask |= 1 << layer;
  }
  return mask;
}

Json WriteLayerMask(int mask, WriteContext& ctx) {
  // The plain number holds all 32 bits and needs no layer names, so a clone reads back exactly the
  // same mask.
  if (!ctx.world || ctx.mode == WriteContext::Mode::Clone) return mask;
  if (mask == -1) return "Everything";
  Json names = Json::array();
  for (int i = 0; i < 32; ++i)
    if (mask & (1 << i)) {
      std::string n = ctx.world->services().LayerToName(i);
      // A layer without a name is written as its number, which ReadLayerMask takes back inside a
      // list. An empty mask becomes an empty list, which reads as 0.
      if (n.empty())
        names.push_back(i);
      else
        names.push_back(n);
    }
  return names;
}

// Accepts null, a prefab path where allowPrefab is set, a "live" object, {"ref": id} or a bare
// integer id. Null is a valid empty reference, while a reference that leads nowhere throws, so
// callers can tell the two apart.
GameObject* ResolveObject(const Json& v, LoadContext& ctx, bool allowPrefab) {
  if (v.is_null()) return nullptr;
  if (v.is_string()) {
    if (!allowPrefab || !ctx.world) Fail("a reference {\"ref\": id}", v);
    GameObject* prefab = ctx.world->assets().LoadPrefab(v.get<std::string>());
    if (!prefab) throw FieldError("missing prefab \"" + v.get<std::string>() + "\"");
    return prefab;
  }
  // Without a resolveLive callback a "live" object falls through and must have a "ref" to be
  // accepted. A live object that is neither a game object nor a component gives null without an
  // error.
  if (v.is_object() && v.contains("live") && ctx.resolveLive) {
    Object* o = ctx.resolveLive(v);
    return reflect_detail::ObjectAsGameObject(o);
  }
  Json refJson = v;
  // The id 5 becomes {"ref": 5}, so the resolver sees a single form.
  if (v.is_number_integer()) refJson = Json{{"ref", v}};
  if (!refJson.is_object() || !refJson.contains("ref")) Fail("a reference {\"ref\": id}", v);
  if (!ctx.resolveObject) throw FieldError("references cannot be resolved here");
  std::string error;
  GameObject* go = ctx.resolveObject(refJson, error);
  if (!go) throw FieldError(error.empty() ? "dangling reference " + refJson.dump() : error);
  return go;
}

Component* FirstComponentOfType(GameObject* go, std::type_index type, bool (*matches)(Object*)) {
  if (!go) return nullptr;
  for (const auto& c : go->components())
    if (matches(c.get())) return c.get();
  return nullptr;
}

Json WriteObjectRef(const Object* target, WriteContext& ctx) {
  if (!target) return nullptr;
  // Clone comes first so that the callback can record the exact object, component or not. The path
  // written further down names only the game object, and a clone without a callback falls through
  // to it.
  if (ctx.mode == WriteContext::Mode::Clone && ctx.writeRef) return ctx.writeRef(target);
  if (ctx.mode == WriteContext::Mode::Defaults) return nullptr;
  if (auto* go = dynamic_cast<const GameObject*>(target)) return go->Path();
  if (auto* c = dynamic_cast<const Component*>(target))
    return c->gameObject() ? Json(c->gameObject()->Path()) : Json(nullptr);
  return target->name;
}

Asset* LoadAssetFor(const Json& v, LoadContext& ctx, Asset* (*load)(World&, const std::string&)) {
  // A live object that is not an Asset gives null here, not an error.
  if (v.is_object() && v.contains("live") && ctx.resolveLive) return dynamic_cast<Asset*>(ctx.resolveLive(v));
  if (!v.is_string()) Fail("an asset path", v);
  if (!ctx.world) throw FieldError("assets cannot be loaded here");
  std::string path = v.get<std::string>();
  // An empty path means no asset and is accepted; a path that names nothing throws below.
  if (path.empty()) return nullptr;
  std::string normalized, error;
  // The loader gets the normalized path, while the messages show the path as the data has it.
  if (!AssetReader::Normalize(path, normalized, error)) throw FieldError("bad asset path \"" + path + "\": " + error);
  Asset* a = load(*ctx.world, normalized);
  if (!a) throw FieldError("missing asset \"" + path + "\"");
  return a;
}

Json WriteAssetRef(const Asset* a, WriteContext& ctx) {
  if (!a) return nullptr;
  if (ctx.mode == WriteContext::Mode::Clone && ctx.writeRef) return ctx.writeRef(a);
  if (ctx.mode == WriteContext::Mode::Defaults) return nullptr;
  // An asset made at run time has no path, so its name stands in, or "(runtime)" if it has none
  // either.
  if (!a->path.empty()) return a->path;
  return a->name.empty() ? Json("(runtime)") : Json(a->name);
}

static Json ArgToJson(const Arg& a) {
  if (auto* i = std::get_if<int>(&a)) return *i;
  if (auto* f = std::get_if<float>(&a)) return static_cast<double>(*f);
  if (auto* s = std::get_if<std::string>(&a)) return *s;
  if (auto* b = std::get_if<bool>(&a)) return *b;
  // Both an empty argument and an object argument end here; WriteEventList writes object arguments
  // through WriteObjectRef instead.
  return nullptr;
}

void ReadEventList(EventList& list, const Json& v, LoadContext& ctx) {
  if (!v.is_array()) Fail("an event list", v);
  // Only the scene entries are replaced; listeners added from code stay. The shape is checked
  // first, so a value that is not a list leaves the old entries in place.
  list.entries.clear();
  for (const auto& e : v) {
    if (!e.is_object() || !e.contains("method") || !e["method"].is_string()) {
      ctx.Problem("", "event entry without a method: " + e.dump());
      continue;
    }
    EventEntry entry;
    entry.method = e["method"].get<std::string>();
    // An entry without a component, or with one that is not text, calls the method on the game
    // object itself.
    entry.component = "GameObject";
    if (auto c = e.find("component"); c != e.end()) {
      if (c->is_string())
        entry.component = c->get<std::string>();
      else
        ctx.Problem("", "event entry \"component\" is not a type name: " + c->dump());
    }
    try {
      auto target = e.find("target");
      // A target that cannot be resolved is logged, but the entry stays in the list with an empty
      // target, so the later entries keep their order.
      entry.target = Ref<GameObject>(target == e.end() ? nullptr : ResolveObject(*target, ctx, false));
    } catch (const FieldError& err) {
      ctx.Problem("", std::string("event target: ") + err.what());
    }
    if (e.contains("arg")) {
      const Json& a = e["arg"];
      // Set as soon as the key is present, even if the value turns out unusable. An "arg" of
      // 3000000000 leaves an empty Arg with hasArg true, so the entry still counts as having its
      // own argument.
      entry.hasArg = true;
      if (a.is_object() && (a.contains("ref") || a.contains("live"))) {
        try {
          entry.objectArg = Ref<Object>(ResolveObject(a, ctx, false));
        } catch (const FieldError& err) {
          ctx.Problem("", std::string("event argument: ") + err.what());
        }
      } else {
        entry.arg = reflect_detail::ArgFromJson(a);
      }
    }
    list.entries.push_back(std::move(entry));
  }
}

Json WriteEventList(const EventList& list, WriteContext& ctx) {
  Json out = Json::array();
  for (const auto& e : list.entries) {
    Json j{{"target", WriteObjectRef(e.target.Get(), ctx)}, {"component", e.component}, {"method", e.method}};
    if (e.hasArg) j["arg"] = e.objectArg ? WriteObjectRef(e.objectArg.Get(), ctx) : Json(ArgToJson(e.arg));
    out.push_back(std::move(j));
  }
  return out;
}

}  // namespace codec_detail

// Reports failure by its result instead of throwing, and writes to out only after each number has
// passed. [1, 0.5, 0] gets alpha 1; the object form that the codec accepts is refused here.
bool ColorFromJson(const nlohmann::json& v, Color& out) {
  if (!v.is_array() || v.size() < 3 || v.size() > 4) return false;
  float c[4] = {0, 0, 0, 1};
  for (size_t i = 0; i < v.size(); ++i) {
    if (!v[i].is_number()) return false;
    double d = v[i].get<double>();
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return false;
    c[i] = static_cast<float>(d);
  }
  out = Color(c[0], c[1], c[2], c[3]);
  return true;
}

void Codec<Color>::Read(Color& out, const nlohmann::json& v, LoadContext&) {
  // Three numbers make an opaque color. This case needs its own branch because ReadFloats insists
  // on the exact count.
  if (v.is_array() && v.size() == 3) {
    float f[3];
    codec_detail::ReadFloats(v, f, 3, "Color");
    out = Color(f[0], f[1], f[2], 1);
    return;
  }
  if (v.is_object()) {
    // Missing channels take these defaults and not the old color's values: {"g": 0.5} gives 0,
    // 0.5, 0, 1.
    float c[4] = {0, 0, 0, 1};
    static const char* keys[] = {"r", "g", "b", "a"};
    for (int i = 0; i < 4; ++i)
      if (auto it = v.find(keys[i]); it != v.end()) {
        if (!it->is_number()) codec_detail::Fail("a Color with numeric r, g, b and a", v);
        c[i] = codec_detail::ReadFloat(*it);
      }
    out = Color(c[0], c[1], c[2], c[3]);
    return;
  }
  float f[4];
  codec_detail::ReadFloats(v, f, 4, "Color");
  out = Color(f[0], f[1], f[2], f[3]);
}

nlohmann::json Codec<Color>::Write(const Color& in, WriteContext&) {
  float f[4] = {in.r, in.g, in.b, in.a};
  return codec_detail::WriteFloats(f, 4);
}

void Codec<Color32>::Read(Color32& out, const nlohmann::json& v, LoadContext&) {
  if (!v.is_array() || v.size() < 3 || v.size() > 4) codec_detail::Fail("a Color32 [r, g, b, a] of integers 0-255", v);
  int c[4] = {0, 0, 0, 255};
  for (size_t i = 0; i < v.size(); ++i) {
    if (!v[i].is_number()) codec_detail::Fail("a Color32", v);
    double d = v[i].get<double>();
    if (!std::isfinite(d)) codec_detail::Fail("a Color32 of finite numbers", v);
    // Clamping first keeps lround in range: 300 gives 255, -4 gives 0 and 127.5 gives 128. The
    // scale is 0 to 255, so 0.5 becomes 1 and not half brightness.
    c[i] = static_cast<int>(std::lround(std::clamp(d, 0.0, 255.0)));
  }
  out.r = static_cast<uint8_t>(c[0]);
  out.g = static_cast<uint8_t>(c[1]);
  out.b = static_cast<uint8_t>(c[2]);
  out.a = static_cast<uint8_t>(c[3]);
}

nlohmann::json Codec<Color32>::Write(const Color32& in, WriteContext&) { return {in.r, in.g, in.b, in.a}; }

void Codec<Quaternion>::Read(Quaternion& out, const nlohmann::json& v, LoadContext&) {
  // The length decides the meaning: four numbers are x, y, z, w and are normalized, three are
  // Euler angles in degrees. An object is read as angles from its x, y and z.
  if (v.is_array() && v.size() == 4) {
    float f[4];
    codec_detail::ReadFloats(v, f, 4, "Quaternion");
    out = Quaternion(f[0], f[1], f[2], f[3]).Normalized();
    return;
  }
  float f[3];
  codec_detail::ReadFloats(v, f, 3, "rotation (Euler degrees)");
  out = Quaternion::Euler(f[0], f[1], f[2]);
}

nlohmann::json Codec<Quaternion>::Write(const Quaternion& in, WriteContext& ctx) {
  Vector3 e = in.eulerAngles();
  float f[3] = {e.x, e.y, e.z};
  // A clone gets the four components, so the rotation is not converted to angles and back; the
  // other modes write degrees. Read tells the two forms apart by their length.
  if (ctx.mode == WriteContext::Mode::Clone) {
    float q[4] = {in.x, in.y, in.z, in.w};
    return codec_detail::WriteFloats(q, 4);
  }
  return codec_detail::WriteFloats(f, 3);
}
