/*
 * Reads a KeyCode from a JSON integer, cast without a lookup among the named keys, or from a name,
 * and writes it back through KeyCodeName.
 */
#include "platform/input/keycode_codec.h"

#include <climits>

void Codec<KeyCode>::Read(KeyCode& out, const nlohmann::json& v, LoadContext&) {
  if (v.is_number_integer()) {
    out = static_cast<KeyCode>(codec_detail::ReadInteger(v, 0, INT_MAX));
    return;
  }
  if (!v.is_string()) codec_detail::Fail("a key name", v);
  auto k = KeyCodeFromName(v.get<std::string>());
  if (!k) codec_detail::Fail("a key name", v);
  out = *k;
}

nlohmann::json Codec<KeyCode>::Write(const KeyCode& in, WriteContext&) { return KeyCodeName(in); }
