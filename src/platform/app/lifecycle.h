#pragma once
// What a phone's system does to a running game, as the engine takes it: the
// app going to the background (paused into the pause window, prefs saved,
// sound silenced, no more frames until it comes back), coming back (still
// paused: the player resumes from the pause window), a low-memory warning
// (GPU copies and caches freed, made again when needed), the system ending
// the app (prefs saved), the back button (the pause key: the pause window
// opens, or goes back one window), and a lost GPU context (every GPU
// resource made again from what the game keeps; the next frame looks the same).
// The window feeds SDL's app events here; scripted input feeds
// {"frame": N, "app": "background" | "foreground" | "lowMemory" | "back"}.

#include <functional>
#include <optional>
#include <string>

class World;

enum class AppEvent { Background, Foreground, LowMemory, Terminating, Back, ContextLost };

// "background", "foreground", "lowMemory", "terminating", "back", "contextLost";
// nothing for any other name.
std::optional<AppEvent> AppEventNamed(const std::string& name);
const char* AppEventName(AppEvent event);

class AppLifecycle {
 public:
  explicit AppLifecycle(World& world) : world_(world) {}

  // Makes a new GPU context current after a loss (the window sets it; an
  // off-screen renderer makes its own again).
  std::function<bool()> remakeContext;

  // A phone sends "will" and "did" for each move, so each is taken once.
  void Handle(AppEvent event);
  // Called before each frame's events: lets go of the back key pressed the frame before.
  void BeginFrame();
  // In the background the frame loop does not step the world.
  bool inBackground() const { return background_; }
  bool terminated() const { return terminated_; }

 private:
  World& world_;
  bool background_ = false;
  bool terminated_ = false;
  bool backHeld_ = false;
};
