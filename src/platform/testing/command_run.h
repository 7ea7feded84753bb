#pragma once
// Runs a command line through the shell for tests that drive the `game`
// command, with its error output joined to its output. A cross-built tree
// runs its own executables through the emulator the build names, so both
// helpers start bin/game through it there.

#include <string>
#include <vector>

struct CommandRun {
  int status = -1;  // the exit code, or -1 when it did not exit normally (or never ran)
  std::string output;
};

CommandRun RunCommand(const std::string& commandLine);

// The command line with every word that names this build's bin/game prefixed by
// the emulator (unchanged in a native build).
std::string ThroughEmulator(const std::string& commandLine);

// Replaces the calling (child) process with bin/game and these arguments;
// returns only if that fails.
void ExecGame(const std::vector<std::string>& args);
