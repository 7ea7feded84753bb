// What building and tearing down a world costs as it grows: N plain objects
// and N boxes with rigid bodies (a flat grid, 2 apart, resting on a floor),
// created and stepped once, then destroyed all at once (the world going away,
// as on quitting) and each by Destroy followed by a frame (as a level clearing
// itself). Teardown should cost about what creation did and grow like it.
//
// Usage: bench_world [N ...]   (default 1000 10000 100000)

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
#include "platform/physics/physics_classes.h"
#include "platform/physics/rigidbody.h"
#include "platform/testing/test_world.h"

namespace {

double Seconds(std::chrono::steady_clock::time_point a) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count();
}

struct Figures {
  double create = 0, teardown = 0, destroyed = 0, raw = 0;
};

// The same boxes straight into Bullet and stepped once (Bullet alone has no
// linear way to take them out again, so only building is compared).
double RawBodies(int n) {
  double built = 0;
  {
    std::vector<std::unique_ptr<btRigidBody>> bodies;  // outlives the world
    auto t0 = std::chrono::steady_clock::now();
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
    world.setGravity(btVector3(0, -9.81f, 0));
    int row = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n))));
    float side = 2.0f * row + 4;
    btBoxShape floorShape(btVector3(side / 2, 0.5f, side / 2));
    btBoxShape boxShape(btVector3(0.5f, 0.5f, 0.5f));
    btRigidBody::btRigidBodyConstructionInfo floorInfo(0, nullptr, &floorShape);
    floorInfo.m_startWorldTransform.setOrigin(btVector3(0, -0.5f, 0));
    bodies.push_back(std::make_unique<btRigidBody>(floorInfo));
    world.addRigidBody(bodies.back().get());
    btVector3 inertia;
    boxShape.calculateLocalInertia(1, inertia);
    for (int i = 0; i < n; ++i) {
      btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, &boxShape, inertia);
      info.m_startWorldTransform.setOrigin(btVector3((i % row - row / 2) * 2.0f, 0.5f, (i / row - row / 2) * 2.0f));
      bodies.push_back(std::make_unique<btRigidBody>(info));
      world.addRigidBody(bodies.back().get());
    }
    world.stepSimulation(0.02f, 0, 0.02f);
    built = Seconds(t0);
  }
  return built;
}

std::unique_ptr<TestWorld> Build(int n, bool bodies) {
  auto tw = std::make_unique<TestWorld>();
  tw->world().time().fixedDeltaTime = 0.02f;
  tw->dt = 0.02f;
  if (bodies) {
    GameObject* floor = tw->Create("Floor");
    floor->transform()->SetPosition(Vector3(0, -0.5f, 0));
    float side = 2.0f * std::ceil(std::sqrt(static_cast<float>(n))) + 4;
    floor->AddComponent<BoxCollider>()->SetSize(Vector3(side, 1, side));
  }
  int row = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n))));
  for (int i = 0; i < n; ++i) {
    GameObject* go = tw->Create("Thing");
    go->transform()->SetPosition(Vector3((i % row - row / 2) * 2.0f, 0.5f, (i / row - row / 2) * 2.0f));
    if (bodies) {
      go->AddComponent<Rigidbody>();
      go->AddComponent<BoxCollider>();
    }
  }
  tw->Step();
  return tw;
}

Figures Measure(int n, bool bodies) {
  Figures f;
  auto t0 = std::chrono::steady_clock::now();
  auto tw = Build(n, bodies);
  f.create = Seconds(t0);
  t0 = std::chrono::steady_clock::now();
  tw.reset();
  f.teardown = Seconds(t0);

  tw = Build(n, bodies);
  std::vector<GameObject*> all = tw->world().RootObjects();
  t0 = std::chrono::steady_clock::now();
  for (GameObject* go : all) tw->world().Destroy(go);
  tw->Step();
  f.destroyed = Seconds(t0);
  if (bodies) f.raw = RawBodies(n);
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  RegisterPhysicsClasses(Registry::Default());
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
  if (sizes.empty()) sizes = {1000, 10000, 100000};
  // One untimed round first, so the first size does not also pay for the
  // process warming up (allocator, registry, code paths).
  Measure(sizes.front(), true);
  for (bool bodies : {false, true}) {
    Figures last;
    int lastN = 0;
    for (int n : sizes) {
      // Small sizes take a millisecond or less: the fastest of a few rounds.
      // Every size, the largest too, gets a second round at least, so none
      // is timed on a heap that has never held that many objects.
      Figures f = Measure(n, bodies);
      for (int round = 1; round < std::max(2, 20000 / n); ++round) {
        Figures g = Measure(n, bodies);
        f.create = std::min(f.create, g.create);
        f.teardown = std::min(f.teardown, g.teardown);
        f.destroyed = std::min(f.destroyed, g.destroyed);
        f.raw = std::min(f.raw, g.raw);
      }
      std::printf("%7d %-7s create %8.4f s  teardown %8.4f s (%.2fx create)  destroy+frame %8.4f s (%.2fx create)", n,
                  bodies ? "bodies" : "objects", f.create, f.teardown, f.teardown / f.create, f.destroyed,
                  f.destroyed / f.create);
      if (bodies) std::printf("  raw Bullet create %.4f s, engine create %.2fx raw", f.raw, f.create / f.raw);
      if (lastN)
        std::printf("  growth for %.0fx: create %.1fx teardown %.1fx destroy %.1fx", double(n) / lastN,
                    f.create / last.create, f.teardown / last.teardown, f.destroyed / last.destroyed);
      if (lastN && bodies) std::printf(" raw %.1fx", f.raw / last.raw);
      std::printf("\n");
      last = f;
      lastN = n;
    }
  }
  std::printf("aim: teardown within 2x of creation; growth near the growth of the work\n");
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("peak resident memory: %.1f MB\n", usage.ru_maxrss / 1024.0);
  return 0;
}
