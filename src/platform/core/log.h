#pragma once
// The debug log: four levels, every line kept for the state dump and for
// tests, echoed to standard error as "[info] …", "[warning] …", "[error] …".
// Debug lines (a behaviour's own trace) are echoed only when verbose is on
// (the --verbose option, or GAME_VERBOSE in the environment).

#include <charconv>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

enum class LogLevel { Info, Warning, Error, Debug };

const char* LogLevelName(LogLevel level);

struct LogLine {
  LogLevel level;
  std::string text;
  int frame = 0;
};

// Formats a float the short way players read it in logs ("0.5", "10", "0.36").
std::string FloatText(float value);

namespace log_detail {
template <class T>
void Append(std::string& out, const T& v) {
  if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>) {
    out += FloatText(static_cast<float>(v));
  } else if constexpr (std::is_same_v<T, bool>) {
    out += v ? "True" : "False";
  } else if constexpr (std::is_arithmetic_v<T>) {
    out += std::to_string(v);
  } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
    out += std::string_view(v);
  } else {
    std::ostringstream s;
    s << v;
    out += s.str();
  }
}
}  // namespace log_detail

// Concatenates its arguments into one text: Str("Power: ", 0.2f).
template <class... Args>
std::string Str(const Args&... args) {
  std::string out;
  (log_detail::Append(out, args), ...);
  return out;
}

class Log {
 public:
  bool echo = true;                          // copy lines to stderr
  std::function<void(const LogLine&)> sink;  // e.g. the --log file
  int frame = 0;                             // stamped on each line
  bool verbose = VerboseByDefault();         // echo debug lines too
  static bool VerboseByDefault();

  void Debug(std::string text) { Write(LogLevel::Debug, std::move(text)); }
  void Info(std::string text) { Write(LogLevel::Info, std::move(text)); }
  void Warning(std::string text) { Write(LogLevel::Warning, std::move(text)); }
  void Error(std::string text) { Write(LogLevel::Error, std::move(text)); }
  void Write(LogLevel level, std::string text);
  // Writes the line only the first time this key is seen; later calls count.
  bool Once(const std::string& key, LogLevel level, std::string text);
  int SuppressedCount(const std::string& key) const;

  const std::vector<LogLine>& lines() const { return lines_; }
  bool Contains(std::string_view fragment) const;
  int Count(std::string_view fragment) const;
  void Clear() { lines_.clear(); }

  // While held (the state dump reading the game) nothing is written and no
  // Once key is spent, so reading changes nothing; attempts are only counted.
  void Hold() { ++held_; }
  void Release() { --held_; }
  int refusedWhileHeld() const { return refusedWhileHeld_; }

 private:
  std::vector<LogLine> lines_;
  std::set<std::string> onceKeys_;
  std::vector<std::pair<std::string, int>> suppressed_;
  int held_ = 0;
  int refusedWhileHeld_ = 0;
};
