// Agents chasing moving targets through generated mazes, once through the
// engine (NavMeshAgent.SetDestination every frame, a world step) and once on a
// raw DetourCrowd over the same mesh data that slides the end of each agent's
// path the way the engine does, so both do the same work; then path queries
// through NavMesh::CalculatePath against raw Detour.
//
// The level grows with the crowd: every hundred agents get a block of their
// own, a 10 x 10 room maze with one target walking a ring through it, and the
// blocks lie side by side with a gap between them. Ten times the agents is
// then exactly ten times the work at the same density, so each side's growth
// for 10x the agents should be near 10x; more than that is a cost that grows
// faster than the crowd. Adding and removing the agents is timed as well.
//
// Usage: bench_nav [agents ...]   (default 100 1000 10000; rounded up to whole blocks)

#include <recastnavigation/DetourAlloc.h>
#include <recastnavigation/DetourCommon.h>
#include <recastnavigation/DetourCrowd.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshQuery.h>
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <vector>

#include "platform/core/transform.h"
#include "platform/nav/nav_classes.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/nav/navigation_system.h"
#include "platform/testing/test_world.h"

namespace {

constexpr int kCells = 10;  // rooms along a block's side
constexpr float kCell = 4;
constexpr float kBlock = kCells * kCell;
constexpr float kPitch = kBlock + 2;  // a gap no agent crosses between blocks
constexpr int kPerBlock = kCells * kCells;
constexpr float kDt = 1.0f / 60.0f;
constexpr int kWarmFrames = 30;    // every agent has a path and is under way
constexpr int kTimedFrames = 120;  // the same frames are timed at every size
constexpr int kQueries = 4000;

double Seconds(std::chrono::steady_clock::time_point a) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count();
}

struct Layout {
  int blocks = 1, columns = 1;
  explicit Layout(int agents) {
    blocks = (agents + kPerBlock - 1) / kPerBlock;
    columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(blocks))));
  }
  int agents() const { return blocks * kPerBlock; }
  Vector3 Origin(int block) const { return Vector3((block % columns) * kPitch, 0, (block / columns) * kPitch); }
};

// A perfect maze (depth-first carving) of kCells x kCells rooms with walls,
// the same one in every block.
void AddMaze(NavSource& s, const Vector3& o) {
  s.AddBox(o + Vector3(kBlock / 2, -0.5f, kBlock / 2), Vector3(kBlock, 1, kBlock));
  std::vector<int> east(kPerBlock, 1), north(kPerBlock, 1), seen(kPerBlock, 0);
  std::mt19937 rng(7);
  std::vector<int> stack = {0};
  seen[0] = 1;
  while (!stack.empty()) {
    int c = stack.back(), x = c % kCells, z = c / kCells;
    std::vector<int> next;
    if (x + 1 < kCells && !seen[c + 1]) next.push_back(c + 1);
    if (x > 0 && !seen[c - 1]) next.push_back(c - 1);
    if (z + 1 < kCells && !seen[c + kCells]) next.push_back(c + kCells);
    if (z > 0 && !seen[c - kCells]) next.push_back(c - kCells);
    if (next.empty()) {
      stack.pop_back();
      continue;
    }
    int n = next[rng() % next.size()];
    if (n == c + 1)
      east[c] = 0;
    else if (n == c - 1)
      east[n] = 0;
    else if (n == c + kCells)
      north[c] = 0;
    else
      north[n] = 0;
    seen[n] = 1;
    stack.push_back(n);
  }
  for (int z = 0; z < kCells; ++z)
    for (int x = 0; x < kCells; ++x) {
      int c = z * kCells + x;
      if (east[c] && x + 1 < kCells)
        s.AddBox(o + Vector3((x + 1) * kCell, 1, (z + 0.5f) * kCell), Vector3(0.4f, 2, kCell));
      if (north[c] && z + 1 < kCells)
        s.AddBox(o + Vector3((x + 0.5f) * kCell, 1, (z + 1) * kCell), Vector3(kCell, 2, 0.4f));
    }
}

NavSource Level(const Layout& l) {
  NavSource s;
  for (int b = 0; b < l.blocks; ++b) AddMaze(s, l.Origin(b));
  return s;
}

