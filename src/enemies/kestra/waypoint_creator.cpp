/*
 * Builds a yellow trigger sphere at a random spot near a given rig root and marks it as a
 * waypoint, and registers the operation by name.
 */
#include "enemies/kestra/waypoint_creator.h"

#include <memory>

#include "enemies/kestra/ai_data.h"
#include "enemies/kestra/primitives.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/reflect/registration.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"

namespace Tarnel::Kestra::Waypoint {

void WaypointCreator::CreateNewWaypoint(GameObject* go) {
  if (!go) {
    log().Warning(Path() + ": CreateNewWaypoint needs the rig root to put the waypoint under");
    return;
  }
  auto material = std::make_unique<Material>();
  material->shader = "Standard";
  material->color = Color(1, 0.92156863f, 0.015686275f, 1);
  // The asset store takes ownership; the raw pointer is what the renderer gets below, and each
  // call adds a material of its own.
  Material* yellow = world().assets().Add(std::move(material));

  GameObject* point = CreatePrimitive(world(), PrimitiveType::Sphere, "waypoint", go->transform());
  point->transform()->SetLocalScale(Vector3(0.2f, 0.2f, 0.2f));
  const float u = random().Range(-5.0f, 5.0f);
  const float v = random().Range(-5.0f, 5.0f);
  // x and z fall within 5 local units of the root; a root scaled to 2 in y gives a local height of
  // 0.5.
  point->transform()->SetLocalPosition(Vector3(u, go->transform()->localScale().y * 0.25f, v));
  point->GetComponent<MeshRenderer>()->SetSharedMaterial(yellow);
  // A trigger lets bodies pass through the marker instead of bumping into it.
  point->GetComponent<Collider>()->SetIsTrigger(true);
  point->AddComponent<WaypointIdentifier>();
}

}  // namespace Tarnel::Kestra::Waypoint

void RegisterWaypointCreator(Registry& r) {
  using Tarnel::Kestra::Waypoint::WaypointCreator;
  r.Class<WaypointCreator, Behaviour>("Tarnel.Kestra.Waypoint.WaypointCreator")
      .Op("CreateNewWaypoint", &WaypointCreator::CreateNewWaypoint);
}
