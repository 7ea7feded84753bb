/*
 * Lets game code steer an agent and read its state, while the navigation system does the work.
 * Enabling registers the agent and disabling or destroying it takes it out again. Commands first
 * check that the agent is in the crowd, then pass to the system; getters read the crowd's record
 * of the agent and fall back to plain values without one. Path queries share a cached path that is
 * worked out again when the path version has changed.
 */
#include "platform/nav/nav_mesh_agent.h"

#include <DetourCrowd.h>

#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/nav/navigation_system.h"

NavigationSystem* NavMeshAgent::System() const { return world_ ? world_->Get<NavigationSystem>() : nullptr; }

void NavMeshAgent::OnEnable() {
  if (auto* nav = System()) nav->Register(this);
}

void NavMeshAgent::OnDisable() {
  if (auto* nav = System()) nav->Unregister(this);
}

void NavMeshAgent::OnDestroyComponent() {
  // Harmless after OnDisable: the system ignores an agent that is no longer registered.
  if (auto* nav = System()) nav->Unregister(this);
}

bool NavMeshAgent::Usable(const char* call) const {
  // crowdIndex_ is 0 or more only while the navigation system has the agent placed, which is why
  // callers use System() without a null check once this returns true.
  if (crowdIndex_ >= 0 && isActiveAndEnabled()) return true;
  world_->log().Once(
      Str("nav-agent:", GetInstanceID(), ":", call), LogLevel::Error,
      Str("\"", call, "\" can only be called on an active agent that has been placed on a NavMesh (", Path(), ")"));
  return false;
}

bool NavMeshAgent::SetDestination(const Vector3& target) {
  if (!Usable("SetDestination")) return false;
  return System()->SetDestination(this, target);
}

Vector3 NavMeshAgent::destination() const {
  // After arrival the destination is still reported although the path is gone. A placed agent
  // without either reports where it stands.
  return hasPath_ || arrived_ ? destination_ : (crowdIndex_ >= 0 ? nextPosition() : destination_);
}

void NavMeshAgent::SetIsStopped(bool value) {
  if (!Usable("isStopped")) return;
  isStopped_ = value;
}

void NavMeshAgent::ResetPath() {
  if (!Usable("ResetPath")) return;
  System()->ResetPath(this);
}

bool NavMeshAgent::Warp(const Vector3& position) {
  auto* nav = System();
  // An agent that is not on the mesh is let through, since warping is a way to get it there.
  // Usable is called just for its log line.
  if (!nav || !isActiveAndEnabled()) {
    Usable("Warp");
    return false;
  }
  return nav->Place(this, position);
}

bool NavMeshAgent::CalculatePath(const Vector3& target, NavMeshPath& out) const {
  out.ClearCorners();
  if (!Usable("CalculatePath")) return false;
  // The offset is taken off to get from the transform's height back to the surface.
  return System()->mesh().CalculatePath(nextPosition() - Vector3(0, baseOffset, 0), target, areaMask, out);
}

bool NavMeshAgent::hasPath() const { return hasPath_ && crowdIndex_ >= 0; }

NavMeshPath NavMeshAgent::path() const {
  // The two versions start out different, so the first call fills the cache.
  if (pathCacheVersion_ != pathVersion_) {
    auto* nav = System();
    pathCache_ = nav && hasPath() ? nav->AgentPath(this) : NavMeshPath{};
    pathCacheVersion_ = pathVersion_;
  }
  return pathCache_;
}

float NavMeshAgent::remainingDistance() const {
  if (!hasPath()) {
    if (crowdIndex_ < 0) Usable("remainingDistance");
    return 0;
  }
  // Called to refresh pathCache_; the returned copy is dropped.
  path();
  return pathCache_.Length();
}

NavMeshPathStatus NavMeshAgent::pathStatus() const {
  if (!hasPath()) return NavMeshPathStatus::PathInvalid;
  path();
  return pathCache_.status;
}

Vector3 NavMeshAgent::pathEndPosition() const {
  if (!hasPath()) return nextPosition();
  path();
  return pathCache_.corners.empty() ? nextPosition() : pathCache_.corners.back();
}

Vector3 NavMeshAgent::velocity() const {
  auto* nav = System();
  const dtCrowdAgent* ag = nav ? nav->CrowdAgent(this) : nullptr;
  return ag ? Vector3(ag->vel[0], ag->vel[1], ag->vel[2]) : Vector3::zero;
}

Vector3 NavMeshAgent::desiredVelocity() const {
  auto* nav = System();
  const dtCrowdAgent* ag = nav ? nav->CrowdAgent(this) : nullptr;
  return ag ? Vector3(ag->dvel[0], ag->dvel[1], ag->dvel[2]) : Vector3::zero;
}

Vector3 NavMeshAgent::nextPosition() const {
  auto* nav = System();
  const dtCrowdAgent* ag = nav ? nav->CrowdAgent(this) : nullptr;
  // Adds baseOffset to the crowd's surface position, so the result compares directly with the
  // transform.
  if (ag) return Vector3(ag->npos[0], ag->npos[1] + baseOffset, ag->npos[2]);
  return gameObject_ ? transform()->position() : Vector3::zero;
}

Vector3 NavMeshAgent::steeringTarget() const {
  auto* nav = System();
  const dtCrowdAgent* ag = nav ? nav->CrowdAgent(this) : nullptr;
  if (ag && ag->ncorners > 0) return Vector3(ag->cornerVerts[0], ag->cornerVerts[1], ag->cornerVerts[2]);
  return nextPosition();
}

bool NavMeshAgent::isOnNavMesh() const {
  auto* nav = System();
  const dtCrowdAgent* ag = nav ? nav->CrowdAgent(this) : nullptr;
  // An agent crossing an off-mesh connection is in another state and gives false here.
  return ag && ag->state == DT_CROWDAGENT_STATE_WALKING && isActiveAndEnabled();
}
