// A long session keeps only its recent log lines, while counts of what was written
// and of repeated once-only lines stay exact.

#include <gtest/gtest.h>

#include <string>

#include "platform/core/log.h"

namespace {

TEST(LogRing, KeepsTheRecentLinesAndExactCounts) {
  Log log;
  log.echo = false;
  const int total = static_cast<int>(Log::kKeptLines) * 2 + 123;
  for (int i = 0; i < total; ++i) {
    if (i % 10 == 0)
      log.Error("error " + std::to_string(i));
    else
      log.Info("line " + std::to_string(i) + ".");
  }
  for (int i = 0; i < 50; ++i) log.Once("door-missing", LogLevel::Warning, "the door has no key");

  EXPECT_EQ(log.lines().size(), Log::kKeptLines);
  EXPECT_EQ(log.lines().back().text, "the door has no key");
  EXPECT_TRUE(log.Contains("line " + std::to_string(total - 1) + "."));
  EXPECT_FALSE(log.Contains("line 1."));
  EXPECT_EQ(log.Count("the door has no key"), 1);
  EXPECT_EQ(log.SuppressedCount("door-missing"), 49);
  EXPECT_EQ(log.Written(LogLevel::Error), (total + 9) / 10);
  EXPECT_EQ(log.Written(LogLevel::Warning), 1);
  EXPECT_EQ(log.dropped(), total + 1 - static_cast<long long>(Log::kKeptLines));
  log.Clear();
  EXPECT_TRUE(log.lines().empty());
  EXPECT_EQ(log.Written(LogLevel::Error), 0);
}

}  // namespace
