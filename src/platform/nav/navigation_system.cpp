/*
 * Builds the navigation mesh of the active scene, or reads it from the cache, and moves the agents
 * over it with a Detour crowd. A rebuild gathers static geometry, replaces mesh and crowd, and
 * places the registered agents again. Every frame Advance picks up transforms moved by game code,
 * sets speed limits, updates the crowd and writes the results back to the transforms. Agents live
 * in a list with possible holes and hold their own index in it and in the crowd. The crowd refers
 * to the mesh, so it must be dropped first, and the agents' crowd indices are void once it is
 * gone.
 */
#include "platform/nav/navigation_system.h"

#include <DetourAlloc.h>
#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <tuple>

#include "platform/core/transform.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/physics/physics.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/project_settings.h"
#include "platform/scene/scene_manager.h"

namespace {

// The smallest crowd. Rebuild asks for twice the registered agents when that is more: 40 agents
// get 80 places.
constexpr int kInitialCapacity = 64;
// Agents further than this from the surface (up or down) are not on it.
constexpr float kPlaceExtents[3] = {1.0f, 2.0f, 1.0f};
// Slack on the stopping distance: with a stopping distance of 0 an agent arrives within 0.05 units
// of the end.
constexpr float kArriveEpsilon = 0.05f;

// Relies on x, y and z lying next to each other as floats. The pointer is good only as long as the
// vector it came from.
const float* P(const Vector3& v) { return &v.x; }
Vector3 V(const float* f) { return Vector3(f[0], f[1], f[2]); }

// A piece given in an object's local space, placed by its full matrix (so
// scale and rotation of the object and its parents apply).
void AppendPlaced(NavSource& out, const Matrix4x4& m, NavSource piece) {
  // The vertices are a flat list of coordinates, three floats to a point.
  for (size_t i = 0; i < piece.verts.size(); i += 3) {
    Vector3 p = m.MultiplyPoint3x4(Vector3(piece.verts[i], piece.verts[i + 1], piece.verts[i + 2]));
    piece.verts[i] = p.x;
    piece.verts[i + 1] = p.y;
    piece.verts[i + 2] = p.z;
  }
  out.Append(piece);
}

void AddLocalBox(NavSource& out, const Matrix4x4& m, const Vector3& center, const Vector3& size) {
  NavSource box;
  box.AddBox(center, size);
  AppendPlaced(out, m, std::move(box));
}

void AddLocalQuad(NavSource& out, const Matrix4x4& m, const Vector3& size) {
  NavSource q;
  q.AddQuad(Vector3::zero, size);
  AppendPlaced(out, m, std::move(q));
}

// Built-in meshes as the shapes agents meet: solids by their bounding box.
bool AddBuiltinMesh(NavSource& out, const Matrix4x4& m, const std::string& mesh) {
  // The sizes are in the mesh's local units, and the matrix scales them afterwards. The quad
  // becomes a box 0.01 thick. An unknown name adds nothing and returns false, so that the caller
  // can report it.
  if (mesh == "builtin/plane")
    AddLocalQuad(out, m, Vector3(10, 0, 10));
  else if (mesh == "builtin/cube" || mesh == "builtin/sphere")
    AddLocalBox(out, m, Vector3::zero, Vector3::one);
  else if (mesh == "builtin/capsule" || mesh == "builtin/cylinder")
    AddLocalBox(out, m, Vector3::zero, Vector3(1, 2, 1));
  else if (mesh == "builtin/quad")
    AddLocalBox(out, m, Vector3::zero, Vector3(1, 1, 0.01f));
  else
    return false;
  return true;
}

}  // namespace

NavigationSystem::NavigationSystem(World& world) : WorldSystem(world) {}

NavigationSystem::~NavigationSystem() {
  // The agents may outlive the system, so they are marked as unplaced and unregistered and keep no
  // index into the freed crowd. Null entries are slots left by Unregister.
  for (NavMeshAgent* a : agents_) {
    if (!a) continue;
    a->crowdIndex_ = -1;
    a->registered_ = false;
  }
  dtFreeCrowd(crowd_);
}

