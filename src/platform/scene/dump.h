#pragma once
// The state dump (--dump): scene, time, preferences, the log, sounds and
// every object with its components and registered fields.

#include <nlohmann/json.hpp>

class World;
class GameObject;

nlohmann::json DumpWorld(World& world);
nlohmann::json DumpObject(World& world, GameObject* go);
