/*
 * Checks what a log line reaches: the kept lines, stderr and the sink. Level and verbosity decide
 * how far it goes, and a held log takes nothing at all.
 */
#include "platform/core/log.h"

#include <gtest/gtest.h>

namespace {

// Debug lines are kept for the dump and tests but reach stderr and the log
// file only when asked for.
TEST(Log, DebugLinesAreKeptButEchoedOnlyWhenVerbose) {
  for (bool verbose : {false, true}) {
    SCOPED_TRACE(verbose ? "verbose" : "quiet");
    Log log;
    log.verbose = verbose;
    std::vector<std::string> sunk;
    log.sink = [&](const LogLine& l) { sunk.push_back(Str(LogLevelName(l.level), " ", l.text)); };
    testing::internal::CaptureStderr();
    log.Debug("trace");
    log.Info("said");
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.lines()[0].level, LogLevel::Debug);
    EXPECT_STREQ(LogLevelName(log.lines()[0].level), "debug");
    EXPECT_NE(err.find("[info] said"), std::string::npos);
    EXPECT_EQ(err.find("[debug] trace") != std::string::npos, verbose);
    // The sink follows the same rule as stderr: it gets the debug line only when verbose, so two
    // lines against one.
    EXPECT_EQ(sunk.size(), verbose ? 2u : 1u);
  }
}

TEST(Log, AHeldLogWritesNothingAndSpendsNoOnceKey) {
  Log log;
  log.echo = false;
  log.Hold();
  log.Error("while held");
  // Refused while held, yet the key stays unused, so the same call after Release still writes its
  // line. Both refused calls are counted.
  EXPECT_FALSE(log.Once("k", LogLevel::Warning, "once"));
  log.Release();
  EXPECT_TRUE(log.lines().empty());
  EXPECT_EQ(log.refusedWhileHeld(), 2);
  EXPECT_TRUE(log.Once("k", LogLevel::Warning, "once"));
  EXPECT_EQ(log.Count("once"), 1);
}

}  // namespace
