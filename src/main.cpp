// The game: plays in a window, or headless for tests and automated play.

// SDL.h renames main to SDL_main where the platform starts the game itself
// (Android's activity calls it from Java).
#include <SDL.h>

#include "game/register_all.h"
#include "platform/app/runner.h"
#include "platform/reflect/registry.h"

int main(int argc, char** argv) {
  RegisterAllClasses(Registry::Default());
  return RunGame(argc, argv);
}