NavMesh& NavMeshOf(World& world) {
  if (auto* nav = world.Get<NavigationSystem>()) return nav->mesh();
  // Only when navigation is not registered: an empty mesh answers every query with "nothing".
  return world.Shared<NavMesh>();
}

NavBuildSettings NavigationSystem::settings() const {
  std::vector<std::string> problems;
  NavBuildSettings s = NavBuildSettings::FromJson(world_.project().navigation, problems);
  // The settings are parsed again on each call, so the same problem is logged once per text and
  // not once per rebuild.
  for (auto& p : problems) world_.log().Once("nav-settings:" + p, LogLevel::Warning, p);
  return s;
}

NavSource NavigationSystem::GatherSceneGeometry() const {
  NavSource out;
  for (GameObject* go : world_.AllObjects()) {
    // Only active objects marked static shape the mesh.
    if (!go->isStatic || !go->activeInHierarchy()) continue;
    Matrix4x4 m = go->transform()->localToWorldMatrix();
    // The log key is the object's path, so an object with several unsupported shapes is reported
    // once.
    auto leftOut = [&](const char* what, const std::string& mesh) {
      world_.log().Once("nav-mesh:" + go->Path(), LogLevel::Warning,
                        "Navigation: the " + std::string(what) + " of '" + go->Path() + "' (" + mesh +
                            ") is not a built-in shape; it is left out of the navigation mesh");
    };
    std::vector<SolidShape> solids = Physics::SolidShapesOf(*go);
    for (const SolidShape& s : solids) {
      if (s.type == SolidShape::Type::Box)
        AddLocalBox(out, m, s.center, s.size);
      else if (!AddBuiltinMesh(out, m, s.mesh))
        leftOut("mesh collider", s.mesh);
    }
    // Colliders take precedence over the visible mesh, even when none of them could be used.
    if (!solids.empty()) continue;
    // An object without colliders still counts by what it shows.
    if (auto* filter = go->GetComponent<MeshFilter>(); filter && !filter->destroyRequested())
      if (Mesh* mesh = filter->sharedMesh(); mesh && !mesh->path.empty() && !AddBuiltinMesh(out, m, mesh->path))
        leftOut("mesh", mesh->path);
  }
  return out;
}

void NavigationSystem::AddGeometry(const NavSource& source) {
  int active = world_.scenes().activeSceneHandle();
  // Added geometry belongs to the scene that was active at the time. The first addition in another
  // scene throws the old pieces away; later ones in the same scene pile up. The mesh does not
  // change until the next Rebuild.
  if (extraScene_ != active) extra_ = NavSource{};
  extraScene_ = active;
  extra_.Append(source);
}

void NavigationSystem::ClearGeometry() { extra_ = NavSource{}; }

void NavigationSystem::SceneLoaded() {
  // Geometry added while this scene was already active is kept and goes into the first build.
  if (extraScene_ != world_.scenes().activeSceneHandle()) extra_ = NavSource{};
  Rebuild();
}

void NavigationSystem::DropMesh() {
  // Closing the holes first means that the loop below meets no null entries. The agents leave the
  // crowd while it still exists, and the crowd goes before the mesh it works on.
  CompactAgents();
  for (NavMeshAgent* a : agents_) RemoveFromCrowd(a);
  dtFreeCrowd(crowd_);
  crowd_ = nullptr;
  capacity_ = 0;
  mesh_.Clear();
}

