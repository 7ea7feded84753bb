/*
 * Turns typed C++ fields into JSON and back, with the compiler picking a Codec from the field's
 * static type. Lists, maps and arrays call the codec of their element type, so nested types are
 * handled by recursion, while enums and records fall through to the primary template and its
 * run-time lookups. The caller's LoadContext or WriteContext is handed down to helpers that need
 * it, such as those for references, layer masks and list items. The container codecs build their
 * result apart and assign it last, so an exception leaves the field as it was.
 */
#pragma once
// How each field type is read from and written to JSON. A codec throws
// FieldError for a value of the wrong shape; the field keeps its default.
// Included by registration.h; specialise Codec<T> for a new field type.

#include <array>
#include <climits>
#include <functional>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "platform/core/layer_mask.h"
#include "platform/core/object.h"
#include "platform/math/color.h"
#include "platform/math/quaternion.h"
#include "platform/math/rect.h"
#include "platform/math/vector2.h"
#include "platform/math/vector3.h"
#include "platform/math/vector4.h"
#include "platform/reflect/enum_names.h"
#include "platform/reflect/event_list.h"

// Thrown by codecs for a value of the wrong shape; the loader logs it with
// its context and leaves the field at its default.
class FieldError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Declarations are enough for the contexts, which are only passed by reference here. The target
// class of a Ref must be complete where its codec is instantiated, because the base-class test and
// the casts need its definition.
class Asset;
class GameObject;
class Component;
class Transform;
struct LoadContext;
struct WriteContext;

namespace codec_detail {
using Json = nlohmann::json;
// Callers rely on this not returning: they test the shape, call it and carry on without an else.
// If it came back, the list codec would go on to walk a value that is not a list.
[[noreturn]] void Fail(const std::string& what, const Json& got);
// A finite number that fits a float (true and false read as 1 and 0).
float ReadFloat(const Json& v);
// A whole number from lo to hi.
long long ReadInteger(const Json& v, long long lo, long long hi);
// Must fill all n floats or throw, because the struct codecs pass an uninitialised buffer and then
// copy the whole of it.
void ReadFloats(const Json& v, float* out, size_t n, const char* what);
Json WriteFloats(const float* in, size_t n);

// Records and enums are looked up in the registry at run time.
void ReadRecord(std::type_index type, void* record, const Json& v, LoadContext& ctx);
Json WriteRecord(std::type_index type, const void* record, WriteContext& ctx);
std::string RecordTypeName(std::type_index type);
// The result is cast straight to the enum type by the caller, so it has to be a value that is
// valid for that enum.
int ReadEnum(const EnumMembers& e, const Json& v);
Json WriteEnum(const EnumMembers& e, int value);

int ReadLayerMask(const Json& v, LoadContext& ctx);
Json WriteLayerMask(int mask, WriteContext& ctx);

// References.
GameObject* ResolveObject(const Json& v, LoadContext& ctx, bool allowPrefab);
// The matches argument is a plain function pointer, so the lambda given for it cannot capture
// anything; the wanted type is built into the lambda's code instead.
Component* FirstComponentOfType(GameObject* go, std::type_index type, bool (*matches)(Object*));
Json WriteObjectRef(const Object* target, WriteContext& ctx);
Asset* LoadAssetFor(const Json& v, LoadContext& ctx, Asset* (*load)(World&, const std::string&));
Json WriteAssetRef(const Asset* a, WriteContext& ctx);
void ReadEventList(EventList& list, const Json& v, LoadContext& ctx);
// Reads list item i by read(), with "[i]" on the context's path; a FieldError
// for the item itself goes on with the index in front.
void ReadItem(LoadContext& ctx, size_t i, const std::function<void()>& read);
// The counterpart for maps, where an entry is known by its key and not by an index.
void ReadItem(LoadContext& ctx, const std::string& key, const std::function<void()>& read);
Json WriteEventList(const EventList& list, WriteContext& ctx);
}  // namespace codec_detail

