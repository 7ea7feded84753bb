#pragma once
// The game command: headless runs, the window, and the tool modes.

#include <functional>
#include <memory>
#include <string>

#include "platform/app/game_options.h"

class World;
class ScriptedInput;
class AppLifecycle;

// Everything both the headless and the window loop do around World::Step:
// scripted input and calls, recording, dumps and screenshots per frame.
class FrameDriver {
 public:
  FrameDriver(World& world, const GameOptions& options);
  ~FrameDriver();
  // Starts the run: loads --input, then the first scene (--scene, else the
  // first of the build list). Returns 0, or the exit code: 2 for bad input
  // (said on stderr), 1 for a scene that could not be loaded (logged).
  int Start();
  // Before World::Step for frame f: queues scripted input, runs calls; returns the frame time to use.
  float BeforeStep(int frame, float realDt);
  // After the step: recording, dumps and screenshots due at this frame.
  void AfterStep(int frame, float dt);
  // Ends the run: OnApplicationQuit on every behaviour, the dumps and
  // screenshots "at exit", the recording, and the preferences saved.
  void Quit();
  // True once a requested output could not be written (the run then exits non-zero).
  bool failed() const;
  // The phone's lifecycle events of this run; in the background the loop does not step the world.
  AppLifecycle& lifecycle();

 private:
  bool Init(std::string& error);  // loads --input
  void WriteOutputs(int frame);
  World& world_;
  const GameOptions& options_;
  struct State;
  std::unique_ptr<State> state_;
};

int RunGame(int argc, char** argv);
int RunHeadless(const GameOptions& options);
// Provided by the window layer.
int RunWindowed(const GameOptions& options);

// What the window does with the system cursor for the game's input: locked
// (relative motion, hidden), confined to the window, and shown. The mouse
// standing in for a finger and an overlay working with the pointer keep it
// free and visible whatever the game asked for.
struct CursorState {
  bool locked = false;
  bool confined = false;
  bool shown = true;
};
class Input;
CursorState CursorFor(const Input& input);
// Makes a world for the options (assets folder, prefs folder, seed, size).
std::unique_ptr<World> MakeWorld(const GameOptions& options, bool headless);
// Loads the scene named on the command line: a build name or index, an asset path, or any
// scene file on disk (relative to the working folder or absolute).
bool LoadStartScene(World& world, const std::string& scene);
// SIGINT and SIGTERM end the run the way quitting does (outputs and prefs are saved).
void InstallQuitSignals();
bool QuitSignalled();
bool WriteJsonFile(const std::string& path, const std::string& text, std::string& error);