// Returns true once a mesh is in place. The old mesh and crowd are gone by the time anything can
// fail, so after false the scene has no navigation rather than a stale surface. Agents stay
// registered in either case and are placed by the next successful rebuild.
bool NavigationSystem::Rebuild() {
  NavSource src = GatherSceneGeometry();
  // Set before the early return, so that a scene without geometry also counts as handled and
  // Register does not drop the mesh again for each agent.
  meshScene_ = world_.scenes().activeSceneHandle();
  if (extraScene_ == meshScene_) src.Append(extra_);
  DropMesh();
  if (src.empty()) return false;  // a scene without static geometry has no mesh; that is fine

  NavBuildSettings s = settings();
  // The key is made from the geometry and the settings, and it picks the cache file: changed input
  // looks for another file instead of reading an outdated mesh.
  uint64_t key = NavInputHash(src, s);
  std::string dir = NavCacheDir(world_);
  const bool cached = useCache && !dir.empty();
  std::string file = NavCacheFile(dir, key);
  unsigned char* data = nullptr;
  int size = 0;
  std::string error;
  bool fromCache = cached && ReadNavCache(file, key, data, size, error);
  std::error_code ec;
  // A file that does not exist is the normal case on a first run and is not worth a warning; one
  // that exists but could not be read is.
  if (cached && !fromCache && std::filesystem::exists(file, ec))
    world_.log().Warning("Navigation: the cached mesh " + file + " is unusable (" + error + "); rebuilding");
  if (fromCache) {
    // Adopt has freed the data when it fails, so the build below has to supply a new block.
    if (!mesh_.Adopt(data, size, error)) {
      world_.log().Warning("Navigation: the cached mesh " + file + " could not be used (" + error + "); rebuilding");
      fromCache = false;
    } else {
      ++cacheHits_;
    }
  }
  if (!fromCache) {
    if (!BuildNavMeshData(src, s, data, size, error)) {
      lastError_ = error;
      world_.log().Error("Navigation: could not build the navigation mesh: " + error);
      return false;
    }
    ++buildCount_;
    std::string writeError;
    // The cache is written before Adopt, which takes the data over and may free it. A failed write
    // costs only the cache entry; the mesh is still used.
    if (cached && !WriteNavCache(file, key, data, size, writeError))
      world_.log().Once("nav-cache-write", LogLevel::Warning, "Navigation: mesh not cached: " + writeError);
    else if (cached)
      PruneNavCache(dir);
    if (!mesh_.Adopt(data, size, error)) {
      world_.log().Error("Navigation: " + error);
      return false;
    }
  }
  // Room for twice the registered agents puts off the costly growth in Place.
  MakeCrowd(std::max<int>(kInitialCapacity, liveAgents_ * 2));
  // Place expects a point on the surface, so baseOffset is taken off the transform's height. An
  // agent too far from the mesh stays registered but unplaced.
  for (NavMeshAgent* a : agents_) Place(a, a->transform()->position() - Vector3(0, a->baseOffset, 0));
  return true;
}

// Replaces the crowd with an empty one. Agents placed in the old one must have had their
// crowdIndex_ reset beforehand, because this method does not touch them.
void NavigationSystem::MakeCrowd(int capacity) {
  dtFreeCrowd(crowd_);
  crowd_ = dtAllocCrowd();
  capacity_ = capacity;
  // A new crowd has fresh filters, so the masks start over with slot 0 for all areas.
  filterMasks_.assign(1, NavMesh::AllAreas);
  // The crowd is set up for a largest agent radius, so the biggest registered one counts, but
  // never less than 2.
  float maxRadius = 2.0f;
  for (NavMeshAgent* a : agents_)
    if (a) maxRadius = std::max(maxRadius, a->radius);
  // On failure crowd_ is left null, which Place, SetDestination and Advance check for.
  if (!crowd_ || !crowd_->init(capacity, maxRadius, mesh_.detourMesh())) {
    dtFreeCrowd(crowd_);
    crowd_ = nullptr;
    capacity_ = 0;
    world_.log().Error("Navigation: out of memory for the agent crowd");
    return;
  }
  // Good-quality avoidance, as DetourCrowd's own demo tunes it.
  dtObstacleAvoidanceParams params = *crowd_->getObstacleAvoidanceParams(0);
  params.velBias = 0.5f;
  params.adaptiveDivs = 7;
  params.adaptiveRings = 2;
  params.adaptiveDepth = 3;
  // Stored under type 0, the one SyncParams gives to the agents.
  crowd_->setObstacleAvoidanceParams(0, &params);
  crowd_->getEditableFilter(0)->setIncludeFlags(0xffff);
}