// Each block's target walks a ring round the block's middle.
Vector3 TargetAt(const Layout& l, int block, int frame) {
  float t = frame * kDt * 0.2f;
  float c = kBlock / 2;
  return l.Origin(block) + Vector3(c + std::cos(t) * (c - 2), 0, c + std::sin(t) * (c - 2));
}

Vector3 StartOf(const Layout& l, int i) {
  int b = i / kPerBlock, k = i % kPerBlock;
  return l.Origin(b) + Vector3((k % kCells + 0.5f) * kCell, 0, (k / kCells + 0.5f) * kCell);
}

struct Figures {
  double add = 0, frame = 0, remove = 0, path = 0;
};

struct Engine {
  Layout layout;
  std::unique_ptr<TestWorld> tw;
  std::vector<NavMeshAgent*> agents;
  int frame = 0;
  double build = 0;
  explicit Engine(const Layout& l) : layout(l) {
    RegisterNavClasses(Registry::Default());
    tw = std::make_unique<TestWorld>();
    auto* nav = tw->world().Get<NavigationSystem>();
    nav->useCache = false;
    nav->AddGeometry(Level(l));
    auto t0 = std::chrono::steady_clock::now();
    if (!nav->Rebuild()) {
      std::fprintf(stderr, "the level for %d agents has no navigation mesh\n", l.agents());
      std::exit(1);
    }
    build = Seconds(t0);
  }
  double Add() {
    std::vector<GameObject*> objects;
    for (int i = 0; i < layout.agents(); ++i) {
      GameObject* go = tw->Create("Agent");
      go->transform()->SetPosition(StartOf(layout, i));
      objects.push_back(go);
    }
    auto t0 = std::chrono::steady_clock::now();
    for (GameObject* go : objects) agents.push_back(go->AddComponent<NavMeshAgent>());
    return Seconds(t0);
  }
  void Frame() {
    std::vector<Vector3> targets;
    for (int b = 0; b < layout.blocks; ++b) targets.push_back(TargetAt(layout, b, frame));
    ++frame;
    for (size_t i = 0; i < agents.size(); ++i) agents[i]->SetDestination(targets[i / kPerBlock]);
    tw->Step();
  }
  double Remove() {
    auto t0 = std::chrono::steady_clock::now();
    for (NavMeshAgent* a : agents) a->SetEnabled(false);
    return Seconds(t0);
  }
};

