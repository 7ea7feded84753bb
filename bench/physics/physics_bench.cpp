// The cost of the engine's physics layer against raw Bullet, in one run:
// N unit boxes (a square grid ten layers high, 1.5 apart across, 1.2 apart up,
// the lowest layer at y = 1) dropped onto a floor and stepped at 50 Hz through
// World::Step (pose sync and contact callbacks included) and through a bare
// btDiscreteDynamicsWorld: steps 1-300 while the pile settles, then steps
// 300-600 of the settled pile, each phase its own ratio; then 10,000 downward
// rays through Physics::Raycast and through rayTest on the settled piles.
// Each size is printed with how its cost grew against the size before.
//
// Usage: bench_physics [N ...]   (default 1000 10000)

#include <btBulletDynamicsCommon.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_classes.h"
#include "platform/physics/rigidbody.h"
#include "platform/testing/test_world.h"

namespace {

// Layers per pile; the box count of a scene is side * side * kLayers, so it is always a multiple
// of ten.
constexpr int kLayers = 10;
// Steps in each phase. At 0.02 s a step that is 6 simulated seconds to settle and 6 more of the
// settled pile.
constexpr int kSteps = 300;
constexpr float kStep = 0.02f;
constexpr int kRays = 10000;

// Rounds to the nearest whole square, so the real count can differ from the one asked for: 1000
// gives side 10 and exactly 1000 boxes, while 10000 gives sqrt(1000) = 31.6, so side 32 and 10240
// boxes. A size of 0 still gives side 1, ten boxes.
int SideFor(int boxes) { return std::max(1, static_cast<int>(std::lround(std::sqrt(boxes / double(kLayers))))); }

// Centres the grid on the origin in x and z. With side 10, mid is 4.5 and x runs from -6.75 to
// 6.75; the top layer (j = 9) sits at y = 11.8. Both scenes place their boxes through this, so
// they start from the same pile.
Vector3 GridPosition(int side, int i, int j, int k) {
  float mid = (side - 1) / 2.0f;
  return Vector3((i - mid) * 1.5f, 1 + 1.2f * j, (k - mid) * 1.5f);
}

// Full size, with 15 units to spare on each side of the grid for boxes that tumble off. Both
// scenes centre the floor at y = -0.5, which puts its top face at y = 0.
Vector3 FloorSize(int side) { return Vector3(side * 1.5f + 30, 1, side * 1.5f + 30); }

// Spreads the rays over a 100 by 100 grid: n % 100 picks the column, n / 100 the row, so n must
// stay below 10000 to keep within the pile's extent. For side 10 the extent is 15 and x runs from
// -7.5 to 7.5. The start height of 20 clears the top layer even before it falls.
Vector3 RayOrigin(int side, int n) {
  float extent = side * 1.5f;
  float x = ((n % 100) / 99.0f - 0.5f) * extent;
  float z = ((n / 100) / 99.0f - 0.5f) * extent;
  return Vector3(x, 20, z);
}

double Seconds(std::chrono::steady_clock::time_point a) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count();
}

// The pile built from engine objects. The boxes vector holds plain pointers to components of the
// world in tw and deletes none of them, so use it only while tw lives.
struct EngineScene {
  std::unique_ptr<TestWorld> tw;
  std::vector<Rigidbody*> boxes;
  int Awake() const {
    return static_cast<int>(std::count_if(boxes.begin(), boxes.end(), [](Rigidbody* rb) { return !rb->IsSleeping(); }));
  }
  explicit EngineScene(int side) {
    // Runs for every scene built, before the world is made, and so several times on the same
    // default registry.
    RegisterPhysicsClasses(Registry::Default());
    tw = std::make_unique<TestWorld>();
    // The fixed step and the frame time get the same value, so that a frame of the test world
    // lines up with one stepSimulation call of the raw scene.
    tw->world().time().fixedDeltaTime = kStep;
    tw->dt = kStep;
    GameObject* floor = tw->Create("Floor");
    floor->transform()->SetPosition(Vector3(0, -0.5f, 0));
    floor->AddComponent<BoxCollider>()->SetSize(FloorSize(side));
    for (int i = 0; i < side; ++i)
      for (int j = 0; j < kLayers; ++j)
        for (int k = 0; k < side; ++k) {
          GameObject* go = tw->Create("Box");
          go->transform()->SetPosition(GridPosition(side, i, j, k));
          boxes.push_back(go->AddComponent<Rigidbody>());
          go->AddComponent<BoxCollider>();
        }
  }
};

