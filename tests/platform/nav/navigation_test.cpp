#include <DetourAlloc.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/core/transform.h"
#include "platform/nav/nav_builder.h"
#include "platform/nav/nav_classes.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/nav/navigation_system.h"
#include "platform/physics/physics_classes.h"
#include "platform/testing/test_world.h"

namespace fs = std::filesystem;

namespace {

// A 20 x 20 floor with its top at y = 0, a wall across the middle that
// leaves gaps at both ends, and an unconnected island further out.
NavSource Level(bool withIsland = true) {
  // AddBox takes a centre and a full size, so the floor spans -10..10 and its top is at -0.5 + 0.5
  // = 0. The wall covers x from -6 to 6, which leaves 4 units at each end, and the island begins
  // at x = 37.
  NavSource s;
  s.AddBox(Vector3(0, -0.5f, 0), Vector3(20, 1, 20));
  s.AddBox(Vector3(0, 1, 0), Vector3(12, 2, 1));
  if (withIsland) s.AddBox(Vector3(40, -0.5f, 0), Vector3(6, 1, 6));
  return s;
}

// Each test starts with a new world and an empty cache folder. The folder name holds the process
// id and the test name, so test processes running side by side do not read each other's meshes.
class Navigation : public ::testing::Test {
 protected:
  Navigation() {
    RegisterNavClasses(Registry::Default());
    RegisterPhysicsClasses(Registry::Default());
    cacheDir = fs::temp_directory_path() / ("nav-test-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(cacheDir);
    // Set before the world exists, so its navigation system cannot start with another folder. The
    // final 1 overwrites the value left by an earlier test.
    setenv("GAME_NAV_CACHE_DIR", cacheDir.c_str(), 1);
    tw = std::make_unique<TestWorld>();
  }
  ~Navigation() override {
    // The world goes first, so nothing in it can still use the cache when the folder is deleted.
    tw.reset();
    fs::remove_all(cacheDir);
  }

  // Looked up in the current world on each call, because some tests replace tw and a kept
  // reference would dangle.
  NavigationSystem& nav() { return *tw->world().Get<NavigationSystem>(); }
  // A failed rebuild is recorded as a fatal failure but leaves only this helper; the calling test
  // runs on.
  void Build(const NavSource& s = Level()) {
    nav().AddGeometry(s);
    ASSERT_TRUE(nav().Rebuild());
  }
  // The position is set before the component is added, so the agent joins the mesh at that spot
  // and does not have to be moved there from the origin.
  NavMeshAgent* Agent(const Vector3& at, float stoppingDistance = 0) {
    GameObject* go = tw->Create("Agent");
    go->transform()->SetPosition(at);
    auto* a = go->AddComponent<NavMeshAgent>();
    a->stoppingDistance = stoppingDistance;
    return a;
  }

  fs::path cacheDir;
  std::unique_ptr<TestWorld> tw;
};

TEST_F(Navigation, AgentWalksRoundTheWallAndStopsWithinItsStoppingDistance) {
  Build();
  const Vector3 goal(0, 0, 5);
  for (float stopping : {0.0f, 1.5f}) {
    SCOPED_TRACE(stopping);
    NavMeshAgent* a = Agent(Vector3(0, 0, -5), stopping);
    ASSERT_TRUE(a->isOnNavMesh());
    ASSERT_TRUE(a->SetDestination(goal));
    bool crossedTheWall = false;
    for (int i = 0; i < 60 * 20; ++i) {
      tw->Step();
      Vector3 p = a->transform()->position();
      // This is the wall's footprint; a centre inside it means the agent walked through.
      if (std::fabs(p.z) < 0.5f && std::fabs(p.x) < 6) crossedTheWall = true;
    }
    Vector3 end = a->transform()->position();
    float flat = Vector3::Distance(Vector3(end.x, 0, end.z), Vector3(goal.x, 0, goal.z));
    EXPECT_FALSE(crossedTheWall);
    EXPECT_LE(flat, stopping + 0.1f);
    // For 1.5 the agent must end between 0.9 and 1.6 from the goal. For 0 this lower bound is
    // negative and has no effect.
    EXPECT_GE(flat, stopping - 0.6f);  // braked near the stopping distance, not at the goal
    EXPECT_LT(a->velocity().Magnitude(), 0.05f);
    EXPECT_NEAR(end.y, 0, 0.2f);
    // The first agent is removed so that the second pass does not find it standing at the goal.
    tw->world().Destroy(a->gameObject());
    tw->Step();
  }
}

TEST_F(Navigation, RemainingDistanceIsValidTheMomentADestinationIsSet) {
  Build();
  NavMeshAgent* a = Agent(Vector3(0, 0, -5));
  EXPECT_FALSE(a->hasPath());
  EXPECT_EQ(a->remainingDistance(), 0);

  ASSERT_TRUE(a->SetDestination(Vector3(0, 0, 5)));
  // No step has run since SetDestination, so the path must already be found within that call.
  EXPECT_FALSE(a->pathPending());
  EXPECT_TRUE(a->hasPath());
  NavMeshPath path = a->path();
  ASSERT_GE(path.corners.size(), 3u);  // round one end of the wall
  // Round the wall is longer than the straight 10 through it.
  EXPECT_GT(a->remainingDistance(), 12.0f);
  // The remaining distance follows the corners, not the straight line. Past the wall's end at x =
  // 6 the way is at least 7.5 + 1 + 7.5 = 16.
  EXPECT_NEAR(a->remainingDistance(), path.Length(), 1e-3f);
  EXPECT_NEAR(Vector3::Distance(a->pathEndPosition(), Vector3(0, 0, 5)), 0, 0.2f);

  float before = a->remainingDistance();
  tw->Step(30);
  EXPECT_LT(a->remainingDistance(), before - 1.0f);

  a->ResetPath();
  EXPECT_FALSE(a->hasPath());
  EXPECT_EQ(a->remainingDistance(), 0);
}

TEST_F(Navigation, ChasedTargetKeepsTheAgentOnItsHeels) {
  Build();
  NavMeshAgent* a = Agent(Vector3(-8, 0, -8));
  Vector3 target(8, 0, -8);
  // The target moves for 400 steps and then rests for 320, in which the agent can close the gap.
  // Setting a destination on each step must not keep it from moving.
  for (int i = 0; i < 60 * 12; ++i) {
    target.z = -8 + 16.0f * std::min(1.0f, i / 400.0f);  // walks round to the far side
    a->SetDestination(target);
    tw->Step();
  }
  EXPECT_LT(Vector3::Distance(a->transform()->position(), target), 0.5f);
}

TEST_F(Navigation, AnAgentThatArrivedSetsOffForItsNextDestination) {
  Build();
  NavMeshAgent* a = Agent(Vector3(-8, 0, -8), 1);
  a->autoBraking = false;
  const Vector3 stops[] = {Vector3(-2, 0, -8), Vector3(-2, 0, -3), Vector3(-8, 0, -3)};
  // Each leg starts where the last one ended and is 5 or 6 units long, so an agent that stayed in
  // its arrived state would miss the next stop by far more than the 1.1 allowed.
  for (const Vector3& stop : stops) {
    ASSERT_TRUE(a->SetDestination(stop));
    tw->Step(60 * 6);
    EXPECT_LE(Vector3::Distance(a->transform()->position(), stop), 1.1f);
  }
}

// The rules walkers are written against, "when remaining <= stopping, go on"
// and "when standing at the end of the path, go on". Each must fire, on a
// floor cut up by a wall, for stopping distances small and large.
TEST_F(Navigation, AWalkerThatGoesOnOnceItArrivesPatrolsForMinutes) {
  Build();
  const Vector3 posts[] = {Vector3(-8, 0, -5), Vector3(7, 0, 5)};
  const std::function<bool(NavMeshAgent*)> rules[] = {
      [](NavMeshAgent* a) { return a->remainingDistance() <= a->stoppingDistance; },
      [](NavMeshAgent* a) { return (a->transform()->position() - a->pathEndPosition()).SqrMagnitude() < 1e-10f; }};
  for (int rule = 0; rule < 2; ++rule)
    for (float stopping : {0.0f, 0.3f, 1.0f}) {
      SCOPED_TRACE(testing::Message() << "rule " << rule << ", stopping " << stopping);
      for (bool braking : {true, false}) {
        SCOPED_TRACE(braking);
        NavMeshAgent* a = Agent(posts[0], stopping);
        a->autoBraking = braking;
        int next = 1, legs = 0;
        ASSERT_TRUE(a->SetDestination(posts[next]));
        for (int i = 0; i < 60 * 120; ++i) {
          if (rules[rule](a)) {
            ++legs;
            next = 1 - next;
            a->SetDestination(posts[next]);
          }
          tw->Step();
        }
        // About 20 m a leg round the wall at 3.5 m/s: a dozen legs in two minutes.
        EXPECT_GE(legs, 8);
        tw->world().Destroy(a->gameObject());
        tw->Step();
      }
    }
}

// A chaser sets its destination every frame; with a pillar beside its way the
// floor is many polygons, and it must still stop at its stopping distance.
TEST_F(Navigation, AChaserStopsAtItsStoppingDistanceWithAPillarBesideItsWay) {
  NavSource s;
  s.AddBox(Vector3(0, -0.5f, 0), Vector3(30, 1, 30));
  s.AddBox(Vector3(3, 1, 2), Vector3(1, 2, 1));
  Build(s);
  const Vector3 player(0, 0, 10);
  for (bool braking : {true, false}) {
    SCOPED_TRACE(braking);
    NavMeshAgent* a = Agent(Vector3(0, 0, -10), 6);
    a->autoBraking = braking;
    for (int i = 0; i < 60 * 12; ++i) {
      a->SetDestination(player);
      tw->Step();
    }
    const float d = Vector3::Distance(a->transform()->position(), player);
    EXPECT_LE(d, 6.1f);
    EXPECT_GE(d, 5.0f);
    // Asked again, as a chaser does each frame, it stays within reach.
    a->SetDestination(player);
    EXPECT_LE(a->remainingDistance(), a->stoppingDistance);
    tw->world().Destroy(a->gameObject());
    tw->Step();
  }
}

TEST_F(Navigation, SamplePositionFindsTheSurfaceOnlyWithinReach) {
  Build();
  struct Case {
    Vector3 point;
    float maxDistance;
    bool found;
  };
  // The point at height 5 is out of reach for 1 but not for 6, and x = 15 lies 5 beyond the
  // floor's edge. A distance of 0 finds nothing even at floor height.
  const Case cases[] = {
      {{2, 0.5f, 3}, 1.0f, true},                             // just above the floor
      {{2, 5, 3}, 1.0f, false},                               // too high for the distance
      {{2, 5, 3}, 6.0f, true},    {{15, 0, 0}, 2.0f, false},  // beside the floor
      {{0, 0, 0}, 0.0f, false},                               // no distance at all
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y << "," << c.point.z);
    NavMeshHit hit;
    EXPECT_EQ(NavMeshOf(tw->world()).SamplePosition(c.point, hit, c.maxDistance, NavMesh::AllAreas), c.found);
    // The flag and the return value must agree, so callers can test either.
    EXPECT_EQ(hit.hit, c.found);
    if (c.found) {
      EXPECT_NEAR(hit.position.y, 0, 0.2f);
      EXPECT_LE(hit.distance, c.maxDistance);
    }
  }
}

TEST_F(Navigation, PathsAreCompletePartialOrInvalid) {
  Build();
  NavMesh& mesh = NavMeshOf(tw->world());
  NavMeshPath path;
  // The return value is true for a partial path as well, so callers have to read status to know
  // whether the goal is reached.
  EXPECT_TRUE(mesh.CalculatePath(Vector3(0, 0, -5), Vector3(0, 0, 5), NavMesh::AllAreas, path));
  EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);