struct Raw {
  Layout layout;
  dtNavMesh* mesh = nullptr;
  dtNavMeshQuery* query = nullptr;
  dtCrowd* crowd = nullptr;
  int frame = 0;
  // The same tile bytes the engine built.
  Raw(const Layout& l, const NavMesh& built) : layout(l) {
    const dtMeshTile* tile = static_cast<const dtNavMesh*>(built.detourMesh())->getTile(0);
    auto* data = static_cast<unsigned char*>(dtAlloc(tile->dataSize, DT_ALLOC_PERM));
    std::memcpy(data, tile->data, tile->dataSize);
    mesh = dtAllocNavMesh();
    mesh->init(data, tile->dataSize, DT_TILE_FREE_DATA);
    query = dtAllocNavMeshQuery();
    query->init(mesh, 4096);
    crowd = dtAllocCrowd();
    crowd->init(l.agents(), 2.0f, mesh);
    dtObstacleAvoidanceParams op = *crowd->getObstacleAvoidanceParams(0);
    op.velBias = 0.5f;
    op.adaptiveDivs = 7;
    op.adaptiveRings = 2;
    op.adaptiveDepth = 3;
    crowd->setObstacleAvoidanceParams(0, &op);
  }
  ~Raw() {
    dtFreeCrowd(crowd);
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(mesh);
  }
  double Add() {
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < layout.agents(); ++i) {
      dtCrowdAgentParams p{};
      p.radius = 0.5f;
      p.height = 2;
      p.maxAcceleration = 8;
      p.maxSpeed = 3.5f;
      p.collisionQueryRange = p.radius * 12;
      p.pathOptimizationRange = p.radius * 30;
      p.separationWeight = 2;
      p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                      DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
      Vector3 s = StartOf(layout, i);
      crowd->addAgent(&s.x, &p);
    }
    return Seconds(t0);
  }
  void Frame() {
    const float ext[3] = {2, 4, 2};
    for (int b = 0; b < layout.blocks; ++b) {
      Vector3 target = TargetAt(layout, b, frame);
      dtPolyRef ref;
      float nearest[3];
      query->findNearestPoly(&target.x, ext, crowd->getFilter(0), &ref, nearest);
      if (!ref) continue;
      for (int i = b * kPerBlock; i < (b + 1) * kPerBlock; ++i) Steer(i, ref, nearest);
    }
    ++frame;
    crowd->update(kDt, nullptr);
  }
  // As the engine does: a target that moved a little slides the end of the
  // current path along the surface; only when that fails is a new path
  // searched, and handed to the crowd at once.
  void Steer(int i, dtPolyRef ref, const float* nearest) {
    dtCrowdAgent* ag = crowd->getEditableAgent(i);
    if (ag->targetState == DT_CROWDAGENT_TARGET_VALID && !ag->partial && ag->corridor.getPathCount() > 0) {
      ag->corridor.moveTargetPosition(nearest, query, crowd->getFilter(0));
      const float* got = ag->corridor.getTarget();
      if (dtVdist2DSqr(got, nearest) < 1e-4f && std::fabs(got[1] - nearest[1]) < 0.5f) {
        ag->targetRef = ag->corridor.getLastPoly();
        dtVcopy(ag->targetPos, got);
        return;
      }
    }
    dtPolyRef polys[512];
    int npolys = 0;
    dtStatus st =
        query->findPath(ag->corridor.getFirstPoly(), ref, ag->npos, nearest, crowd->getFilter(0), polys, &npolys, 512);
    if (dtStatusFailed(st) || npolys == 0) return;
    float goal[3];
    dtVcopy(goal, nearest);
    bool partial = polys[npolys - 1] != ref;
    if (partial) query->closestPointOnPoly(polys[npolys - 1], nearest, goal, nullptr);
    ag->corridor.setCorridor(goal, polys, npolys);
    ag->boundary.reset();
    ag->partial = partial;
    ag->targetRef = ref;
    dtVcopy(ag->targetPos, nearest);
    ag->targetState = DT_CROWDAGENT_TARGET_VALID;
    ag->targetPathqRef = DT_PATHQ_INVALID;
    ag->targetReplan = false;
    ag->targetReplanTime = 0;
  }
  int Waiting() const {
    int n = 0;
    for (int i = 0; i < layout.agents(); ++i) n += crowd->getAgent(i)->targetState != DT_CROWDAGENT_TARGET_VALID;
    return n;
  }
  double Remove() {
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < layout.agents(); ++i) crowd->removeAgent(i);
    return Seconds(t0);
  }
};

// Path queries between random points of random blocks: the same work per
// query at every size, so their cost should not grow with the level.
std::vector<std::pair<Vector3, Vector3>> Pairs(const Layout& l) {
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> d(1, kBlock - 1);
  std::uniform_int_distribution<int> block(0, l.blocks - 1);
  std::vector<std::pair<Vector3, Vector3>> out;
  for (int i = 0; i < 256; ++i) {
    Vector3 o = l.Origin(block(rng));
    out.push_back({o + Vector3(d(rng), 0, d(rng)), o + Vector3(d(rng), 0, d(rng))});
  }
  return out;
}

double EnginePaths(Engine& e) {
  auto pairs = Pairs(e.layout);
  NavMesh& mesh = NavMeshOf(e.tw->world());
  NavMeshPath path;
  size_t corners = 0;
  auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < kQueries; ++i) {
    auto& [a, b] = pairs[i % pairs.size()];
    mesh.CalculatePath(a, b, NavMesh::AllAreas, path);
    corners += path.corners.size();
  }
  double s = Seconds(t0);
  if (corners == 0) std::fprintf(stderr, "no engine path was found\n");
  return s / kQueries;
}

