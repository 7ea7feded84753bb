#pragma once
// Checked reading of JSON from files. Everything a player's files can hold is
// bounded here before it is parsed or copied: nesting depth (copies, dumps and
// our own readers recurse), and numbers that do not fit the field they feed.

#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace json_limits {

// Deeper than any file of ours needs, shallow enough for every recursive
// walk over a document (copy, dump, compare) on a phone's stack.
constexpr int kMaxDepth = 96;

// The deepest nesting of arrays and objects in JSON text, found without
// parsing (strings are skipped); stops counting past `limit`.
inline int NestingDepth(std::string_view text, int limit = kMaxDepth) {
  int depth = 0, deepest = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > deepest) deepest = depth;
      if (deepest > limit) return deepest;
    } else if (c == ']' || c == '}') {
      if (depth > 0) --depth;
    }
  }
  return deepest;
}

// True when a parsed document nests deeper than maxDepth (walked without
// recursion, so any document can be checked).
inline bool TooDeep(const nlohmann::json& doc, int maxDepth = kMaxDepth) {
  std::vector<std::pair<const nlohmann::json*, int>> stack{{&doc, doc.is_structured() ? 1 : 0}};
  while (!stack.empty()) {
    auto [value, depth] = stack.back();
    stack.pop_back();
    if (depth > maxDepth) return true;
    if (!value->is_structured()) continue;
    for (const auto& child : *value)
      if (child.is_structured()) stack.push_back({&child, depth + 1});
  }
  return false;
}

// Parses JSON text; false with a reason for text that is not JSON or is
// nested deeper than maxDepth.
inline bool Parse(std::string_view text, nlohmann::json& out, std::string& error, int maxDepth = kMaxDepth) {
  if (NestingDepth(text, maxDepth) > maxDepth) {
    out = nullptr;
    error = "nested deeper than " + std::to_string(maxDepth) + " levels";
    return false;
  }
  out = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  if (out.is_discarded()) {
    out = nullptr;
    error = "not valid JSON";
    return false;
  }
  return true;
}

// A number that is finite and fits a float; nothing for anything else.
inline std::optional<float> Float(const nlohmann::json& v) {
  if (!v.is_number()) return std::nullopt;
  const double d = v.get<double>();
  if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return std::nullopt;
  return static_cast<float>(d);
}

// A whole number in [min, max]; nothing for anything else (a float with a
// fraction, a value out of range, another type).
inline std::optional<long long> Int(const nlohmann::json& v, long long min, long long max) {
  if (v.is_number_unsigned()) {
    const auto u = v.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<long long>::max())) return std::nullopt;
    const auto i = static_cast<long long>(u);
    if (i < min || i > max) return std::nullopt;
    return i;
  }
  if (v.is_number_integer()) {
    const auto i = v.get<long long>();
    if (i < min || i > max) return std::nullopt;
    return i;
  }
  return std::nullopt;
}

// A text value, or nothing.
inline const std::string* String(const nlohmann::json& v) {
  return v.is_string() ? &v.get_ref<const std::string&>() : nullptr;
}

}  // namespace json_limits
