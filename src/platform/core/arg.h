#pragma once
// The single optional argument of an operation called by name (messages,
// delayed calls, scene event lists, animation events).

#include <string>
#include <variant>

class Object;

using Arg = std::variant<std::monostate, int, float, std::string, bool, Object*>;

enum class ArgKind { None, Int, Float, String, Bool, Object };

const char* ArgKindName(ArgKind kind);
