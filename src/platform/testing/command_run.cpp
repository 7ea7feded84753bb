/*
 * Runs a shell command to its end and collects what it prints and its exit code.
 */
#include "platform/testing/command_run.h"

#include <sys/wait.h>

#include <cstdio>

CommandRun RunCommand(const std::string& commandLine) {
  CommandRun run;
  FILE* p = popen((commandLine + " 2>&1").c_str(), "r");
  if (!p) return run;
  char buf[4096];
  while (size_t n = fread(buf, 1, sizeof buf, p)) run.output.append(buf, n);
  const int status = pclose(p);
  // A command ended by a signal has no exit code and gives -1.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}
