// Frame cost of a generated greybox level: 2,000 objects (built-in meshes,
// a handful of shared materials) under 8 lights. Measured in one run: the
// full GLES3 frame off-screen with its draw-call count, the renderer's CPU
// work alone with the null device, and a bare walk over the same objects
// (their world matrices, what any renderer must at least touch), so the
// printed ratios show what the renderer adds.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>

#include "platform/core/world.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_classes.h"
#include "platform/render/renderer.h"
#include "platform/testing/test_world.h"

namespace {

constexpr int kObjects = 2000;
constexpr int kLights = 8;

std::unique_ptr<TestWorld> MakeLevel(bool gpu) {
  RegisterRenderClasses(Registry::Default());
  WorldOptions o = TestWorld::Options(GAME_ASSETS_DIR);
  o.renderOffscreen = gpu;
  o.screenWidth = 1280;
  o.screenHeight = 720;
  auto tw = std::make_unique<TestWorld>(o);
  World& w = tw->world();
  GameObject* cam = tw->Create("Main Camera");
  cam->tag = "MainCamera";
  cam->transform()->SetPosition(Vector3(0, 12, -45));
  cam->transform()->SetEulerAngles(Vector3(15, 0, 0));
  cam->AddComponent<Camera>()->farClipPlane = 200;
  GameObject* sun = tw->Create("Moon");
  sun->transform()->SetEulerAngles(Vector3(40, 30, 0));
  sun->AddComponent<Light>()->type = LightType::Directional;
  for (int i = 1; i < kLights; ++i) {
    GameObject* l = tw->Create("Lamp");
    l->transform()->SetPosition(Vector3(-30.0f + 9 * i, 3, -20.0f + 6 * i));
    Light* light = l->AddComponent<Light>();
    light->type = i % 3 == 0 ? LightType::Spot : LightType::Point;
    light->range = 14;
    l->transform()->SetEulerAngles(Vector3(60, 0, 0));
  }
  const char* meshes[] = {"builtin/cube", "builtin/cube", "builtin/cylinder", "builtin/sphere", "builtin/capsule"};
  std::vector<Material*> mats;
  for (const char* m :
       {"materials/greybox.material.json", "materials/concrete.material.json", "materials/floor.material.json",
        "materials/red.material.json", "materials/hazard.material.json"})
    mats.push_back(w.assets().Load<Material>(m));
  Random rnd(7);
  for (int i = 0; i < kObjects; ++i) {
    GameObject* go = tw->Create("Block");
    go->isStatic = true;
    // A level grid the camera sees about half of.
    int gx = i % 50, gz = i / 50;
    go->transform()->SetPosition(Vector3(-75.0f + gx * 3, rnd.Range(0.0f, 2.0f), -20.0f + gz * 3));
    go->transform()->SetEulerAngles(Vector3(0, rnd.Range(0.0f, 360.0f), 0));
    go->AddComponent<MeshFilter>()->mesh = w.assets().Load<Mesh>(meshes[i % 5]);
    go->AddComponent<MeshRenderer>()->materials = {mats[(i / 7) % mats.size()]};
  }
  tw->Step();  // warm: uploads, caches, pools
  return tw;
}

double gGlMs = 0, gNullMs = 0, gWalkMs = 0;
int gDrawCalls = 0, gVisible = 0;

void BM_GlFrame(benchmark::State& state) {
  auto tw = MakeLevel(true);
  Renderer* r = tw->world().Get<Renderer>();
  if (!r->hasGpu()) {
    state.SkipWithError("no off-screen GL context");
    return;
  }
  std::vector<Color32> px;
  int w, h;
  auto start = std::chrono::steady_clock::now();
  int64_t n = 0;
  for (auto _ : state) {
    r->Render();
    r->EndFrame();
    r->ReadTarget(nullptr, 0, 0, 1, 1, px, w, h);  // waits for the GPU to finish the frame
    ++n;
  }
  gGlMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() /
          std::max<int64_t>(n, 1);
  gDrawCalls = r->stats().drawCalls;
  gVisible = r->stats().visible;
  state.counters["drawCalls"] = gDrawCalls;
  state.counters["visible"] = gVisible;
  state.counters["culled"] = r->stats().culled;
}
BENCHMARK(BM_GlFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_NullDeviceRender(benchmark::State& state) {
  auto tw = MakeLevel(false);
  Renderer* r = tw->world().Get<Renderer>();
  auto start = std::chrono::steady_clock::now();
  int64_t n = 0;
  for (auto _ : state) {
    r->Render();
    benchmark::DoNotOptimize(r->drawList().data());
    ++n;
  }
  gNullMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() /
            std::max<int64_t>(n, 1);
  state.counters["items"] = static_cast<double>(r->drawList().size());
}
BENCHMARK(BM_NullDeviceRender)->Unit(benchmark::kMicrosecond);

void BM_BareObjectWalk(benchmark::State& state) {
  auto tw = MakeLevel(false);
  std::vector<MeshRenderer*> renderers = tw->world().FindObjectsOfType<MeshRenderer>();
  auto start = std::chrono::steady_clock::now();
  int64_t n = 0;
  for (auto _ : state) {
    float sum = 0;
    for (MeshRenderer* m : renderers) sum += m->worldMatrix().m[12];
    benchmark::DoNotOptimize(sum);
    ++n;
  }
  gWalkMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() /
            std::max<int64_t>(n, 1);
}
BENCHMARK(BM_BareObjectWalk)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf("\n%d objects, %d lights, 1280x720:\n", kObjects, kLights);
  if (gGlMs > 0)
    std::printf("  GLES3 frame (off-screen): %.2f ms, %d draw calls, %d visible\n", gGlMs, gDrawCalls, gVisible);
  else
    std::printf("  GLES3 frame: not measured (no GL context)\n");
  std::printf("  renderer CPU work (null device): %.3f ms\n", gNullMs);
  std::printf("  bare walk over the objects: %.3f ms\n", gWalkMs);
  if (gWalkMs > 0) std::printf("  renderer CPU / bare walk: %.1fx\n", gNullMs / gWalkMs);
  if (gGlMs > 0 && gNullMs > 0) std::printf("  CPU share of the GL frame: %.0f%%\n", 100.0 * gNullMs / gGlMs);
  return 0;
}
