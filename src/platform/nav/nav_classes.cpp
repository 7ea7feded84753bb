/*
 * Publishes the navigation agent to the reflection registry, so that its settings, state and
 * operations can be reached by name. Plain settings are registered as writable fields, some with
 * bounds, while state that the agent reports is read-only. Destination and stopping change through
 * operations that call the agent's own methods, so the checks for an agent that is off the mesh
 * still run. The navigation system itself is registered last.
 */
#include "platform/nav/nav_classes.h"

#include <cstdio>
#include <string>

#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/nav/navigation_system.h"
#include "platform/reflect/registration.h"

void RegisterNavClasses(Registry& r) {
  // A repeated call on the same registry ends here, so nothing is registered twice.
  if (!r.FirstRun(RegisterNavClasses)) return;
  r.Enum<NavMeshPathStatus>();
  r.Class<NavMeshAgent, Behaviour>("NavMeshAgent")
      .Field("speed", &NavMeshAgent::speed, AtLeast(0))
      .Field("angularSpeed", &NavMeshAgent::angularSpeed)
      .Field("acceleration", &NavMeshAgent::acceleration)
      .Field("stoppingDistance", &NavMeshAgent::stoppingDistance)
      .Field("autoBraking", &NavMeshAgent::autoBraking)
      .Field("radius", &NavMeshAgent::radius, AtLeast(0))
      .Field("height", &NavMeshAgent::height)
      .Field("baseOffset", &NavMeshAgent::baseOffset)
      .Field("updatePosition", &NavMeshAgent::updatePosition)
      .Field("updateRotation", &NavMeshAgent::updateRotation)
      .Field("areaMask", &NavMeshAgent::areaMask)
      .Field("avoidancePriority", &NavMeshAgent::avoidancePriority, Range(0, 99))
      .ReadOnly("destination", &NavMeshAgent::destination)
      .ReadOnly("isStopped", &NavMeshAgent::isStopped)
      .ReadOnly("hasPath", &NavMeshAgent::hasPath)
      .ReadOnly("pathPending", &NavMeshAgent::pathPending)
      // The getter warns when asked of an agent off the mesh; reading state must not.
      .ReadOnly("remainingDistance", [](const NavMeshAgent& a) { return a.hasPath() ? a.remainingDistance() : 0.0f; })
      .ReadOnly("pathStatus", &NavMeshAgent::pathStatus)
      .ReadOnly("pathEndPosition", &NavMeshAgent::pathEndPosition)
      .ReadOnly("velocity", &NavMeshAgent::velocity)
      .ReadOnly("desiredVelocity", &NavMeshAgent::desiredVelocity)
      .ReadOnly("isOnNavMesh", &NavMeshAgent::isOnNavMesh)
      .OpFn("SetDestination", ArgKind::String,
            [](NavMeshAgent& a, const Arg& arg) {
              // Scene events pass an object; scripted calls name one ("Goal",
              // "Level/Goal") or give a point ("3 0 -2").
              if (GameObject* go = reflect_detail::ArgToObjectAs<GameObject>(arg)) {
                a.SetDestination(go->transform()->position());
                return;
              }
              std::string text = reflect_detail::ArgToString(arg);
              Vector3 p;
              char tail = 0;
              // Commas become spaces in a copy, so "3,0,-2" parses like "3 0 -2"; the lookup and
              // the warning below still use the text as it came.
              std::string spaced = text;
              for (char& c : spaced)
                if (c == ',') c = ' ';
              // A result of exactly 3 means three numbers with nothing but blanks behind them. "3
              // 0" gives 2 and "3 0 -2 x" fills tail and gives 4; both go on to the lookup by
              // name, as does "Goal", which gives 0.
              if (std::sscanf(spaced.c_str(), "%f %f %f %c", &p.x, &p.y, &p.z, &tail) == 3) {
                a.SetDestination(p);
              } else if (GameObject* go = a.world().Find(text)) {
                a.SetDestination(go->transform()->position());
              } else {
                a.world().log().Warning("NavMeshAgent.SetDestination: no object or point \"" + text + "\" (" +
                                        a.Path() + ")");
              }
            })
      .Op("ResetPath", &NavMeshAgent::ResetPath)
      .Op("set_isStopped", &NavMeshAgent::SetIsStopped);
  r.System<NavigationSystem>("Navigation", 300);
}
