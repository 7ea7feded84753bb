// Frame cost of a generated greybox level: N static objects of 10 meshes and
// 10 materials (each mesh wears one of two materials, as level props do), in
// rows of 50 the camera sees part of, under 8 lights. Measured in one run for
// each size: the renderer's CPU work with the null device (culling, sorting,
// draw lists) with its draw calls, state changes and triangles, and a walk over
// the same objects' world matrices (the least any renderer touches); the growth
// of each for 10x the objects shows a cost that grows faster than the scene.
// Then the full GLES3 frame off-screen at 2,000 objects against a raw GLES3
// loop that draws the same list with the same calls and state changes, the
// two taking turns round by round
// (skipped without a GL context; on a software rasteriser both are mostly
// rasterising).
//
// Usage: bench_render [N ...]   (default 1000 10000 100000)

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "block_grid.h"
#include "platform/core/world.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_classes.h"
#include "platform/render/renderer.h"
#include "platform/testing/test_world.h"
#include "raw_gles.h"

namespace {

constexpr int kGlObjects = 2000;
constexpr int kLights = 8;

std::unique_ptr<TestWorld> MakeLevel(bool gpu, int objects) {
  RegisterRenderClasses(Registry::Default());
  WorldOptions o = TestWorld::Options(GAME_ASSETS_DIR);
  o.renderOffscreen = gpu;
  o.screenWidth = 1280;
  o.screenHeight = 720;
  auto tw = std::make_unique<TestWorld>(o);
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
  AddBlockGrid(*tw, objects);
  tw->Step();  // warm: uploads, caches, pools
  return tw;
}

double MsSince(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// Best of a few rounds of a few frames: the machine is shared.
template <class F>
double BestMs(int frames, F&& frame) {
  double best = 1e30;
  for (int round = 0; round < 3; ++round) {
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) frame();
    best = std::min(best, MsSince(t0) / frames);
  }
  return best;
}

struct CpuFigures {
  int objects = 0;
  double renderMs = 0, walkMs = 0;
  Renderer::Stats stats;
};

CpuFigures MeasureCpu(int objects) {
  CpuFigures f;
  f.objects = objects;
  auto tw = MakeLevel(false, objects);
  Renderer* r = tw->world().Get<Renderer>();
  const int frames = std::max(2, 20000 / objects);
  f.renderMs = BestMs(frames, [&] {
    r->Render();
    benchmark::DoNotOptimize(r->drawList().data());
  });
  f.stats = r->stats();
  std::vector<MeshRenderer*> renderers = tw->world().FindObjectsOfType<MeshRenderer>();
  f.walkMs = BestMs(frames * 4, [&] {
    float sum = 0;
    for (MeshRenderer* m : renderers) sum += m->worldMatrix().m[12];
    benchmark::DoNotOptimize(sum);
  });
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
  if (sizes.empty()) sizes = {1000, 10000, 100000};
  std::printf("renderer CPU work (null device), %d lights:\n", kLights);
  CpuFigures last;
  for (int n : sizes) {
    CpuFigures f = MeasureCpu(n);
    std::printf(
        "  %6d objects: %.3f ms a frame, %d draw calls, %d state changes, %lld triangles, %d visible; "
        "matrix walk %.3f ms (renderer %.1fx the walk)",
        n, f.renderMs, f.stats.drawCalls, f.stats.materialChanges + f.stats.meshChanges, f.stats.triangles,
        f.stats.visible, f.walkMs, f.walkMs > 0 ? f.renderMs / f.walkMs : 0.0);
    if (last.objects)
      std::printf("; growth for %.0fx the objects: renderer %.1fx, walk %.1fx", double(n) / last.objects,
                  f.renderMs / last.renderMs, f.walkMs / last.walkMs);
    std::printf("\n");
    last = f;
  }
  std::printf(
      "  aims: under 100 draw calls for 2,000 objects of 10 meshes and 10 materials; renderer CPU at 100k "
      "objects within 10x of 10k\n");

  auto tw = MakeLevel(true, kGlObjects);
  Renderer* r = tw->world().Get<Renderer>();
  if (!r->hasGpu()) {
    std::printf("GLES3 frame: not measured (no off-screen GL context)\n");
    return 0;
  }
  std::vector<Color32> px;
  int w, h;
  auto engineFrame = [&] {
    r->Render();
    r->EndFrame();
    r->ReadTarget(nullptr, 0, 0, 1, 1, px, w, h);  // waits for the GPU to finish the frame
  };
  engineFrame();
  Renderer::Stats engine = r->stats();
  // The raw loop draws what the engine's view drew, from the same camera.
  World& world = tw->world();
  Camera* cam = world.Find("Main Camera")->GetComponent<Camera>();
  RawGles::View view;
  view.viewProj = cam->projectionMatrix() * cam->worldToCameraMatrix();
  view.eye = cam->transform()->position();
  Light* moon = world.Find("Moon")->GetComponent<Light>();
  view.sun.direction = moon->transform()->forward();
  view.sun.color = moon->color * moon->intensity;
  RenderSettings& rs = RenderSettings::Of(world);
  view.ambient = rs.ambientLight * rs.ambientIntensity;
  view.width = Screen::Of(world).width();
  view.height = Screen::Of(world).height();
  std::string error;
  auto raw = RawGles::Capture(*r, view, error);
  // The engine and the raw loop take turns round by round, so a change in the
  // machine's load falls on both alike; the ratio is the median of the rounds'.
  constexpr int kRounds = 7, kFrames = 5;
  double engineMs = 1e30, rawMs = 1e30;
  std::vector<double> ratios;
  for (int round = 0; round < (raw ? kRounds : 3); ++round) {
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kFrames; ++i) engineFrame();
    const double e = MsSince(t0) / kFrames;
    engineMs = std::min(engineMs, e);
    if (!raw) continue;
    t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kFrames; ++i) raw->Frame();
    const double rw = MsSince(t0) / kFrames;
    rawMs = std::min(rawMs, rw);
    if (rw > 0) ratios.push_back(e / rw);
  }
  std::printf(
      "GLES3 frame (off-screen, %dx%d), %d objects: engine %.2f ms: %d draw calls, %d state changes, %lld triangles, "
      "%d shadow casters",
      view.width, view.height, kGlObjects, engineMs, engine.drawCalls, engine.materialChanges + engine.meshChanges,
      engine.triangles, engine.shadowCasters);
  if (!raw) {
    std::printf("; raw GLES3 loop: not measured (%s)\n", error.c_str());
    return 0;
  }
  std::sort(ratios.begin(), ratios.end());
  const double ratio = ratios.empty() ? 0.0 : ratios[ratios.size() / 2];
  std::printf(
      "; raw GLES3 loop %.2f ms: %d draw calls, %d state changes, %lld triangles; engine %.2fx raw (median of %d "
      "alternating rounds, %.2f-%.2f)\n",
      rawMs, raw->drawCalls(), raw->stateChanges(), raw->triangles(), ratio, static_cast<int>(ratios.size()),
      ratios.empty() ? 0.0 : ratios.front(), ratios.empty() ? 0.0 : ratios.back());
  return 0;
}