// Bullet's box shapes take half extents, while the engine's sizes are full ones.
btVector3 ToBtHalf(const Vector3& v) { return btVector3(v.x / 2, v.y / 2, v.z / 2); }

// The same pile on bare Bullet. The world is given pointers to the dispatcher, broadphase, solver
// and configuration, so those must stay declared before it. All boxes share the single boxShape.
struct RawScene {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  btBoxShape floorShape;
  btBoxShape boxShape{btVector3(0.5f, 0.5f, 0.5f)};
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  // The constructor pushes the floor first, so counting starts at the second body. A box that
  // merely wants to deactivate still counts as awake.
  int Awake() const {
    return static_cast<int>(std::count_if(bodies.begin() + 1, bodies.end(),
                                          [](const auto& b) { return b->getActivationState() != ISLAND_SLEEPING; }));
  }
  explicit RawScene(int side) : floorShape(ToBtHalf(FloorSize(side))) {
    world.setGravity(btVector3(0, -9.81f, 0));
    // Mass 0 makes the floor static. The null motion state, here and for the boxes, means Bullet
    // has no pose to report back, so the start pose goes in through m_startWorldTransform.
    btRigidBody::btRigidBodyConstructionInfo floorInfo(0, nullptr, &floorShape);
    floorInfo.m_startWorldTransform.setOrigin(btVector3(0, -0.5f, 0));
    bodies.push_back(std::make_unique<btRigidBody>(floorInfo));
    world.addRigidBody(bodies.back().get());
    btVector3 inertia;
    // Worked out once, since every box has the same shape and mass. Left at zero, the inertia
    // would keep the boxes from turning when they collide.
    boxShape.calculateLocalInertia(1, inertia);
    // Same nesting as in EngineScene, so both worlds receive their boxes in the same order.
    for (int i = 0; i < side; ++i)
      for (int j = 0; j < kLayers; ++j)
        for (int k = 0; k < side; ++k) {
          btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, &boxShape, inertia);
          Vector3 p = GridPosition(side, i, j, k);
          info.m_startWorldTransform.setOrigin(btVector3(p.x, p.y, p.z));
          bodies.push_back(std::make_unique<btRigidBody>(info));
          world.addRigidBody(bodies.back().get());
        }
  }
};

struct Figures {
  // Best times in seconds; the huge start value lets the first measurement win the std::min.
  double settling = 1e9, settled = 1e9, rays = 1e9;
  // The hit and awake counts are overwritten each round, so they come from the last round, not
  // necessarily the fastest.
  int hits = 0;
  int awakeSettling = 0, awakeSettled = 0;  // boxes not asleep at the end of each phase
};

struct Result {
  int boxes = 0;
  Figures engine, raw;
};