// Gives the crowd filter for an area mask. A slot number is both the index in filterMasks_ and the
// crowd's filter number, so the two must grow together. Slots are not given back until MakeCrowd
// starts over.
int NavigationSystem::FilterSlot(int areaMask) {
  for (size_t i = 0; i < filterMasks_.size(); ++i)
    if (filterMasks_[i] == areaMask) return static_cast<int>(i);
  if (!crowd_ || filterMasks_.size() >= DT_CROWD_MAX_QUERY_FILTER_TYPE) {
    world_.log().Once("nav-filters", LogLevel::Warning,
                      "Navigation: too many different agent area masks; extra ones walk every area");
    // Slot 0 admits all areas, so such an agent can still move but its mask has no effect.
    return 0;
  }
  filterMasks_.push_back(areaMask);
  int slot = static_cast<int>(filterMasks_.size() - 1);
  crowd_->getEditableFilter(slot)->setIncludeFlags(static_cast<unsigned short>(areaMask & 0xffff));
  return slot;
}

void NavigationSystem::Register(NavMeshAgent* agent) {
  // Makes a second registration harmless; the agent would otherwise stand in the list twice.
  if (agent->registered_) return;
  agent->registered_ = true;
  agent->agentSlot_ = static_cast<int>(agents_.size());
  agents_.push_back(agent);
  ++liveAgents_;
  // The agents of a scene being loaded wake before its mesh is built: the last
  // scene's mesh is no place for them (nor for their queries), and the new one
  // places them all once built.
  if (meshScene_ != world_.scenes().activeSceneHandle()) DropMesh();
  // After a drop the mesh is invalid, so the agent just waits in the list for Rebuild.
  if (mesh_.valid()) Place(agent, agent->transform()->position() - Vector3(0, agent->baseOffset, 0));
}

void NavigationSystem::Unregister(NavMeshAgent* agent) {
  if (!agent->registered_) return;
  // Done first, while the agent still has its crowd index.
  RemoveFromCrowd(agent);
  agent->registered_ = false;
  // The slot is emptied rather than erased, so a crowd emptying itself one
  // agent at a time stays linear; the list closes up now and then, in order.
  agents_[agent->agentSlot_] = nullptr;
  agent->agentSlot_ = -1;
  --liveAgents_;
  // Closes the list up when more than half of it is empty: with 10 slots, 5 live agents leave it
  // alone and 4 trigger it.
  if (liveAgents_ * 2 < static_cast<int>(agents_.size())) CompactAgents();
}

void NavigationSystem::CompactAgents() {
  // Without holes the counts are equal and the call costs nothing, so it can run every frame.
  // Otherwise the order is kept and the agents behind a hole learn their new slots.
  if (liveAgents_ == static_cast<int>(agents_.size())) return;
  agents_.erase(std::remove(agents_.begin(), agents_.end(), nullptr), agents_.end());
  for (size_t i = 0; i < agents_.size(); ++i) agents_[i]->agentSlot_ = static_cast<int>(i);
}

void NavigationSystem::RemoveFromCrowd(NavMeshAgent* agent) {
  // The test keeps placedAgents_ right when the agent was not placed. The rest of the state is
  // cleared either way, and the version bump makes the agent's cached path stale.
  if (agent->crowdIndex_ >= 0) {
    if (crowd_) crowd_->removeAgent(agent->crowdIndex_);
    --placedAgents_;
  }
  agent->crowdIndex_ = -1;
  agent->hasPath_ = false;
  agent->arrived_ = false;
  ++agent->pathVersion_;
}