  // The island is walkable but not joined to the floor.
  EXPECT_TRUE(mesh.CalculatePath(Vector3(0, 0, -5), Vector3(40, 0, 0), NavMesh::AllAreas, path));
  EXPECT_EQ(path.status, NavMeshPathStatus::PathPartial);
  EXPECT_LT(path.corners.back().x, 10.5f);

  // The start is too far above the floor to be matched to the mesh. path still holds the corners
  // of the previous query, and the failed one must clear them.
  EXPECT_FALSE(mesh.CalculatePath(Vector3(0, 30, 0), Vector3(0, 0, 5), NavMesh::AllAreas, path));
  EXPECT_EQ(path.status, NavMeshPathStatus::PathInvalid);
  EXPECT_TRUE(path.corners.empty());

  NavMeshHit hit;
  // Raycast returns true when something blocks the line. This one stops on the near side of the
  // wall; the next runs at x = -8, clear of the wall's end at -6.
  EXPECT_TRUE(mesh.Raycast(Vector3(0, 0, -5), Vector3(0, 0, 5), hit, NavMesh::AllAreas));
  EXPECT_LT(hit.position.z, 0);
  EXPECT_FALSE(mesh.Raycast(Vector3(-8, 0, -5), Vector3(-8, 0, 5), hit, NavMesh::AllAreas));

