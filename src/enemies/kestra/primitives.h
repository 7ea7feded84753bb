#pragma once
// Built-in shapes made at run time (the radar cube, the player's look-at
// marker, new waypoints): a mesh, a renderer and a matching collider.

#include <string>

class GameObject;
class Transform;
class World;

namespace Tarnel::Kestra {

enum class PrimitiveType { Cube, Sphere };

GameObject* CreatePrimitive(World& world, PrimitiveType type, const std::string& name, Transform* parent);

}  // namespace Tarnel::Kestra