// Passes an agent's settings to the crowd when one of them differs from what the crowd holds.
// Place forces the update, because the parameters it adds an agent with lack the update flags and
// the filter.
void NavigationSystem::SyncParams(NavMeshAgent* a, float maxSpeed, bool force) {
  if (!crowd_ || a->crowdIndex_ < 0) return;
  const dtCrowdAgent* ag = crowd_->getAgent(a->crowdIndex_);
  const dtCrowdAgentParams& cur = ag->params;
  int slot = FilterSlot(a->areaMask);
  float accel = std::max(0.0f, a->acceleration);
  if (!force && cur.maxSpeed == maxSpeed && cur.radius == a->radius && cur.height == a->height &&
      cur.maxAcceleration == accel && cur.queryFilterType == slot)
    return;
  dtCrowdAgentParams p{};
  p.radius = std::max(0.01f, a->radius);
  p.height = std::max(0.01f, a->height);
  p.maxAcceleration = accel;
  p.maxSpeed = std::max(0.0f, maxSpeed);
  // Both ranges grow with the agent: a radius of 0.5 gives 6 and 15 units.
  p.collisionQueryRange = p.radius * 12;
  p.pathOptimizationRange = p.radius * 30;
  p.separationWeight = 2;
  p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                  DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
  p.obstacleAvoidanceType = 0;
  p.queryFilterType = static_cast<unsigned char>(slot);
  crowd_->updateAgentParameters(a->crowdIndex_, &p);
  a->appliedMaxSpeed_ = p.maxSpeed;
}

// Puts the agent on the nearest surface point and drops its path, even when placing fails. The
// position is one on the surface, without baseOffset. False means that the agent is in no crowd
// afterwards.
bool NavigationSystem::Place(NavMeshAgent* a, const Vector3& position) {
  RemoveFromCrowd(a);
  if (!mesh_.valid() || !crowd_) return false;
  // The agent has no filter slot at this point, so its mask is applied through a filter of its
  // own.
  dtQueryFilter filter;
  filter.setIncludeFlags(static_cast<unsigned short>(a->areaMask & 0xffff));
  dtPolyRef ref = 0;
  float nearest[3];
  mesh_.query()->findNearestPoly(P(position), kPlaceExtents, &filter, &ref, nearest);
  if (!ref) {
    world_.log().Once("nav-off:" + std::to_string(a->GetInstanceID()), LogLevel::Warning,
                      "Navigation: the agent on '" + a->Path() + "' is not close enough to the navigation mesh");
    return false;
  }
  if (placedAgents_ >= capacity_) {
    // Full: a bigger crowd, with every agent placed again where it stands.
    CompactAgents();
    // Holds agent, surface position, whether it had a path, and its destination. The agent being
    // placed has already left the crowd, so it is not in here.
    std::vector<std::tuple<NavMeshAgent*, Vector3, bool, Vector3>> again;
    for (NavMeshAgent* o : agents_)
      if (o->crowdIndex_ >= 0)
        again.emplace_back(o, o->nextPosition() - Vector3(0, o->baseOffset, 0), o->hasPath_, o->destination_);
    // The indices belong to the crowd about to be freed. If they stayed, the nested Place calls
    // would remove strangers from the new crowd and lower the count wrongly.
    for (NavMeshAgent* o : agents_) o->crowdIndex_ = -1;
    placedAgents_ = 0;
    MakeCrowd(capacity_ * 2);
    if (!crowd_) return false;
    // The nested calls do not grow the crowd again, since the new one has twice the room. Paths
    // are searched anew, because the new crowd knows nothing of the old ones.
    for (auto& [o, pos, had, dest] : again)
      if (Place(o, pos) && had) SetDestination(o, dest);
  }
  dtCrowdAgentParams p{};
  p.radius = std::max(0.01f, a->radius);
  p.height = std::max(0.01f, a->height);
  p.maxSpeed = a->speed;
  p.maxAcceleration = a->acceleration;
  int idx = crowd_->addAgent(nearest, &p);
  if (idx < 0) {
    world_.log().Once("nav-full", LogLevel::Error, "Navigation: no room for another agent");
    return false;
  }
  a->crowdIndex_ = idx;
  ++placedAgents_;
  a->hasPath_ = false;
  a->arrived_ = false;
  ++a->pathVersion_;
  // Zero speed holds a stopped agent in place but leaves it in the crowd, so others still steer
  // round it.
  SyncParams(a, a->isStopped_ ? 0 : a->speed, true);
  if (a->updatePosition) {
    a->transform()->SetPosition(V(nearest) + Vector3(0, a->baseOffset, 0));
    // Remembers our own write, so that Advance does not take it for a move by game code.
    a->writtenStamp_ = a->transform()->changeStamp();
  }
  return true;
}

