// 100 agents chasing a moving target through a generated maze, once through
// the engine (NavMeshAgent.SetDestination every frame, a world step) and once
// on a raw DetourCrowd over the same mesh data that slides the end of each
// agent's path the way the engine does, so both do the same work; then path queries per second
// through NavMesh::CalculatePath against raw Detour. Prints the ratios.

#include <benchmark/benchmark.h>
#include <recastnavigation/DetourAlloc.h>
#include <recastnavigation/DetourCommon.h>
#include <recastnavigation/DetourCrowd.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshQuery.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>

#include "platform/core/transform.h"
#include "platform/nav/nav_classes.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/nav/navigation_system.h"
#include "platform/testing/test_world.h"

namespace {

constexpr int kCells = 10;
constexpr float kCell = 4;
constexpr int kAgents = 100;
constexpr float kDt = 1.0f / 60.0f;

// A perfect maze (depth-first carving) of kCells x kCells rooms with walls.
NavSource Maze() {
  NavSource s;
  float extent = kCells * kCell;
  s.AddBox(Vector3(extent / 2, -0.5f, extent / 2), Vector3(extent, 1, extent));
  std::vector<int> east(kCells * kCells, 1), north(kCells * kCells, 1), seen(kCells * kCells, 0);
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
      if (east[c] && x + 1 < kCells) s.AddBox(Vector3((x + 1) * kCell, 1, (z + 0.5f) * kCell), Vector3(0.4f, 2, kCell));
      if (north[c] && z + 1 < kCells)
        s.AddBox(Vector3((x + 0.5f) * kCell, 1, (z + 1) * kCell), Vector3(kCell, 2, 0.4f));
    }
  return s;
}

Vector3 TargetAt(int frame) {
  // Walks the outer corridor-ish ring of the maze.
  float t = frame * kDt * 0.2f;
  float c = kCells * kCell / 2;
  return Vector3(c + std::cos(t) * (c - 2), 0, c + std::sin(t) * (c - 2));
}

Vector3 StartOf(int i) { return Vector3((i % 10 + 0.5f) * kCell, 0, (i / 10 + 0.5f) * kCell); }

struct EngineSetup {
  std::unique_ptr<TestWorld> tw;
  std::vector<NavMeshAgent*> agents;
  int frame = 0;
  EngineSetup() {
    RegisterNavClasses(Registry::Default());
    tw = std::make_unique<TestWorld>();
    auto* nav = tw->world().Get<NavigationSystem>();
    nav->useCache = false;
    nav->AddGeometry(Maze());
    nav->Rebuild();
    for (int i = 0; i < kAgents; ++i) {
      GameObject* go = tw->Create("Agent");
      go->transform()->SetPosition(StartOf(i));
      agents.push_back(go->AddComponent<NavMeshAgent>());
    }
  }
  void Frame() {
    Vector3 target = TargetAt(frame++);
    for (NavMeshAgent* a : agents) a->SetDestination(target);
    tw->Step();
  }
};

