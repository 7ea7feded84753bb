#pragma once
// Runs a command line through the shell for tests that drive the `game`
// command, with its error output joined to its output.

#include <string>

struct CommandRun {
  int status = -1;  // the exit code, or -1 when it did not exit normally (or never ran)
  std::string output;
};

CommandRun RunCommand(const std::string& commandLine);
