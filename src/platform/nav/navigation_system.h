#pragma once
// The world's navigation: builds the walkable mesh when a scene loads (from
// static colliders and static mesh renderers, or read back from the cache),
// and moves every NavMeshAgent with one DetourCrowd after the frame's routines.
// It runs after the animation system (order 300 vs 200), so destinations set
// by animation state callbacks move agents in the same frame.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/world.h"
#include "platform/nav/nav_builder.h"
#include "platform/nav/nav_mesh.h"

class dtCrowd;
class NavMeshAgent;

class NavigationSystem : public WorldSystem {
 public:
  explicit NavigationSystem(World& world);
  ~NavigationSystem() override;

  void SceneLoaded() override;
  void Advance(float dt) override;
  void ObjectDestroyed(GameObject* go) override;
  nlohmann::json Dump() const override;

  NavMesh& mesh() { return mesh_; }
  const NavMesh& mesh() const { return mesh_; }

  // Geometry from code (generated levels); kept for the scene active when
  // it was added. Rebuild() makes the mesh from scene and extra geometry now.
  void AddGeometry(const NavSource& source);
  void ClearGeometry();
  bool Rebuild();
  // Everything static in the active scene that agents walk on or round.
  NavSource GatherSceneGeometry() const;

  NavBuildSettings settings() const;
  int buildCount() const { return buildCount_; }
  int cacheHits() const { return cacheHits_; }
  bool useCache = true;

  // Agents (called by NavMeshAgent).
  void Register(NavMeshAgent* agent);
  void Unregister(NavMeshAgent* agent);
  bool Place(NavMeshAgent* agent, const Vector3& position);
  bool SetDestination(NavMeshAgent* agent, const Vector3& target);
  void ResetPath(NavMeshAgent* agent);
  const struct dtCrowdAgent* CrowdAgent(const NavMeshAgent* agent) const;
  NavMeshPath AgentPath(const NavMeshAgent* agent) const;
  dtCrowd* crowd() const { return crowd_; }

 private:
  void MakeCrowd(int capacity);
  void DropMesh();
  void RemoveFromCrowd(NavMeshAgent* agent);
  void CompactAgents();
  void SyncParams(NavMeshAgent* agent, float maxSpeed, bool force);
  int FilterSlot(int areaMask);
  float DistanceToEnd(const NavMeshAgent* agent, bool& endVisible) const;
  // True when the end is in sight and no further than the stopping distance;
  // left is what remains beyond the stopping distance.
  bool WithinStoppingDistance(const NavMeshAgent* agent, float& left) const;
  void Arrive(NavMeshAgent* agent);
  void WriteTransform(NavMeshAgent* agent, float dt);

  NavMesh mesh_;
  dtCrowd* crowd_ = nullptr;
  int capacity_ = 0;
  std::vector<NavMeshAgent*> agents_;  // in the order they came; empty slots close up later
  int liveAgents_ = 0;                 // registered
  int placedAgents_ = 0;               // registered and in the crowd
  std::vector<int> filterMasks_;
  NavSource extra_;
  int extraScene_ = 0;
  int meshScene_ = 0;  // the scene the mesh and crowd were made for
  int buildCount_ = 0;
  int cacheHits_ = 0;
  std::string lastError_;
};

// The active scene's navigation mesh (empty until a scene has one).
NavMesh& NavMeshOf(World& world);
