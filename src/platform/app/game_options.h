#pragma once
// The game command's options (see --help).

#include <string>
#include <utility>
#include <vector>

struct GameOptions {
  bool headless = false;
  std::string scene;  // build name, index or scene file path; empty: build index 0
  int frames = -1;    // -1: until quit
  float dt = 1.0f / 60.0f;
  unsigned long long seed = 0;
  std::string inputFile;
  std::string recordFile;
  std::vector<std::pair<std::string, int>> screenshots;  // file, frame (-1: at exit)
  std::vector<std::pair<std::string, int>> dumps;        // file, frame (-1: at exit)
  std::string prefsDir;
  bool prefsDirGiven = false;
  std::string assetsDir;
  std::string logFile;
  int width = 1280, height = 720;
  bool listClasses = false;
  bool validate = false;
  bool fullscreen = false;
  bool mouseAsTouch = false;
  bool frameCounter = false;  // --fps
  bool verbose = false;       // --verbose: echo debug lines
};

// Parses argv; false with a message for bad usage.
bool ParseGameOptions(int argc, char** argv, GameOptions& out, std::string& error);
std::string GameUsage();
// The full --help text: every option, the controls, the input-script format and the build's scenes.
std::string GameHelp(const std::vector<std::string>& scenes);
