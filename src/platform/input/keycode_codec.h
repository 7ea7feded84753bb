#pragma once
// Key fields of scenes and records: a key name ("Space", "w", "Mouse0") or a
// numeric key code; written back as the name.

#include <nlohmann/json.hpp>
#include <string>

#include "platform/input/keycode.h"
#include "platform/reflect/codec.h"

template <>
struct Codec<KeyCode> {
  static void Read(KeyCode& out, const nlohmann::json& v, LoadContext& ctx);
  static nlohmann::json Write(const KeyCode& in, WriteContext&);
  static std::string TypeName() { return "KeyCode"; }
};
