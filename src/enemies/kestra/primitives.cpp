/*
 * Builds a ready shape object in one call: the built-in mesh, a renderer, then a collider of the
 * same shape.
 */
#include "enemies/kestra/primitives.h"

#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"

namespace Tarnel::Kestra {

GameObject* CreatePrimitive(World& world, PrimitiveType type, const std::string& name, Transform* parent) {
  GameObject* go = world.CreateGameObject(name, parent);
  auto* filter = go->AddComponent<MeshFilter>();
  // A type other than Cube becomes a sphere, here and at the collider below, so a new shape needs
  // a case in both places.
  filter->mesh = world.assets().Load<Mesh>(type == PrimitiveType::Cube ? "builtin/cube" : "builtin/sphere");
  go->AddComponent<MeshRenderer>();
  if (type == PrimitiveType::Cube)
    go->AddComponent<BoxCollider>();
  else
    go->AddComponent<SphereCollider>();
  return go;
}

}  // namespace Tarnel::Kestra