struct RawSetup {
  dtNavMesh* mesh = nullptr;
  dtNavMeshQuery* query = nullptr;
  dtCrowd* crowd = nullptr;
  int frame = 0;
  RawSetup() {
    NavSource src = Maze();
    unsigned char* data;
    int size;
    std::string error;
    BuildNavMeshData(src, NavBuildSettings{}, data, size, error);
    mesh = dtAllocNavMesh();
    mesh->init(data, size, DT_TILE_FREE_DATA);
    query = dtAllocNavMeshQuery();
    query->init(mesh, 4096);
    crowd = dtAllocCrowd();
    crowd->init(kAgents, 2.0f, mesh);
    dtObstacleAvoidanceParams op = *crowd->getObstacleAvoidanceParams(0);
    op.velBias = 0.5f;
    op.adaptiveDivs = 7;
    op.adaptiveRings = 2;
    op.adaptiveDepth = 3;
    crowd->setObstacleAvoidanceParams(0, &op);
    for (int i = 0; i < kAgents; ++i) {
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
      Vector3 s = StartOf(i);
      crowd->addAgent(&s.x, &p);
    }
  }
  ~RawSetup() {
    dtFreeCrowd(crowd);
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(mesh);
  }
  void Frame() {
    Vector3 target = TargetAt(frame++);
    const float ext[3] = {2, 4, 2};
    dtPolyRef ref;
    float nearest[3];
    query->findNearestPoly(&target.x, ext, crowd->getFilter(0), &ref, nearest);
    if (!ref) return crowd->update(kDt, nullptr);
    // As the engine does: a target that moved a little slides the end of the
    // current path along the surface; only when that fails is a new path
    // searched.
    for (int i = 0; i < kAgents; ++i) {
      dtCrowdAgent* ag = crowd->getEditableAgent(i);
      if (ag->targetState == DT_CROWDAGENT_TARGET_VALID && !ag->partial && ag->corridor.getPathCount() > 0) {
        ag->corridor.moveTargetPosition(nearest, query, crowd->getFilter(0));
        const float* got = ag->corridor.getTarget();
        if (dtVdist2DSqr(got, nearest) < 1e-4f && std::fabs(got[1] - nearest[1]) < 0.5f) {
          ag->targetRef = ag->corridor.getLastPoly();
          dtVcopy(ag->targetPos, got);
          continue;
        }
      }
      // Otherwise a path at once, handed to the crowd as the engine does.
      dtPolyRef polys[512];
      int npolys = 0;
      dtStatus st = query->findPath(ag->corridor.getFirstPoly(), ref, ag->npos, nearest, crowd->getFilter(0), polys,
                                    &npolys, 512);
      if (dtStatusFailed(st) || npolys == 0) continue;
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
    crowd->update(kDt, nullptr);
  }
  int Waiting() const {
    int n = 0;
    for (int i = 0; i < kAgents; ++i) n += crowd->getAgent(i)->targetState != DT_CROWDAGENT_TARGET_VALID;
    return n;
  }
};

void BM_EngineCrowd(benchmark::State& state) {
  EngineSetup s;
  for (auto _ : state) s.Frame();
}
int gRawWaiting = -1;
void BM_RawCrowd(benchmark::State& state) {
  RawSetup s;
  for (auto _ : state) s.Frame();
  gRawWaiting = s.Waiting();
}

std::vector<std::pair<Vector3, Vector3>> Pairs() {
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> d(1, kCells * kCell - 1);
  std::vector<std::pair<Vector3, Vector3>> out;
  for (int i = 0; i < 256; ++i) out.push_back({Vector3(d(rng), 0, d(rng)), Vector3(d(rng), 0, d(rng))});
  return out;
}

void BM_EnginePath(benchmark::State& state) {
  EngineSetup s;
  auto pairs = Pairs();
  NavMesh& mesh = NavMeshOf(s.tw->world());
  NavMeshPath path;
  size_t i = 0;
  for (auto _ : state) {
    auto& [a, b] = pairs[i++ % pairs.size()];
    mesh.CalculatePath(a, b, NavMesh::AllAreas, path);
    benchmark::DoNotOptimize(path.corners.data());
  }
  state.SetItemsProcessed(state.iterations());
}
void BM_RawPath(benchmark::State& state) {
  RawSetup s;
  auto pairs = Pairs();
  dtQueryFilter filter;
  const float ext[3] = {1, 2, 1};
  dtPolyRef polys[512];
  float straight[512 * 3];
  size_t i = 0;
  for (auto _ : state) {
    auto& [a, b] = pairs[i++ % pairs.size()];
    dtPolyRef ra, rb;
    float pa[3], pb[3];
    s.query->findNearestPoly(&a.x, ext, &filter, &ra, pa);
    s.query->findNearestPoly(&b.x, ext, &filter, &rb, pb);
    int n = 0, ns = 0;
    s.query->findPath(ra, rb, pa, pb, &filter, polys, &n, 512);
    if (n) s.query->findStraightPath(pa, pb, polys, n, straight, nullptr, nullptr, &ns, 512);
    benchmark::DoNotOptimize(straight);
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_EngineCrowd)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawCrowd)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EnginePath)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawPath)->Unit(benchmark::kMicrosecond);

// Collects per-iteration times to print the ratios after the table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) times[r.benchmark_name()] = r.GetAdjustedRealTime();
  }
  std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
  setenv("GAME_NAV_CACHE_DIR", (std::filesystem::temp_directory_path() / "nav-bench-cache").c_str(), 1);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto ratio = [&](const char* a, const char* b) {
    auto ia = reporter.times.find(a), ib = reporter.times.find(b);
    return (ia == reporter.times.end() || ib == reporter.times.end() || ib->second == 0) ? 0.0
                                                                                         : ia->second / ib->second;
  };
  std::printf(
      "\n%d agents chasing, engine frame / raw crowd frame (both sliding the path end): %.2fx (aim <= 1.3x); "
      "raw agents still waiting for a path at the end: %d\n",
      kAgents, ratio("BM_EngineCrowd", "BM_RawCrowd"), gRawWaiting);
  double pathUs = reporter.times.count("BM_EnginePath") ? reporter.times["BM_EnginePath"] : 0;
  std::printf("path queries: engine %.0f/s, ratio to raw Detour %.2fx\n", pathUs > 0 ? 1e6 / pathUs : 0.0,
              ratio("BM_EnginePath", "BM_RawPath"));
  benchmark::Shutdown();
  return 0;
}
