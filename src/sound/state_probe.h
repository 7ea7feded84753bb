#pragma once
// Reads a game object's state by name, the way the inspector and the dump do:
// a registered field of one of its components (run-time ones too), or else a
// parameter of its animator. Lets the sound behaviours follow monsters and the
// player without those knowing about sound.

#include <optional>
#include <string>

#include "platform/reflect/registry.h"

class GameObject;
class World;

std::optional<Json> ReadState(World& world, const GameObject* object, const std::string& name);