// Enable exists so that the partial specialisations below can select whole families of types with
// enable_if. A type that matches none of them lands here, so a record needs no codec of its own
// but depends on being found in the registry at run time.
template <class T, class Enable = void>
struct Codec {
  // Enumerations and registered records.
  static void Read(T& out, const nlohmann::json& v, LoadContext& ctx) {
    // The branch not taken is discarded at compile time, so a record type never needs enum names,
    // nor an enum a registry entry as a record.
    if constexpr (std::is_enum_v<T>) {
      out = static_cast<T>(codec_detail::ReadEnum(EnumNamesOf<T>(), v));
    } else {
      codec_detail::ReadRecord(typeid(T), &out, v, ctx);
    }
  }
  static nlohmann::json Write(const T& in, WriteContext& ctx) {
    if constexpr (std::is_enum_v<T>) {
      // Enum values travel as int in both directions, so the members of an enum used as a field
      // must fit in one.
      return codec_detail::WriteEnum(EnumNamesOf<T>(), static_cast<int>(in));
    } else {
      return codec_detail::WriteRecord(typeid(T), &in, ctx);
    }
  }
  static std::string TypeName() {
    if constexpr (std::is_enum_v<T>)
      return EnumNamesOf<T>().name;
    else
      return codec_detail::RecordTypeName(typeid(T));
  }
};

template <>
struct Codec<bool> {
  // Whole numbers count as booleans: 0 is false and any other, such as 2 or -1, is true. A
  // fraction, 1.0 included, and a text are refused.
  static void Read(bool& out, const nlohmann::json& v, LoadContext&) {
    if (v.is_boolean())
      out = v.get<bool>();
    else if (v.is_number_integer())
      out = v.get<long long>() != 0;
    else
      codec_detail::Fail("a boolean", v);
  }
  static nlohmann::json Write(bool in, WriteContext&) { return in; }
  static std::string TypeName() { return "bool"; }
};

// The standard counts bool as an integral type, so it is excluded here and left to its own codec
// above.
template <class T>
struct Codec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static void Read(T& out, const nlohmann::json& v, LoadContext&) {
    // Wider than the field is refused, never wrapped.
    using L = std::numeric_limits<T>;
    // The range comes from the field's own type: an unsigned char takes 0 to 255, so 256 and -1
    // are refused. For a 64-bit unsigned field the upper limit is cut to LLONG_MAX, since
    // ReadInteger takes its bounds as long long.
    constexpr long long hi =
        L::max() > static_cast<unsigned long long>(LLONG_MAX) ? LLONG_MAX : static_cast<long long>(L::max());
    out = static_cast<T>(codec_detail::ReadInteger(v, static_cast<long long>(L::min()), hi));
  }
  static nlohmann::json Write(T in, WriteContext&) { return in; }
  static std::string TypeName() { return "int"; }
};

template <class T>
struct Codec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static void Read(T& out, const nlohmann::json& v, LoadContext&) { out = static_cast<T>(codec_detail::ReadFloat(v)); }
  // Narrowing to float first makes a double field write just the precision that Read can give
  // back: 0.1 held in a double goes out as about 0.100000001490116.
  static nlohmann::json Write(T in, WriteContext&) { return static_cast<double>(static_cast<float>(in)); }
  static std::string TypeName() { return "float"; }
};

template <>
struct Codec<std::string> {
  // Numbers are accepted for text fields, so an unquoted 12 becomes "12"; they are printed from
  // the parsed value, so 1.50 becomes "1.5". Null empties the string, while booleans, lists and
  // objects are refused.
  static void Read(std::string& out, const nlohmann::json& v, LoadContext&) {
    if (v.is_string())
      out = v.get<std::string>();
    else if (v.is_number())
      out = v.dump();
    else if (v.is_null())
      out.clear();
    else
      codec_detail::Fail("a text", v);
  }
  static nlohmann::json Write(const std::string& in, WriteContext&) { return in; }
  static std::string TypeName() { return "string"; }
};

// The variable arguments are the member addresses, spelled through the name out. That is why Write
// also needs a reference called out, and casts away const to get it; it only reads through those
// pointers. There must be at least N addresses, because both loops index up to N. Read fills f
// before it touches the struct, so a throw changes no member.
#define GAME_FLOAT_STRUCT_CODEC(T, N, NAME, ...)                      \
  template <>                                                         \
  struct Codec<T> {                                                   \
    static void Read(T& out, const nlohmann::json& v, LoadContext&) { \
      float f[N];                                                     \
      codec_detail::ReadFloats(v, f, N, NAME);                        \
      float* dst[] = {__VA_ARGS__};                                   \
      for (int i = 0; i < N; ++i) *dst[i] = f[i];                     \
    }                                                                 \
    static nlohmann::json Write(const T& in_, WriteContext&) {        \
      T& out = const_cast<T&>(in_);                                   \
      float* src[] = {__VA_ARGS__};                                   \
      float f[N];                                                     \
      for (int i = 0; i < N; ++i) f[i] = *src[i];                     \
      return codec_detail::WriteFloats(f, N);                         \
    }                                                                 \
    static std::string TypeName() { return NAME; }                    \
  };