double RawPaths(Raw& r) {
  auto pairs = Pairs(r.layout);
  dtQueryFilter filter;
  const float ext[3] = {1, 2, 1};
  dtPolyRef polys[512];
  float straight[512 * 3];
  size_t corners = 0;
  auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < kQueries; ++i) {
    auto& [a, b] = pairs[i % pairs.size()];
    dtPolyRef ra, rb;
    float pa[3], pb[3];
    r.query->findNearestPoly(&a.x, ext, &filter, &ra, pa);
    r.query->findNearestPoly(&b.x, ext, &filter, &rb, pb);
    int n = 0, ns = 0;
    r.query->findPath(ra, rb, pa, pb, &filter, polys, &n, 512);
    if (n) r.query->findStraightPath(pa, pb, polys, n, straight, nullptr, nullptr, &ns, 512);
    corners += ns;
  }
  double s = Seconds(t0);
  if (corners == 0) std::fprintf(stderr, "no raw path was found\n");
  return s / kQueries;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("GAME_NAV_CACHE_DIR", (std::filesystem::temp_directory_path() / "nav-bench-cache").c_str(), 1);
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::max(1, std::atoi(argv[i])));
  if (sizes.empty()) sizes = {100, 1000, 10000};

  std::printf("agents chasing for %d frames after %d, engine against a raw crowd sliding the path end the same way\n",
              kTimedFrames, kWarmFrames);
  Figures lastE, lastR;
  int lastN = 0;
  for (int asked : sizes) {
    Layout layout(asked);
    const int n = layout.agents();
    Figures fe, fr;
    int waiting = 0, polygons = 0;
    double build = 0;
    {
      Engine e(layout);
      build = e.build;
      polygons = e.tw->world().Get<NavigationSystem>()->Dump()["navigation"]["polygons"];
      Raw r(layout, NavMeshOf(e.tw->world()));
      fe.add = e.Add();
      fr.add = r.Add();
      for (int i = 0; i < kWarmFrames; ++i) e.Frame(), r.Frame();
      // Frame by frame in turn, so a change in the machine's load hits both.
      for (int i = 0; i < kTimedFrames; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        e.Frame();
        fe.frame += Seconds(t0) / kTimedFrames;
        t0 = std::chrono::steady_clock::now();
        r.Frame();
        fr.frame += Seconds(t0) / kTimedFrames;
      }
      waiting = r.Waiting();
      fe.path = EnginePaths(e);
      fr.path = RawPaths(r);
      fe.remove = e.Remove();
      fr.remove = r.Remove();
    }
    std::printf("%6d agents, %3d blocks, %6d polygons, mesh built in %.2f s; raw agents without a path: %d\n", n,
                layout.blocks, polygons, build, waiting);
    std::printf("  frame  engine %9.3f ms  raw %9.3f ms  engine/raw %.2fx (aim <= 1.3x)", fe.frame * 1e3,
                fr.frame * 1e3, fe.frame / fr.frame);
    if (lastN)
      std::printf("  growth for %.0fx the agents: engine %.1fx raw %.1fx", double(n) / lastN, fe.frame / lastE.frame,
                  fr.frame / lastR.frame);
    // Detour's crowd looks for a free slot from the first on every add, so
    // adding grows faster than the crowd on both sides.
    std::printf("\n  add    engine %9.3f ms  raw %9.3f ms  engine/raw %.2fx", fe.add * 1e3, fr.add * 1e3,
                fe.add / fr.add);
    if (lastN) std::printf("  growth: engine %.1fx raw %.1fx", fe.add / lastE.add, fr.add / lastR.add);
    std::printf("\n  remove engine %9.3f ms  raw %9.3f ms  engine/raw %.2fx", fe.remove * 1e3, fr.remove * 1e3,
                fe.remove / fr.remove);
    if (lastN) std::printf("  growth: engine %.1fx raw %.1fx", fe.remove / lastE.remove, fr.remove / lastR.remove);
    std::printf("\n  path   engine %9.2f us  raw %9.2f us  engine/raw %.2fx", fe.path * 1e6, fr.path * 1e6,
                fe.path / fr.path);
    if (lastN)
      std::printf("  growth (same work a query, aim ~1x): engine %.1fx raw %.1fx", fe.path / lastE.path,
                  fr.path / lastR.path);
    std::printf("\n");
    lastE = fe;
    lastR = fr;
    lastN = n;
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("peak resident memory: %.1f MB\n", usage.ru_maxrss / 1024.0);
  return 0;
}