  // An agent sent to the island goes as far as it can.
  NavMeshAgent* a = Agent(Vector3(0, 0, -5));
  ASSERT_TRUE(a->SetDestination(Vector3(40, 0, 0)));
  EXPECT_EQ(a->pathStatus(), NavMeshPathStatus::PathPartial);
}

TEST_F(Navigation, SecondLoadReadsTheCachedMeshAndADamagedCacheIsRebuilt) {
  Build();
  EXPECT_EQ(nav().buildCount(), 1);
  EXPECT_EQ(nav().cacheHits(), 0);
  std::vector<fs::path> files;
  for (auto& e : fs::directory_iterator(cacheDir)) files.push_back(e.path());
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].filename().string().size(), 16u + 4u);  // hex hash + ".nav"

  // Only the world is replaced. Its counters start again at 0 while the cache file stays, so the
  // same geometry is loaded and not built.
  tw = std::make_unique<TestWorld>();
  Build();
  EXPECT_EQ(nav().buildCount(), 0);
  EXPECT_EQ(nav().cacheHits(), 1);
  NavMeshHit hit;
  EXPECT_TRUE(NavMeshOf(tw->world()).SamplePosition(Vector3(1, 0, 1), hit, 1, NavMesh::AllAreas));

  // Different geometry misses the cache.
  tw = std::make_unique<TestWorld>();
  Build(Level(false));
  EXPECT_EQ(nav().buildCount(), 1);

  // A truncated file is refused and the mesh built again.
  {
    // files was filled before the level without the island was built, so this is the file of the
    // full level.
    auto size = fs::file_size(files[0]);
    fs::resize_file(files[0], size / 2);
  }
  tw = std::make_unique<TestWorld>();
  Build();
  EXPECT_EQ(nav().buildCount(), 1);
  EXPECT_EQ(nav().cacheHits(), 0);
}