Result Measure(int boxes) {
  const int side = SideFor(boxes);
  Result r;
  // The real count after rounding, which the printed lines and the growth figure use.
  r.boxes = side * side * kLayers;
  // Alternate the two and keep the best of each, so neither pays for a cold
  // cache or a noisy neighbour alone (one round for the large piles).
  const int rounds = r.boxes <= 2000 ? 3 : 1;
  for (int round = 0; round < rounds; ++round) {
    {
      // Each scene lives in its own block and is destroyed before the other is built, so the two
      // piles never compete for memory.
      EngineScene s(side);
      s.tw->Step();  // Start and registration work happens before timing
      auto t0 = std::chrono::steady_clock::now();
      // With the untimed step before it this completes 300, so the settling time covers 299 steps
      // on both sides.
      s.tw->Step(kSteps - 1);
      r.engine.settling = std::min(r.engine.settling, Seconds(t0));
      r.engine.awakeSettling = s.Awake();
      t0 = std::chrono::steady_clock::now();
      s.tw->Step(kSteps);
      r.engine.settled = std::min(r.engine.settled, Seconds(t0));
      r.engine.awakeSettled = s.Awake();
      Physics& physics = *s.tw->world().Get<Physics>();
      RaycastHit hit;
      int hits = 0;
      t0 = std::chrono::steady_clock::now();
      for (int n = 0; n < kRays; ++n) hits += physics.Raycast(RayOrigin(side, n), Vector3::down, hit, 100);
      r.engine.rays = std::min(r.engine.rays, Seconds(t0));
      r.engine.hits = hits;
    }
    {
      RawScene s(side);
      // Zero for the maximum substeps makes Bullet advance by exactly the given time in one step,
      // without gathering leftovers between calls.
      s.world.stepSimulation(kStep, 0, kStep);
      auto t0 = std::chrono::steady_clock::now();
      for (int i = 1; i < kSteps; ++i) s.world.stepSimulation(kStep, 0, kStep);
      r.raw.settling = std::min(r.raw.settling, Seconds(t0));
      r.raw.awakeSettling = s.Awake();
      t0 = std::chrono::steady_clock::now();
      for (int i = 0; i < kSteps; ++i) s.world.stepSimulation(kStep, 0, kStep);
      r.raw.settled = std::min(r.raw.settled, Seconds(t0));
      r.raw.awakeSettled = s.Awake();
      int hits = 0;
      t0 = std::chrono::steady_clock::now();
      for (int n = 0; n < kRays; ++n) {
        Vector3 o = RayOrigin(side, n);
        btVector3 from(o.x, o.y, o.z), to(o.x, o.y - 100, o.z);
        // Made anew for each ray because it keeps the closest hit so far; a reused one would carry
        // that limit into the next ray.
        btCollisionWorld::ClosestRayResultCallback cb(from, to);
        s.world.rayTest(from, to, cb);
        hits += cb.hasHit();
      }
      r.raw.rays = std::min(r.raw.rays, Seconds(t0));
      r.raw.hits = hits;
    }
  }
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
  if (sizes.empty()) sizes = {1000, 10000};
  Result last;
  for (int n : sizes) {
    Result r = Measure(n);
    std::printf("%d boxes, steps 1-%d (settling): engine %.3f s, raw Bullet %.3f s, ratio %.2fx (aim <= 1.2x)\n",
                r.boxes, kSteps, r.engine.settling, r.raw.settling, r.engine.settling / r.raw.settling);
    std::printf(
        "%d boxes, steps %d-%d (settled): engine %.3f s (%.3f ms a step), raw Bullet %.3f s, ratio %.2fx "
        "(aim <= 1.5x)\n",
        r.boxes, kSteps, 2 * kSteps, r.engine.settled, r.engine.settled * 1000 / kSteps, r.raw.settled,
        r.engine.settled / r.raw.settled);
    std::printf("%d boxes awake after step %d: engine %d, raw Bullet %d; after step %d: engine %d, raw Bullet %d\n",
                r.boxes, kSteps, r.engine.awakeSettling, r.raw.awakeSettling, 2 * kSteps, r.engine.awakeSettled,
                r.raw.awakeSettled);
    std::printf(
        "%d boxes, %d raycasts: engine %.4f s (%d hits), raw rayTest %.4f s (%d hits), ratio %.2fx (aim <= "
        "1.2x)\n",
        r.boxes, kRays, r.engine.rays, r.engine.hits, r.raw.rays, r.raw.hits, r.engine.rays / r.raw.rays);
    // Skipped for the first size, when last still has zero boxes.
    if (last.boxes) {
      // Taken from real counts: the default sizes give 10240 / 1000 = 10.24, printed as 10x.
      double work = double(r.boxes) / last.boxes;
      std::printf("growth for %.0fx the boxes: settling engine %.1fx raw %.1fx, settled engine %.1fx raw %.1fx\n", work,
                  r.engine.settling / last.engine.settling, r.raw.settling / last.raw.settling,
                  r.engine.settled / last.engine.settled, r.raw.settled / last.raw.settled);
    }
    last = r;
  }
  // On Linux ru_maxrss is in kilobytes. It is the peak of the whole process, so it covers all
  // sizes and both scenes.
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("peak resident memory: %.1f MB\n", usage.ru_maxrss / 1024.0);
  return 0;
}
