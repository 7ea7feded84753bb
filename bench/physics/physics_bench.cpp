// The cost of the engine's physics layer against raw Bullet, in one run:
// 1,000 unit boxes (a 10×10×10 grid, 1.5 apart across, 1.2 apart up, the
// lowest layer at y = 1) dropped onto a floor and stepped 300 times at 50 Hz,
// through World::Step (pose sync and contact callbacks included) and through
// a bare btDiscreteDynamicsWorld; then 10,000 downward rays through
// Physics::Raycast and through rayTest on the settled piles.

#include <btBulletDynamicsCommon.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_classes.h"
#include "platform/physics/rigidbody.h"
#include "platform/testing/test_world.h"

namespace {

constexpr int kSide = 10;
constexpr int kSteps = 300;
constexpr float kStep = 0.02f;
constexpr int kRays = 10000;
const Vector3 kFloorSize(40, 1, 40);

Vector3 GridPosition(int i, int j, int k) { return Vector3((i - 4.5f) * 1.5f, 1 + 1.2f * j, (k - 4.5f) * 1.5f); }

Vector3 RayOrigin(int n) {
  float x = ((n % 100) / 99.0f - 0.5f) * 15.0f;
  float z = ((n / 100) / 99.0f - 0.5f) * 15.0f;
  return Vector3(x, 20, z);
}

double Seconds(std::chrono::steady_clock::time_point a) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count();
}

struct EngineScene {
  std::unique_ptr<TestWorld> tw;
  EngineScene() {
    RegisterPhysicsClasses(Registry::Default());
    tw = std::make_unique<TestWorld>();
    tw->world().time().fixedDeltaTime = kStep;
    tw->dt = kStep;
    GameObject* floor = tw->Create("Floor");
    floor->transform()->SetPosition(Vector3(0, -0.5f, 0));
    floor->AddComponent<BoxCollider>()->SetSize(kFloorSize);
    for (int i = 0; i < kSide; ++i)
      for (int j = 0; j < kSide; ++j)
        for (int k = 0; k < kSide; ++k) {
          GameObject* go = tw->Create("Box");
          go->transform()->SetPosition(GridPosition(i, j, k));
          go->AddComponent<Rigidbody>();
          go->AddComponent<BoxCollider>();
        }
  }
};

struct RawScene {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  btBoxShape floorShape{btVector3(kFloorSize.x / 2, kFloorSize.y / 2, kFloorSize.z / 2)};
  btBoxShape boxShape{btVector3(0.5f, 0.5f, 0.5f)};
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  RawScene() {
    world.setGravity(btVector3(0, -9.81f, 0));
    btRigidBody::btRigidBodyConstructionInfo floorInfo(0, nullptr, &floorShape);
    floorInfo.m_startWorldTransform.setOrigin(btVector3(0, -0.5f, 0));
    bodies.push_back(std::make_unique<btRigidBody>(floorInfo));
    world.addRigidBody(bodies.back().get());
    btVector3 inertia;
    boxShape.calculateLocalInertia(1, inertia);
    for (int i = 0; i < kSide; ++i)
      for (int j = 0; j < kSide; ++j)
        for (int k = 0; k < kSide; ++k) {
          btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, &boxShape, inertia);
          Vector3 p = GridPosition(i, j, k);
          info.m_startWorldTransform.setOrigin(btVector3(p.x, p.y, p.z));
          bodies.push_back(std::make_unique<btRigidBody>(info));
          world.addRigidBody(bodies.back().get());
        }
  }
};

}  // namespace

int main() {
  double engineStep = 1e9, rawStep = 1e9, engineRays = 1e9, rawRays = 1e9;
  int engineHits = 0, rawHits = 0;
  // Alternate the two a few times and keep the best of each, so neither pays
  // for a cold cache or a noisy neighbour alone.
  for (int round = 0; round < 3; ++round) {
    {
      EngineScene s;
      s.tw->Step();  // Start and registration work happens before timing
      auto t0 = std::chrono::steady_clock::now();
      s.tw->Step(kSteps);
      engineStep = std::min(engineStep, Seconds(t0));
      Physics& physics = *s.tw->world().Get<Physics>();
      RaycastHit hit;
      int hits = 0;
      t0 = std::chrono::steady_clock::now();
      for (int n = 0; n < kRays; ++n) hits += physics.Raycast(RayOrigin(n), Vector3::down, hit, 100);
      engineRays = std::min(engineRays, Seconds(t0));
      engineHits = hits;
    }
    {
      RawScene s;
      s.world.stepSimulation(kStep, 0, kStep);
      auto t0 = std::chrono::steady_clock::now();
      for (int i = 0; i < kSteps; ++i) s.world.stepSimulation(kStep, 0, kStep);
      rawStep = std::min(rawStep, Seconds(t0));
      int hits = 0;
      t0 = std::chrono::steady_clock::now();
      for (int n = 0; n < kRays; ++n) {
        Vector3 o = RayOrigin(n);
        btVector3 from(o.x, o.y, o.z), to(o.x, o.y - 100, o.z);
        btCollisionWorld::ClosestRayResultCallback cb(from, to);
        s.world.rayTest(from, to, cb);
        hits += cb.hasHit();
      }
      rawRays = std::min(rawRays, Seconds(t0));
      rawHits = hits;
    }
  }
  std::printf("1,000 boxes, %d steps at 50 Hz: engine %.3f s, raw Bullet %.3f s, ratio %.2fx (aim <= 1.3x)\n", kSteps,
              engineStep, rawStep, engineStep / rawStep);
  std::printf("%d raycasts: engine %.4f s (%d hits), raw rayTest %.4f s (%d hits), ratio %.2fx (aim <= 1.2x)\n", kRays,
              engineRays, engineHits, rawRays, rawHits, engineRays / rawRays);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("peak resident memory: %.1f MB\n", usage.ru_maxrss / 1024.0);
  return 0;
}
