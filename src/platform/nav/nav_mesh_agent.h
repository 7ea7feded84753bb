#pragma once
// An actor that walks the navigation mesh: give it a destination and it
// finds a path at once and follows it, steering round other agents, until it
// is within its stopping distance. The navigation system moves it each frame
// (after Update and the routines) and writes its transform. Calls on an agent that is disabled or
// not on the mesh do nothing and are logged once per agent and call.

#include <cstdint>
#include <string>

#include "platform/core/component.h"
#include "platform/math/vector3.h"
#include "platform/nav/nav_mesh.h"

class NavigationSystem;

class NavMeshAgent : public Behaviour {
 public:
  float speed = 3.5f;        // units per second
  float angularSpeed = 120;  // degrees per second
  float acceleration = 8;    // units per second squared
  float stoppingDistance = 0;
  bool autoBraking = true;
  float radius = 0.5f;
  float height = 2;
  float baseOffset = 0;  // transform height above the surface
  bool updatePosition = true;
  bool updateRotation = true;
  int areaMask = NavMesh::AllAreas;
  int avoidancePriority = 50;  // 0 most important .. 99 least

  void OnEnable() override;
  void OnDisable() override;

  // Finds a path to the nearest walkable point to target; false (nothing
  // changes) when the agent is not on the mesh or the target is nowhere near it.
  bool SetDestination(const Vector3& target);
  Vector3 destination() const;
  void SetDestinationProperty(const Vector3& target) { SetDestination(target); }
  bool isStopped() const { return isStopped_; }
  void SetIsStopped(bool value);
  void ResetPath();
  // Moves the agent to the nearest walkable point, dropping its path.
  bool Warp(const Vector3& position);
  bool CalculatePath(const Vector3& target, NavMeshPath& path) const;

  // Paths are found when asked, so one is never pending.
  bool pathPending() const { return false; }
  bool hasPath() const;
  // Along the path from the agent to its end; 0 without a path. An agent
  // that comes within its stopping distance has arrived: its path is done
  // (hasPath false, remainingDistance 0, the path ends where it stands).
  float remainingDistance() const;
  NavMeshPathStatus pathStatus() const;
  Vector3 pathEndPosition() const;
  NavMeshPath path() const;
  Vector3 velocity() const;
  Vector3 desiredVelocity() const;
  Vector3 nextPosition() const;
  bool isOnNavMesh() const;
  Vector3 steeringTarget() const;

 protected:
  void OnDestroyComponent() override;

 private:
  friend class NavigationSystem;
  NavigationSystem* System() const;
  // True when the call may go ahead; otherwise logs once for this call.
  bool Usable(const char* call) const;

  bool isStopped_ = false;
  bool hasPath_ = false;
  bool arrived_ = false;
  bool registered_ = false;
  int crowdIndex_ = -1;
  int agentSlot_ = -1;  // in the navigation system's list
  int filterSlot_ = 0;
  Vector3 destination_;
  uint64_t writtenStamp_ = 0;   // transform stamp after our last write
  float appliedMaxSpeed_ = -1;  // what the crowd was last told
  // remainingDistance and path are worked out on demand, once per change.
  mutable uint64_t pathCacheVersion_ = ~0ull;
  mutable NavMeshPath pathCache_;
  uint64_t pathVersion_ = 0;
};
