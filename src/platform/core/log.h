#pragma once
// The debug log: four levels, echoed to standard error as "[info] …",
// "[warning] …", "[error] …". Debug lines (a behaviour's own trace) are echoed only
// when verbose is on (the --verbose option, or GAME_VERBOSE in the environment).
// The most recent lines are kept for the state dump and for tests; older ones are
// dropped so a long session stays within its memory.

#include <array>
#include <charconv>
#include <deque>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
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

  static constexpr size_t kKeptLines = 10000;
  // The most recent lines, oldest first; Contains and Count search these.
  const std::deque<LogLine>& lines() const { return lines_; }
  bool Contains(std::string_view fragment) const;
  int Count(std::string_view fragment) const;
  // Lines of a level written since the start (or the last Clear), kept or not.
  long long Written(LogLevel level) const { return written_[static_cast<size_t>(level)]; }
  long long dropped() const { return dropped_; }
  void Clear() {
    lines_.clear();
    written_ = {};
    dropped_ = 0;
  }

  // While held (the state dump reading the game) nothing is written and no
  // Once key is spent, so reading changes nothing; attempts are only counted.
  void Hold() { ++held_; }
  void Release() { --held_; }
  int refusedWhileHeld() const { return refusedWhileHeld_; }

 private:
  std::deque<LogLine> lines_;
  std::array<long long, 4> written_ = {};
  long long dropped_ = 0;
  std::set<std::string> onceKeys_;
  std::unordered_map<std::string, int> suppressed_;
  int held_ = 0;
  int refusedWhileHeld_ = 0;
};