// The order of the addresses is the order of the numbers: for a Rect, the values 1, 2, 30, 40 set
// x, y, width and height in turn.
GAME_FLOAT_STRUCT_CODEC(Vector2, 2, "Vector2", &out.x, &out.y)
GAME_FLOAT_STRUCT_CODEC(Vector3, 3, "Vector3", &out.x, &out.y, &out.z)
GAME_FLOAT_STRUCT_CODEC(Vector4, 4, "Vector4", &out.x, &out.y, &out.z, &out.w)
GAME_FLOAT_STRUCT_CODEC(Rect, 4, "Rect", &out.x, &out.y, &out.width, &out.height)
#undef GAME_FLOAT_STRUCT_CODEC

// [r, g, b] or [r, g, b, a] floats; false for any other shape.
bool ColorFromJson(const nlohmann::json& v, Color& out);

template <>
struct Codec<Color> {
  static void Read(Color& out, const nlohmann::json& v, LoadContext& ctx);
  static nlohmann::json Write(const Color& in, WriteContext&);
  static std::string TypeName() { return "Color"; }
};

template <>
struct Codec<Color32> {
  static void Read(Color32& out, const nlohmann::json& v, LoadContext& ctx);
  static nlohmann::json Write(const Color32& in, WriteContext&);
  static std::string TypeName() { return "Color32"; }
};

// Euler degrees [x, y, z] in the engine's order, or a quaternion [x, y, z, w].
template <>
struct Codec<Quaternion> {
  static void Read(Quaternion& out, const nlohmann::json& v, LoadContext& ctx);
  static nlohmann::json Write(const Quaternion& in, WriteContext&);
  static std::string TypeName() { return "Quaternion"; }
};

template <>
struct Codec<LayerMask> {
  static void Read(LayerMask& out, const nlohmann::json& v, LoadContext& ctx) {
    out.value = codec_detail::ReadLayerMask(v, ctx);
  }
  static nlohmann::json Write(const LayerMask& in, WriteContext& ctx) {
    return codec_detail::WriteLayerMask(in.value, ctx);
  }
  static std::string TypeName() { return "LayerMask"; }
};

template <>
struct Codec<EventList> {
  // The list is passed on directly with no temporary, so what it holds after a failed read is
  // decided by ReadEventList.
  static void Read(EventList& out, const nlohmann::json& v, LoadContext& ctx) {
    codec_detail::ReadEventList(out, v, ctx);
  }
  static nlohmann::json Write(const EventList& in, WriteContext& ctx) { return codec_detail::WriteEventList(in, ctx); }
  static std::string TypeName() { return "EventList"; }
};

// Any JSON value, kept as written for the code that knows its shape.
template <>
struct Codec<nlohmann::json> {
  static void Read(nlohmann::json& out, const nlohmann::json& v, LoadContext&) { out = v; }
  static nlohmann::json Write(const nlohmann::json& in, WriteContext&) { return in; }
  static std::string TypeName() { return "json"; }
};

template <class E>
struct Codec<std::vector<E>> {
  // Replaces the whole list. One bad item fails all of it: if item 1 of three throws, the items
  // already read are dropped with result and out keeps its old contents.
  static void Read(std::vector<E>& out, const nlohmann::json& v, LoadContext& ctx) {
    if (!v.is_array()) codec_detail::Fail("a list", v);
    std::vector<E> result;
    result.reserve(v.size());
    for (size_t i = 0; i < v.size(); ++i) {
      // Reading into a separate E also works for vector<bool>, whose elements cannot be bound to a
      // bool reference.
      E e{};
      codec_detail::ReadItem(ctx, i, [&] { Codec<E>::Read(e, v[i], ctx); });
      result.push_back(std::move(e));
    }
    out = std::move(result);
  }
  static nlohmann::json Write(const std::vector<E>& in, WriteContext& ctx) {
    // Starting from an explicit array makes an empty list come out as [] and not as null, which
    // Read would refuse.
    nlohmann::json a = nlohmann::json::array();
    for (const auto& e : in) a.push_back(Codec<E>::Write(e, ctx));
    return a;
  }
  static std::string TypeName() { return Codec<E>::TypeName() + "[]"; }
};