// Finds the path at once instead of queueing a request with the crowd. It first tries to slide the
// end of the current path, and otherwise searches afresh and writes the result into the crowd's
// agent.
bool NavigationSystem::SetDestination(NavMeshAgent* a, const Vector3& target) {
  if (!crowd_ || a->crowdIndex_ < 0) return false;
  dtCrowdAgent* ag = crowd_->getEditableAgent(a->crowdIndex_);
  // A crowd agent on an off-mesh connection, or without a valid position, takes no new target.
  if (ag->state != DT_CROWDAGENT_STATE_WALKING) return false;
  // The search uses the filter the crowd follows the path with, so the two agree on which areas
  // may be walked.
  const dtQueryFilter* filter = crowd_->getFilter(ag->params.queryFilterType);
  dtNavMeshQuery* q = mesh_.query();
  const float ext[3] = {2.0f, 4.0f, 2.0f};
  dtPolyRef endRef = 0;
  float end[3];
  q->findNearestPoly(P(target), ext, filter, &endRef, end);
  if (!endRef) return false;

  a->destination_ = V(end);
  a->arrived_ = false;
  ++a->pathVersion_;
  // The corners are found again for the new end at once: stale ones would
  // stop the agent short, and none at all would hide the end from the arrival
  // test on a floor of many polygons (a chaser sets its destination every frame).
  auto refreshCorners = [&] {
    ag->ncorners = ag->corridor.findCorners(ag->cornerVerts, ag->cornerFlags, ag->cornerPolys,
                                            DT_CROWDAGENT_MAX_CORNERS, q, filter);
  };
  // A target that moved a little (a chased player) slides the end of the
  // current path along the surface instead of searching again.
  if (a->hasPath_ && ag->targetState == DT_CROWDAGENT_TARGET_VALID && !ag->partial && ag->corridor.getPathCount() > 0) {
    // The slide can be held up by a wall and end short of the target, so the point it reached is
    // compared with the one wanted.
    ag->corridor.moveTargetPosition(end, q, filter);
    const float* got = ag->corridor.getTarget();
    // The first limit is a squared distance: 1e-4 means within 0.01 units seen from above. Height
    // gets more room, up to 0.5. Anything further falls through to the full search.
    if (dtVdist2DSqr(got, end) < 1e-4f && std::fabs(got[1] - end[1]) < 0.5f) {
      ag->targetRef = ag->corridor.getLastPoly();
      dtVcopy(ag->targetPos, got);
      refreshCorners();
      float left = 0;
      if (WithinStoppingDistance(a, left)) Arrive(a);
      return true;
    }
  }

  dtPolyRef polys[NavMesh::kMaxPathPolys];
  int npolys = 0;
  dtStatus st =
      q->findPath(ag->corridor.getFirstPoly(), endRef, ag->npos, end, filter, polys, &npolys, NavMesh::kMaxPathPolys);
  if (dtStatusFailed(st) || npolys == 0) {
    ag->ncorners = 0;
    return false;
  }
  float goal[3];
  dtVcopy(goal, end);
  // When the end cannot be reached, or the route is longer than the buffer, the corridor ends at
  // the nearest point of the last polygon.
  bool partial = polys[npolys - 1] != endRef;
  if (partial) q->closestPointOnPoly(polys[npolys - 1], end, goal, nullptr);
  // Hand the path to the crowd as if its own planner had found it.
  ag->corridor.setCorridor(goal, polys, npolys);
  // The stored wall segments are dropped so that the crowd collects them again.
  ag->boundary.reset();
  ag->partial = partial;
  ag->targetRef = endRef;
  dtVcopy(ag->targetPos, end);
  // A valid target with no pending request and no replan flag makes the crowd follow the corridor
  // as it is.
  ag->targetState = DT_CROWDAGENT_TARGET_VALID;
  ag->targetPathqRef = DT_PATHQ_INVALID;
  ag->targetReplan = false;
  ag->targetReplanTime = 0;
  refreshCorners();
  a->hasPath_ = true;
  // A new end already within reach (a chased target that barely moved) is
  // reached at once.
  float left = 0;
  if (WithinStoppingDistance(a, left)) Arrive(a);
  return true;
}

