#pragma once
// Member names of an enumeration, written once beside its declaration:
//
//   enum class FogMode { Linear = 1, Exponential = 2, ExponentialSquared = 3 };
//   GAME_ENUM_NAMES(FogMode, Linear, Exponential, ExponentialSquared)
//
// Scene and asset files, the dump and --list-classes name members by these
// (a file may also give the number). `r.Enum<FogMode>()` lists the enum in
// the registry. Several names may share a value; the first one is written.

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

struct EnumMembers {
  std::string name;
  std::vector<std::pair<std::string, int>> members;
  const std::string* NameOf(int value) const;  // the first member with the value
  std::optional<int> ValueOf(std::string_view member) const;
};

namespace reflect_detail {
// Splits "A, B, C" into names and pairs them with the values.
EnumMembers MakeEnumMembers(const char* enumName, const char* names, std::vector<int> values);

template <class E>
EnumMembers MakeEnumMembersOf(const char* enumName, const char* names, std::initializer_list<E> values) {
  std::vector<int> ints;
  ints.reserve(values.size());
  for (E e : values) ints.push_back(static_cast<int>(e));
  return MakeEnumMembers(enumName, names, std::move(ints));
}
}  // namespace reflect_detail

// Found by argument lookup next to the enum, so it works in any namespace.
#define GAME_ENUM_NAMES(E, ...)                                                                               \
  inline const EnumMembers& GameEnumMembers(E*) {                                                             \
    using enum E;                                                                                             \
    static const EnumMembers members = reflect_detail::MakeEnumMembersOf<E>(#E, #__VA_ARGS__, {__VA_ARGS__}); \
    return members;                                                                                           \
  }

// The same under a registered name of its own (a qualified one, "Game.Module.Kind").
#define GAME_ENUM_NAMES_AS(E, NAME, ...)                                                                        \
  inline const EnumMembers& GameEnumMembers(E*) {                                                               \
    using enum E;                                                                                               \
    static const EnumMembers members = reflect_detail::MakeEnumMembersOf<E>(NAME, #__VA_ARGS__, {__VA_ARGS__}); \
    return members;                                                                                             \
  }

template <class E, class = void>
struct HasEnumNames : std::false_type {};
template <class E>
struct HasEnumNames<E, std::void_t<decltype(GameEnumMembers(static_cast<E*>(nullptr)))>> : std::true_type {};

template <class E>
const EnumMembers& EnumNamesOf() {
  static_assert(HasEnumNames<E>::value, "give the enum its member names with GAME_ENUM_NAMES beside its declaration");
  return GameEnumMembers(static_cast<E*>(nullptr));
}