// A JSON object of named values; a bad value fails the whole map, with its key.
template <class V>
struct Codec<std::map<std::string, V>> {
  static void Read(std::map<std::string, V>& out, const nlohmann::json& v, LoadContext& ctx) {
    if (!v.is_object()) codec_detail::Fail("an object of named values", v);
    // Starts empty, so keys that out held before and the JSON lacks are gone afterwards; nothing
    // is merged.
    std::map<std::string, V> result;
    for (auto it = v.begin(); it != v.end(); ++it) {
      V value{};
      codec_detail::ReadItem(ctx, it.key(), [&] { Codec<V>::Read(value, it.value(), ctx); });
      result[it.key()] = std::move(value);
    }
    out = std::move(result);
  }
  static nlohmann::json Write(const std::map<std::string, V>& in, WriteContext& ctx) {
    nlohmann::json o = nlohmann::json::object();
    for (const auto& [k, e] : in) o[k] = Codec<V>::Write(e, ctx);
    return o;
  }
  static std::string TypeName() { return "map<" + Codec<V>::TypeName() + ">"; }
};

template <class E, size_t N>
struct Codec<std::array<E, N>> {
  // A shorter list is allowed and overwrites only the front. With N of 4 and defaults 1, 2, 3, 4,
  // the JSON [9, 8] gives 9, 8, 3, 4, because result starts as a copy of out; five items are
  // refused.
  static void Read(std::array<E, N>& out, const nlohmann::json& v, LoadContext& ctx) {
    if (!v.is_array() || v.size() > N) codec_detail::Fail("a list of at most " + std::to_string(N), v);
    std::array<E, N> result = out;
    for (size_t i = 0; i < v.size(); ++i) codec_detail::ReadItem(ctx, i, [&] { Codec<E>::Read(result[i], v[i], ctx); });
    out = std::move(result);
  }
  static nlohmann::json Write(const std::array<E, N>& in, WriteContext& ctx) {
    nlohmann::json a = nlohmann::json::array();
    for (const auto& e : in) a.push_back(Codec<E>::Write(e, ctx));
    return a;
  }
  static std::string TypeName() { return Codec<E>::TypeName() + "[" + std::to_string(N) + "]"; }
};

// References to scene objects, components (first of the type on the object)
// and assets (a path under the assets folder).
template <class T>
struct Codec<Ref<T>> {
  static void Read(Ref<T>& out, const nlohmann::json& v, LoadContext& ctx) {
    if (v.is_null()) {
      out.Reset();
      return;
    }
    if constexpr (std::is_base_of_v<Asset, T>) {
      // The lambda captures nothing, so it converts to the function pointer LoadAssetFor expects.
      // It loads through LoadAssetOfType<T>, which is what allows the static_cast back to T below.
      Asset* a = codec_detail::LoadAssetFor(
          v, ctx, [](World& w, const std::string& path) -> Asset* { return LoadAssetOfType<T>(w, path); });
      out = Ref<T>(static_cast<T*>(a));
    } else {
      GameObject* go = codec_detail::ResolveObject(v, ctx, true);
      // A reference that resolves to no object clears the field without an error, unlike an object
      // that lacks the wanted component, which throws below and leaves the field alone.
      if (!go) {
        out.Reset();
        return;
      }
      // A Ref<Object> read from JSON therefore holds the game object itself, never one of its
      // components.
      if constexpr (std::is_same_v<T, GameObject> || std::is_same_v<T, Object>) {
        out = Ref<T>(go);
      } else {
        // The dynamic_cast test also accepts classes derived from T, so a reference to a base
        // component type can be met by a derived one.
        Component* c =
            codec_detail::FirstComponentOfType(go, typeid(T), [](Object* o) { return dynamic_cast<T*>(o) != nullptr; });
        if (!c) throw FieldError("the referenced object has no " + DemangledTypeName(typeid(T).name()));
        out = Ref<T>(dynamic_cast<T*>(c));
      }
    }
  }
  // The pointer is passed on without a null test, so both helpers have to handle an empty
  // reference.
  static nlohmann::json Write(const Ref<T>& in, WriteContext& ctx) {
    if constexpr (std::is_base_of_v<Asset, T>)
      return codec_detail::WriteAssetRef(in.Get(), ctx);
    else
      return codec_detail::WriteObjectRef(in.Get(), ctx);
  }
  static std::string TypeName() { return "Ref<" + DemangledTypeName(typeid(T).name()) + ">"; }
};