// The cache sits in the player's writable folder: data with a recomputed
// checksum is no proof the mesh is sound.
TEST_F(Navigation, TamperedCacheIsRefusedLoggedAndRebuilt) {
  Build();
  fs::path file = fs::directory_iterator(cacheDir)->path();
  std::string body;
  {
    std::ifstream in(file, std::ios::binary);
    body.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  constexpr size_t kHeader = 32;
  ASSERT_GT(body.size(), kHeader + sizeof(dtMeshHeader));
  // Only the tile bytes behind the cache header are kept, as WriteNavCache is given the tile
  // alone.
  std::vector<unsigned char> tile(body.begin() + kHeader, body.end());
  // Claims 1048576 polygons, far more than the tile has bytes for.
  reinterpret_cast<dtMeshHeader*>(tile.data())->polyCount = 1 << 20;
  // The file name is the key in hexadecimal. Writing under the same key keeps the file a match for
  // this geometry, so the refusal has to come from the check of the mesh data.
  const uint64_t key = std::stoull(file.stem().string(), nullptr, 16);
  std::string error;
  ASSERT_TRUE(WriteNavCache(file.string(), key, tile.data(), static_cast<int>(tile.size()), error)) << error;

  tw = std::make_unique<TestWorld>();
  Build();
  EXPECT_EQ(nav().buildCount(), 1);
  EXPECT_TRUE(tw->Logged("could not be used (the mesh data is damaged"));
  NavMeshHit hit;
  EXPECT_TRUE(NavMeshOf(tw->world()).SamplePosition(Vector3(1, 0, 1), hit, 1, NavMesh::AllAreas));

  // A file cut short is named in the log too before the rebuild.
  fs::resize_file(file, fs::file_size(file) / 2);
  tw = std::make_unique<TestWorld>();
  Build();
  EXPECT_TRUE(tw->Logged("is unusable (the cache file is truncated or damaged)"));
}

TEST(NavTiles, EachDamagedSectionIsFound) {
  unsigned char* data = nullptr;
  int size = 0;
  std::string error;
  ASSERT_TRUE(BuildNavMeshData(Level(), NavBuildSettings{}, data, size, error)) << error;
  ASSERT_TRUE(NavMesh::ValidateTileData(data, size, error)) << error;
  const std::vector<unsigned char> good(data, data + size);
  dtFree(data);

  struct Case {
    const char* name;
    std::function<void(std::vector<unsigned char>&, dtMeshHeader&, dtPoly*)> damage;
  } cases[] = {
      {"polygons past the data", [](auto&, dtMeshHeader& h, dtPoly*) { h.polyCount = 1 << 20; }},
      {"negative count", [](auto&, dtMeshHeader& h, dtPoly*) { h.detailTriCount = -4; }},
      {"cut short", [](auto& bytes, dtMeshHeader&, dtPoly*) { bytes.resize(bytes.size() - 8); }},
      {"vertex index",
       [](auto&, dtMeshHeader& h, dtPoly* p) { p[0].verts[1] = static_cast<unsigned short>(h.vertCount); }},
      {"neighbour index",
       [](auto&, dtMeshHeader& h, dtPoly* p) { p[0].neis[0] = static_cast<unsigned short>(h.polyCount + 1); }},
      {"corner count", [](auto&, dtMeshHeader&, dtPoly* p) { p[0].vertCount = DT_VERTS_PER_POLYGON + 1; }},
      {"bounds", [](auto&, dtMeshHeader& h, dtPoly*) { h.bmax[0] = h.bmin[0] - 1; }},
      {"not finite", [](auto&, dtMeshHeader& h, dtPoly*) { h.bvQuantFactor = std::numeric_limits<float>::infinity(); }},
      {"off-mesh base", [](auto&, dtMeshHeader& h, dtPoly*) { h.offMeshBase = h.polyCount + 1; }},
      {"tile place", [](auto&, dtMeshHeader& h, dtPoly*) { h.x = 7; }},
      {"area past the masks", [](auto&, dtMeshHeader&, dtPoly* p) { p[0].setArea(40); }},
      // A walk across the surface goes from polygon to polygon: one that a
      // neighbour does not name back, or one wound the other way, can send a ray
      // round in circles for ever.
      {"neighbour that does not name it back",
       [](auto&, dtMeshHeader& h, dtPoly* p) {
         for (int j = 0; j < p[0].vertCount; ++j)
           if (p[0].neis[j] != 0 && !(p[0].neis[j] & DT_EXT_LINK)) {
             p[0].neis[j] = static_cast<unsigned short>(p[0].neis[j] % h.offMeshBase + 1);
             return;
           }
         p[0].neis[0] = 1;  // no neighbour at all: name itself
       }},
      {"corners wound the other way",
       [](auto&, dtMeshHeader&, dtPoly* p) { std::reverse(p[0].verts, p[0].verts + p[0].vertCount); }},
  };
  for (const Case& c : cases) {
    std::vector<unsigned char> bytes = good;
    auto* header = reinterpret_cast<dtMeshHeader*>(bytes.data());
    auto* polys = reinterpret_cast<dtPoly*>(bytes.data() + ((sizeof(dtMeshHeader) + 3) & ~size_t{3}) +
                                            ((12 * static_cast<size_t>(header->vertCount) + 3) & ~size_t{3}));
    c.damage(bytes, *header, polys);
    EXPECT_FALSE(NavMesh::ValidateTileData(bytes.data(), static_cast<int>(bytes.size()), error)) << c.name;
  }
}

TEST(NavTiles, GeometryFarOutOrSpreadWideIsRefusedNotRasterised) {
  unsigned char* data = nullptr;
  int size = 0;
  std::string error;
  NavSource far;
  far.AddBox(Vector3(0, 0, 1e9f), Vector3(10, 1, 10));
  EXPECT_FALSE(BuildNavMeshData(far, NavBuildSettings{}, data, size, error));
  EXPECT_NE(error.find("from the origin"), std::string::npos) << error;
  // Both boxes are small, but the area that encloses them is 40000 units wide. The message is
  // checked to show that the span is the reason for the refusal.
  NavSource wide;
  wide.AddBox(Vector3(0, 0, 0), Vector3(10, 1, 10));
  wide.AddBox(Vector3(40000, 0, 40000), Vector3(10, 1, 10));
  EXPECT_FALSE(BuildNavMeshData(wide, NavBuildSettings{}, data, size, error));
  EXPECT_NE(error.find("spans more than"), std::string::npos) << error;
  // A refused build leaves data null, so there is nothing to free.
  EXPECT_EQ(data, nullptr);
}

TEST_F(Navigation, CallsOnAnAgentOffTheMeshOrDisabledAreSafeAndLoggedOnce) {
  Build();
  NavMeshAgent* off = Agent(Vector3(0, 20, 0));
  EXPECT_FALSE(off->isOnNavMesh());
  EXPECT_TRUE(tw->Logged("not close enough to the navigation mesh"));
  // Called twice on purpose: both calls fail, but the message may be logged only once.
  EXPECT_FALSE(off->SetDestination(Vector3(1, 0, 1)));
  EXPECT_FALSE(off->SetDestination(Vector3(1, 0, 1)));
  off->ResetPath();
  EXPECT_EQ(off->remainingDistance(), 0);
  EXPECT_EQ(tw->LogCount("\"SetDestination\" can only be called"), 1);

  NavMeshAgent* a = Agent(Vector3(0, 0, -5));
  a->SetEnabled(false);
  EXPECT_FALSE(a->SetDestination(Vector3(1, 0, 1)));
  EXPECT_FALSE(a->isOnNavMesh());
  tw->Step(5);
  a->SetEnabled(true);
  // Enabling puts the agent back on the mesh at once, with no step in between.
  EXPECT_TRUE(a->isOnNavMesh());
  EXPECT_TRUE(a->SetDestination(Vector3(1, 0, 1)));

  // Destroying an agent mid-walk leaves the others walking.
  NavMeshAgent* b = Agent(Vector3(3, 0, -5));
  b->SetDestination(Vector3(3, 0, -8));
  tw->world().Destroy(a->gameObject());
  tw->Step(150);
  EXPECT_LT(Vector3::Distance(b->transform()->position(), Vector3(3, 0, -8)), 0.3f);
}

// More agents than the first crowd holds, then most of them disabled or
// destroyed in an interleaved order and some enabled again: every agent still
// registered walks, none of the others does, and a rebuild places exactly them.
TEST_F(Navigation, ACrowdThatGrowsAndThinsOutMovesExactlyItsLiveAgents) {
  Build();
  std::vector<NavMeshAgent*> agents;
  // Ten rows of eleven agents, x from -9 to 6; the limit of 6.1 allows for rounding. The rows keep
  // clear of the wall, and the last column leaves room for two walks of 1 unit to the right.
  for (float z : {-9.0f, -7.5f, -6.0f, -4.5f, -3.0f, 3.0f, 4.5f, 6.0f, 7.5f, 9.0f})
    for (float x = -9; x <= 6.1f; x += 1.5f) agents.push_back(Agent(Vector3(x, 0, z)));
  ASSERT_EQ(agents.size(), 110u);
  for (NavMeshAgent* a : agents) ASSERT_TRUE(a->isOnNavMesh());
  EXPECT_FALSE(tw->Logged("no room for another agent"));
  // Detour's getAgentCount gives the number of slots, not of agents in use, so this limits how far
  // the crowd may grow.
  EXPECT_LT(nav().crowd()->getAgentCount(), 2 * 110) << "the crowd grew more than it needed";

  std::vector<NavMeshAgent*> live, disabled;
  // Of each three agents one is disabled, one destroyed and one left alone. Disabled agents with
  // an even index are enabled again later, which makes 36 + 19 = 55 live and 18 disabled.
  for (size_t i = 0; i < agents.size(); ++i) {
    if (i % 3 == 0) {
      agents[i]->SetEnabled(false);
      (i % 2 == 0 ? live : disabled).push_back(agents[i]);  // half come back below
    } else if (i % 3 == 1) {
      tw->world().Destroy(agents[i]->gameObject());
    } else {
      live.push_back(agents[i]);
    }
  }
  tw->Step();
  for (NavMeshAgent* a : live)
    if (!a->enabled()) a->SetEnabled(true);
  EXPECT_EQ(nav().Dump()["navigation"]["agents"], live.size());

  // Sends each live agent 1 unit to the right of where it stands and checks that the disabled ones
  // stay put. Goals are taken afresh on each call, so it can run again after the rebuild.
  auto walk = [&](const char* when) {
    SCOPED_TRACE(when);
    std::vector<Vector3> goals, still;
    for (NavMeshAgent* a : live) {
      goals.push_back(a->transform()->position() + Vector3(1, 0, 0));
      EXPECT_TRUE(a->SetDestination(goals.back()));
    }
    for (NavMeshAgent* a : disabled) still.push_back(a->transform()->position());
    tw->Step(120);
    for (size_t i = 0; i < live.size(); ++i)
      EXPECT_LT(Vector3::Distance(live[i]->transform()->position(), goals[i]), 0.5f) << i;
    for (size_t i = 0; i < disabled.size(); ++i) {
      EXPECT_FALSE(disabled[i]->isOnNavMesh());
      EXPECT_EQ(disabled[i]->transform()->position(), still[i]);
    }
  };
  walk("after thinning out");
  // No geometry is added here: the rebuild uses what Build supplied and must place the live agents
  // again without reviving the disabled ones.
  ASSERT_TRUE(nav().Rebuild());
  walk("after a rebuild");
  EXPECT_EQ(nav().Dump()["navigation"]["agents"], live.size());
  EXPECT_FALSE(tw->Logged("no room for another agent"));
}

TEST_F(Navigation, MovingTheTransformWarpsTheAgent) {
  Build();
  NavMeshAgent* a = Agent(Vector3(-5, 0, -5));
  a->transform()->SetPosition(Vector3(5, 0, -5));
  // A moved transform is picked up during a step, whereas Warp below takes effect within the call.
  tw->Step();
  EXPECT_NEAR(a->nextPosition().x, 5, 0.05f);
  EXPECT_TRUE(a->Warp(Vector3(-3, 0, 4)));
  EXPECT_NEAR(a->transform()->position().z, 4, 0.05f);
  EXPECT_FALSE(a->hasPath());
}

TEST_F(Navigation, StaticCollidersOfASceneBecomeTheMesh) {
  if (!Registry::Default().Find("BoxCollider")) GTEST_SKIP() << "colliders are not registered in this build";
  ASSERT_TRUE(tw->LoadSceneJson(R"({"objects": [
    {"id": 1, "name": "Floor", "static": true, "position": [0, -0.5, 0], "scale": [20, 1, 20],
     "components": [{"component": "BoxCollider"}]},
    {"id": 2, "name": "Wall", "static": true, "position": [0, 1, 0],
     "components": [{"component": "BoxCollider", "size": [12, 2, 1]}]},
    {"id": 3, "name": "Loose", "position": [5, 1, 5], "components": [{"component": "BoxCollider", "size": [3, 2, 3]}]},
    {"id": 4, "name": "Agent", "position": [0, 0, -5], "components": [{"component": "NavMeshAgent"}]}
  ]})"));
  // Build is not called in this test; the mesh comes from loading the scene.
  NavMeshPath path;
  ASSERT_TRUE(NavMeshOf(tw->world()).CalculatePath(Vector3(0, 0, -5), Vector3(0, 0, 5), NavMesh::AllAreas, path));
  EXPECT_GT(path.Length(), 12.0f);  // round the wall
  NavMeshHit hit;
  // The non-static box is no obstacle.
  EXPECT_TRUE(NavMeshOf(tw->world()).SamplePosition(Vector3(5, 0, 5), hit, 0.5f, NavMesh::AllAreas));
  EXPECT_TRUE(tw->world().Find("Agent")->GetComponent<NavMeshAgent>()->isOnNavMesh());
}