void NavigationSystem::ResetPath(NavMeshAgent* a) {
  // Stops the crowd from following the old corridor; the flags below tell the agent's getters.
  if (crowd_ && a->crowdIndex_ >= 0) crowd_->resetMoveTarget(a->crowdIndex_);
  a->hasPath_ = false;
  a->arrived_ = false;
  ++a->pathVersion_;
}

const dtCrowdAgent* NavigationSystem::CrowdAgent(const NavMeshAgent* a) const {
  if (!crowd_ || a->crowdIndex_ < 0) return nullptr;
  return crowd_->getAgent(a->crowdIndex_);
}

// Pulls the corridor tight from the agent's present position to its target, so the result shortens
// as the agent walks.
NavMeshPath NavigationSystem::AgentPath(const NavMeshAgent* a) const {
  NavMeshPath out;
  const dtCrowdAgent* ag = CrowdAgent(a);
  if (!ag || !a->hasPath_ || ag->corridor.getPathCount() == 0) return out;
  float straight[NavMesh::kMaxPathPolys * 3];
  int n = 0;
  mesh_.query()->findStraightPath(ag->npos, ag->corridor.getTarget(), ag->corridor.getPath(),
                                  ag->corridor.getPathCount(), straight, nullptr, nullptr, &n, NavMesh::kMaxPathPolys);
  for (int i = 0; i < n; ++i) out.corners.push_back(V(&straight[i * 3]));
  // Gives a path at least one corner, so that its end can be asked for.
  if (out.corners.empty()) out.corners.push_back(V(ag->npos));
  out.status = ag->partial ? NavMeshPathStatus::PathPartial : NavMeshPathStatus::PathComplete;
  return out;
}

// Adds up the way through the corners the crowd has looked up. From (0,0,0) by (3,0,0) to (3,0,4)
// that is 3 + 4 = 7. The crowd keeps just the next few corners, so on a long path the sum stops
// short of the end, and endVisible tells whether it is the whole distance.
float NavigationSystem::DistanceToEnd(const NavMeshAgent* a, bool& endVisible) const {
  const dtCrowdAgent* ag = CrowdAgent(a);
  endVisible = false;
  if (!ag) return 0;
  if (ag->ncorners == 0) {
    // No corners yet (a path set since the last update) or none left (at the
    // end): only a path within one polygon is a straight line to its end.
    endVisible = ag->corridor.getPathCount() <= 1;
    return dtVdist(ag->npos, ag->corridor.getTarget());
  }
  float d = dtVdist(ag->npos, &ag->cornerVerts[0]);
  for (int i = 1; i < ag->ncorners; ++i) d += dtVdist(&ag->cornerVerts[(i - 1) * 3], &ag->cornerVerts[i * 3]);
  endVisible = (ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END) != 0;
  return d;
}

void NavigationSystem::Arrive(NavMeshAgent* a) {
  // An agent brakes towards its stopping distance and would never quite get
  // there: within a hair of it, it has arrived and is done with its path. So
  // remainingDistance is 0 (within any stopping distance), and the path ends
  // where the agent stands, for game code that waits for either.
  a->arrived_ = true;
  // destination_ is left alone, and arrived_ lets destination() go on returning it.
  a->hasPath_ = false;
  ++a->pathVersion_;
}

bool NavigationSystem::WithinStoppingDistance(const NavMeshAgent* a, float& left) const {
  bool endVisible = false;
  const float toEnd = DistanceToEnd(a, endVisible);
  // Far ends are not braked for: the brake only runs once the end is in sight.
  left = endVisible ? toEnd - a->stoppingDistance : 0;
  return endVisible && left <= kArriveEpsilon;
}

