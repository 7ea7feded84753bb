// What one crowded object costs as it grows: an object with N colliders, a canvas
// over one object with N images, and N animated objects, each loaded from a scene,
// stepped 30 frames and torn down. Every figure should grow like N: the printed
// growth for each doubling of N should stay near 2x, not 4x.
//
// Usage: bench_crowded [N ...]   (default 2000 4000 8000 16000)

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/anim/anim_classes.h"
#include "platform/physics/physics_classes.h"
#include "platform/testing/test_world.h"
#include "platform/ui/ui_classes.h"

namespace {

double Seconds(std::chrono::steady_clock::time_point a) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count();
}

// Colliders laid out on a grid, 3 apart, so no two touch: only the engine's own work grows.
std::string Colliders(int n) {
  std::string c;
  for (int i = 0; i < n; ++i)
    c += std::string(i ? "," : "") + R"({"component": "BoxCollider", "center": [)" + std::to_string(i % 100 * 3) +
         ", 0, " + std::to_string(i / 100 * 3) + "]}";
  return R"({"objects": [{"id": 1, "name": "Crowd", "components": [)" + c + "]}]}";
}

std::string Images(int n) {
  std::string c;
  for (int i = 0; i < n; ++i) c += std::string(i ? "," : "") + R"({"component": "Image"})";
  return R"({"objects": [{"id": 1, "name": "Canvas", "rect": {}, "components": [{"component": "Canvas"}]},
                         {"id": 2, "parent": 1, "name": "Crowd", "rect": {}, "components": [)" +
         c + "]}]}";
}

std::string Animators(int n) {
  std::string o;
  for (int i = 0; i < n; ++i)
    o += std::string(i ? "," : "") + R"({"id": )" + std::to_string(i + 1) +
         R"(, "name": "A", "components": [{"component": "Animator"}]})";
  return R"({"objects": [)" + o + "]}";
}

struct Figures {
  double load = 0, frames = 0, teardown = 0;
};

Figures Run(const std::string& scene) {
  Figures f;
  auto tw = std::make_unique<TestWorld>();
  tw->world().log().echo = false;
  auto t0 = std::chrono::steady_clock::now();
  if (!tw->LoadSceneJson(scene)) std::fprintf(stderr, "the scene did not load\n");
  f.load = Seconds(t0);
  t0 = std::chrono::steady_clock::now();
  tw->Step(30);
  f.frames = Seconds(t0);
  t0 = std::chrono::steady_clock::now();
  tw.reset();
  f.teardown = Seconds(t0);
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  RegisterPhysicsClasses(Registry::Default());
  RegisterUiClasses(Registry::Default());
  RegisterAnimClasses(Registry::Default());
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::max(1, std::atoi(argv[i])));
  if (sizes.empty()) sizes = {2000, 4000, 8000, 16000};
  const std::pair<const char*, std::function<std::string(int)>> cases[] = {
      {"colliders on one object", Colliders}, {"images under one canvas", Images}, {"animated objects", Animators}};
  for (const auto& [name, make] : cases) {
    std::printf("%s\n", name);
    Figures last;
    int lastN = 0;
    for (int n : sizes) {
      Figures f = Run(make(n));
      std::printf("  %7d  load %8.4f s  30 frames %8.4f s  teardown %8.4f s", n, f.load, f.frames, f.teardown);
      if (lastN)
        std::printf("   growth for %.0fx: load %.1fx frames %.1fx teardown %.1fx", double(n) / lastN,
                    f.load / last.load, f.frames / last.frames, f.teardown / last.teardown);
      std::printf("\n");
      last = f;
      lastN = n;
    }
  }
  std::printf("aim: each growth near the growth of N\n");
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("peak resident memory: %.1f MB\n", usage.ru_maxrss / 1024.0);
  return 0;
}