// The agents of a scene wake before its mesh is built: they wait for it, not
// for the last scene's mesh far away, and no warning says they are off it.
TEST_F(Navigation, AgentsOfTheNextSceneArePlacedOnItsOwnMesh) {
  if (!Registry::Default().Find("BoxCollider")) GTEST_SKIP() << "colliders are not registered in this build";
  auto scene = [](int x, bool agent) {
    std::string floor = R"({"id": 1, "name": "Floor", "static": true, "position": [)" + std::to_string(x) +
                        R"(, -0.5, 0], "scale": [10, 1, 10], "components": [{"component": "BoxCollider"}]})";
    std::string walker = R"(, {"id": 2, "name": "Walker", "position": [)" + std::to_string(x) +
                         R"(, 0, 0], "components": [{"component": "NavMeshAgent"}]})";
    return R"({"objects": [)" + floor + (agent ? walker : "") + "]}";
  };
  ASSERT_TRUE(tw->LoadSceneJson(scene(0, false), "First"));
  ASSERT_TRUE(nav().mesh().valid());
  ASSERT_TRUE(tw->LoadSceneJson(scene(100, true), "Second"));
  auto* walker = tw->world().Find("Walker")->GetComponent<NavMeshAgent>();
  EXPECT_TRUE(walker->isOnNavMesh());
  EXPECT_NEAR(walker->transform()->position().x, 100, 0.01f);
  // One made later in the scene (a spawner's) joins the mesh already built.
  NavMeshAgent* spawned = Agent(Vector3(102, 0, 2));
  EXPECT_TRUE(spawned->isOnNavMesh());
  EXPECT_TRUE(walker->isOnNavMesh());
  for (const auto& line : tw->world().log().lines())
    EXPECT_EQ(line.text.find("navigation mesh"), std::string::npos) << line.text;
}

