#pragma once

// Libraries report failures through C strings that may be null, empty or left over
// from an earlier call. Every such text goes through here before it reaches a message.

#include <string>

inline std::string ErrorText(const char* text, const char* fallback = "no reason given") {
  if (text == nullptr || *text == '\0') return fallback;
  return text;
}

inline std::string ErrorText(const std::string& text, const char* fallback = "no reason given") {
  return text.empty() ? std::string(fallback) : text;
}