// One frame of movement in three steps: prepare each agent, update the whole crowd, write the
// transforms. The second loop must wait for the update, because agents steer by one another's
// positions.
void NavigationSystem::Advance(float dt) {
  if (!crowd_ || liveAgents_ == 0) return;
  CompactAgents();
  for (NavMeshAgent* a : agents_) {
    if (a->crowdIndex_ < 0) continue;
    Transform* t = a->transform();
    // Game code moved the transform itself: the agent follows.
    if (a->updatePosition && t->changeStamp() != a->writtenStamp_) {
      const dtCrowdAgent* ag = crowd_->getAgent(a->crowdIndex_);
      Vector3 want = t->position() - Vector3(0, a->baseOffset, 0);
      // A changed stamp can also come from something other than a move. If the position is still
      // within 0.001, only the stamp is taken over and the path survives.
      if (Vector3::Distance(want, V(ag->npos)) > 1e-3f) {
        bool had = a->hasPath_;
        Vector3 dest = a->destination_;
        // Placing drops the path, so the destination is read beforehand and set again from the new
        // position.
        if (Place(a, want) && had) SetDestination(a, dest);
      } else {
        a->writtenStamp_ = t->changeStamp();
      }
      // Placing fails when the object was moved away from the mesh.
      if (a->crowdIndex_ < 0) continue;
    }
    float maxSpeed = a->speed;
    if (a->isStopped_ || a->arrived_ || !a->hasPath_) {
      maxSpeed = 0;
    } else {
      float left = 0;
      if (WithinStoppingDistance(a, left)) {
        Arrive(a);
        maxSpeed = 0;
      } else if (left > 0 && a->autoBraking && a->acceleration > 0) {
        // The highest speed that can still be braked to zero in the distance left, from v² = 2as.
        // At acceleration 8 and 0.25 units to go this is 2; at the default speed 3.5 the limit
        // takes hold about 0.77 units before the end.
        maxSpeed = std::min(maxSpeed, std::sqrt(2 * a->acceleration * left));
      }
    }
    SyncParams(a, maxSpeed, false);
  }
  crowd_->update(dt, nullptr);
  for (NavMeshAgent* a : agents_) {
    if (a->crowdIndex_ < 0) continue;
    // The agent may have moved, so a path worked out earlier no longer starts at its feet.
    ++a->pathVersion_;
    WriteTransform(a, dt);
  }
}

void NavigationSystem::WriteTransform(NavMeshAgent* a, float dt) {
  const dtCrowdAgent* ag = crowd_->getAgent(a->crowdIndex_);
  Transform* t = a->transform();
  if (a->updatePosition) {
    Vector3 p = V(ag->npos) + Vector3(0, a->baseOffset, 0);
    // Skips the write when nothing changed, so an agent at rest does not mark its transform as
    // moved.
    if (p != t->position()) t->SetPosition(p);
  }
  if (a->updateRotation) {
    Vector3 flat(ag->vel[0], 0, ag->vel[2]);
    // A squared speed: below 0.1 units per second the direction is too unsteady to turn towards,
    // and the agent keeps its heading.
    if (flat.SqrMagnitude() > 0.01f) {
      Quaternion want = Quaternion::LookRotation(flat.Normalized());
      Quaternion now = t->rotation();
      // The turn is limited per frame: 120 degrees per second over 0.02 seconds allows 2.4
      // degrees.
      Quaternion next = Quaternion::RotateTowards(now, want, a->angularSpeed * dt);
      if (Quaternion::Angle(now, next) > 1e-4f) t->SetRotation(next);
    }
  }
  // Read after both writes, so that neither looks like a move by game code in the next frame.
  a->writtenStamp_ = t->changeStamp();
}

void NavigationSystem::ObjectDestroyed(GameObject* go) {
  // Agents that have already unregistered are skipped by Unregister itself.
  for (NavMeshAgent* a : go->GetComponents<NavMeshAgent>()) Unregister(a);
}

nlohmann::json NavigationSystem::Dump() const {
  nlohmann::json j;
  // Stays 0 when no mesh is built.
  int polys = 0;
  if (mesh_.valid()) {
    const dtMeshTile* tile = static_cast<const dtNavMesh*>(mesh_.detourMesh())->getTile(0);
    if (tile && tile->header) polys = tile->header->polyCount;
  }
  j["navigation"] = {{"built", mesh_.valid()},
                     {"polygons", polys},
                     {"agents", liveAgents_},
                     {"builds", buildCount_},
                     {"cacheHits", cacheHits_}};
  return j;
}
