#pragma once
// A world composed with the engine's services: input configured from the
// project's axes, preferences loaded from the world's folder, the project
// file read, and a scene manager over its build list. Everything that runs
// the game (the main loop, tests, tools) makes its worlds here.

#include <memory>

#include "platform/core/world.h"

std::unique_ptr<WorldServices> MakeEngineServices(World& world);
std::unique_ptr<World> MakeWorld(WorldOptions options = {});
