/*
 * Write is the one path a line takes: it stamps level and frame, echoes, calls the sink, counts
 * and keeps the line. Once filters by key in front of it, and Count and Contains search just the
 * kept lines. During a hold, Write and Once change nothing but the refusal counter.
 */
#include "platform/core/log.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

const char* LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
    case LogLevel::Debug:
      return "debug";
  }
  return "info";
}

std::string FloatText(float value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  char buf[32];
  // to_chars gives the shortest text that reads back as the same float, so 0.2f becomes 0.2 and
  // not 0.200000003.
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  if (ec != std::errc()) return std::to_string(value);
  return std::string(buf, end);
}

bool Log::VerboseByDefault() { return std::getenv("GAME_VERBOSE") != nullptr; }

void Log::Write(LogLevel level, std::string text) {
  if (held_) {
    ++refusedWhileHeld_;
    return;
  }
  LogLine line{level, std::move(text), frame};
  const bool shown = level != LogLevel::Debug || verbose;
  if (echo && shown) std::fprintf(stderr, "[%s] %s\n", LogLevelName(level), line.text.c_str());
  if (sink && shown) sink(line);
  ++written_[static_cast<size_t>(level)];
  if (lines_.size() >= kKeptLines) {
    lines_.pop_front();
    ++dropped_;
  }
  lines_.push_back(std::move(line));
}

bool Log::Once(const std::string& key, LogLevel level, std::string text) {
  if (held_) {
    ++refusedWhileHeld_;
    return false;
  }
  if (onceKeys_.insert(key).second) {
    Write(level, std::move(text));
    return true;
  }
  // The call that wrote the line is not counted: three calls with one key leave a count of 2.
  ++suppressed_[key];
  return false;
}

int Log::SuppressedCount(const std::string& key) const {
  auto it = suppressed_.find(key);
  return it == suppressed_.end() ? 0 : it->second;
}

bool Log::Contains(std::string_view fragment) const { return Count(fragment) > 0; }

int Log::Count(std::string_view fragment) const {
  int n = 0;
  for (const auto& l : lines_)
    if (l.text.find(fragment) != std::string::npos) ++n;
  return n;
}