TEST_F(Navigation, ProbeSceneAgentReachesTheGoalGivenByName) {
  if (!Registry::Default().Find("BoxCollider")) GTEST_SKIP() << "colliders are not registered in this build";
  // This world reads from the game's assets folder, where the scene file is found.
  tw = std::make_unique<TestWorld>(GAME_ASSETS_DIR);
  ASSERT_TRUE(tw->LoadSceneFile("scenes/extra/nav_probe.scene.json"));
  GameObject* agent = tw->world().Find("Agent");
  tw->Step(5);
  // The destination is passed as an object's name, so the operation has to turn it into a
  // position.
  tw->world().CallOperation(agent->GetComponent<NavMeshAgent>(), "SetDestination", std::string("Goal"));
  tw->StepSeconds(10);
  EXPECT_LT(Vector3::Distance(agent->transform()->position(), Vector3(0, 0, 6)), 0.6f);
}

}  // namespace

namespace {

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The cache folder may be shared with others: what they plant there is never written
// through, never read as a mesh, and a folder others may write is not used at all.
TEST_F(Navigation, PlantedLinksAndForeignFoldersAreNeverWrittenThrough) {
  Build();
  fs::path file = fs::directory_iterator(cacheDir)->path();
  const uint64_t key = std::stoull(file.stem().string(), nullptr, 16);
  fs::path victim = cacheDir.parent_path() / (cacheDir.filename().string() + "-victim");
  std::ofstream(victim) << "precious";
  // The entry itself replaced by a link: refused on reading, replaced (not followed) on writing.
  fs::remove(file);
  fs::create_symlink(victim, file);
  for (int i = 0; i < 4; ++i) fs::create_symlink(victim, file.string() + ".tmp" + std::to_string(i));
  tw = std::make_unique<TestWorld>();
  Build();
  EXPECT_EQ(nav().buildCount(), 1);
  EXPECT_EQ(nav().cacheHits(), 0);
  EXPECT_EQ(ReadAll(victim), "precious");
  EXPECT_FALSE(fs::is_symlink(file));
  // A folder anyone may write is refused.
  fs::permissions(cacheDir, fs::perms::all);
  std::string error;
  const std::string data(64, 'x');
  EXPECT_FALSE(WriteNavCache((cacheDir / "0000000000000001.nav").string(), key,
                             reinterpret_cast<const unsigned char*>(data.data()), 64, error));
  EXPECT_NE(error.find("others may write"), std::string::npos) << error;
  fs::remove(victim);
}

TEST(NavCachePrune, KeepsTheNewestWithinTheSizeAndDropsStaleTemporaries) {
  fs::path dir = fs::temp_directory_path() / ("nav-prune-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const auto now = fs::file_time_type::clock::now();
  std::vector<fs::path> files;
  for (int i = 0; i < 10; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "%016x.nav", i);
    files.push_back(dir / name);
    std::ofstream(files.back()) << std::string(1000, 'n');
    fs::last_write_time(files.back(), now - std::chrono::hours(10 - i));  // file 9 is the newest
  }
  fs::path staleTmp = dir / "0000000000000001.nav.tmpAbCdEf", freshTmp = dir / "0000000000000002.nav.tmpGhIjKl";
  std::ofstream(staleTmp) << "cut off";
  std::ofstream(freshTmp) << "being written";
  fs::last_write_time(staleTmp, now - std::chrono::hours(1));
  fs::path other = dir / "notes.txt";
  std::ofstream(other) << std::string(5000, 'o');

  PruneNavCache(dir.string(), 3500);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(fs::exists(files[i]), i >= 7) << i;
  EXPECT_FALSE(fs::exists(staleTmp));
  EXPECT_TRUE(fs::exists(freshTmp));
  EXPECT_TRUE(fs::exists(other)) << "only the cache's own files are pruned";
  fs::remove_all(dir);
}

}  // namespace
