/*
 * Runs the game command for tests, going through an emulator when the build defines one.
 * RunCommand rewrites a shell line with ThroughEmulator and collects its output, while ExecGame
 * builds an argument list and replaces the process without a shell.
 */
#include "platform/testing/command_run.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <sstream>

#ifndef GAME_EMULATOR
#define GAME_EMULATOR ""
#endif
#ifndef GAME_BIN_DIR
#define GAME_BIN_DIR ""
#endif

namespace {

// Splits on whitespace because execv takes separate arguments: "emu -L /sys" gives three words,
// and an empty setting gives none.
std::vector<std::string> EmulatorWords() {
  std::vector<std::string> words;
  std::istringstream in(GAME_EMULATOR);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

bool EndsWord(char c) { return c == ' ' || c == '"' || c == '\'' || c == '\t'; }

}  // namespace

std::string ThroughEmulator(const std::string& commandLine) {
  const std::string emulator = GAME_EMULATOR;
  const std::string game = std::string(GAME_BIN_DIR) + "/game";
  if (emulator.empty() || std::string(GAME_BIN_DIR).empty()) return commandLine;
  std::string out;
  size_t from = 0;
  for (size_t at = commandLine.find(game); at != std::string::npos; at = commandLine.find(game, at + 1)) {
    const size_t end = at + game.size();
    const bool startsWord = at == 0 || EndsWord(commandLine[at - 1]);
    const bool endsWord = end == commandLine.size() || EndsWord(commandLine[end]);
    // Skips longer names such as bin/game_tool, where the match is not a whole word.
    if (!startsWord || !endsWord) continue;
    // A quoted path keeps its opening quote after the emulator.
    size_t wordStart = at;
    if (at > 0 && (commandLine[at - 1] == '"' || commandLine[at - 1] == '\'')) --wordStart;
    out.append(commandLine, from, wordStart - from);
    out += emulator + " ";
    from = wordStart;
  }
  out.append(commandLine, from, std::string::npos);
  return out;
}

CommandRun RunCommand(const std::string& commandLine) {
  CommandRun run;
  FILE* p = popen((ThroughEmulator(commandLine) + " 2>&1").c_str(), "r");
  if (!p) return run;
  char buf[4096];
  while (size_t n = fread(buf, 1, sizeof buf, p)) run.output.append(buf, n);
  // Output is read to its end before this wait, so the child cannot stall on a full pipe.
  const int status = pclose(p);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

void ExecGame(const std::vector<std::string>& args) {
  std::vector<std::string> words = EmulatorWords();
  words.push_back(std::string(GAME_BIN_DIR) + "/game");
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers refer into words, which must not grow or change after this point.
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  execv(argv[0], argv.data());
}
