// The same lit scene drawn by this engine and by a peer engine, Godot 3, on
// the same software renderer: bench_render's grid of 2,000 static objects (ten
// meshes, ten materials, rows of 50) under one spot light that casts shadows,
// with fog, at 1280x720. Godot's side is the project in bench/peers/godot/
// (GDScript that builds the grid and times its own frames), run under Xvfb;
// this engine draws off-screen on the default quality level. The two take
// turns round by round, so a change in the machine's load falls on both
// alike; the ratio printed is the median of the rounds'.
//
// Skipped, with a line saying so, where godot3 or xvfb-run is not installed
// (apt-get install godot3 xvfb). Not part of the CI.
//
// Usage: bench_peers [--shots DIR]   (DIR gets engine.png and godot.png)

#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../render/block_grid.h"
#include "platform/core/world.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_classes.h"
#include "platform/render/render_settings.h"
#include "platform/render/renderer.h"
#include "platform/testing/test_world.h"

namespace {

constexpr int kObjects = 2000;
constexpr int kWidth = 1280, kHeight = 720;
// As grid.gd counts them.
constexpr int kWarmFrames = 30, kFrames = 60;
constexpr int kRounds = 3;

std::unique_ptr<TestWorld> MakeGrid() {
  RegisterRenderClasses(Registry::Default());
  WorldOptions o = TestWorld::Options(GAME_ASSETS_DIR);
  o.renderOffscreen = true;
  o.screenWidth = kWidth;
  o.screenHeight = kHeight;
  auto tw = std::make_unique<TestWorld>(o);
  World& w = tw->world();
  GameObject* cam = tw->Create("Main Camera");
  cam->tag = "MainCamera";
  cam->transform()->SetPosition(Vector3(0, 12, -45));
  cam->transform()->SetEulerAngles(Vector3(15, 0, 0));
  Camera* camera = cam->AddComponent<Camera>();
  camera->farClipPlane = 200;
  camera->clearFlags = CameraClearFlags::SolidColor;
  camera->backgroundColor = Color(0, 0, 0, 1);
  GameObject* lamp = tw->Create("Lamp");
  lamp->transform()->SetPosition(Vector3(0, 25, 10));
  lamp->transform()->SetEulerAngles(Vector3(70, 0, 0));
  Light* spot = lamp->AddComponent<Light>();
  spot->type = LightType::Spot;
  spot->spotAngle = 70;  // the full cone; Godot's spot_angle is half of it
  spot->range = 60;
  spot->intensity = 2;
  spot->shadows = LightShadows::Soft;  // as soft as the quality level allows
  RenderSettings& rs = RenderSettings::Of(w);
  rs.fog = true;
  rs.fogMode = FogMode::Linear;
  rs.fogStartDistance = 0;
  rs.fogEndDistance = 200;
  AddBlockGrid(*tw, kObjects);
  tw->Step();  // uploads, caches, pools
  return tw;
}

bool OnPath(const char* tool) {
  const std::string check = std::string("command -v ") + tool + " > /dev/null 2>&1";
  return std::system(check.c_str()) == 0;
}

// One run of the Godot project; its frame time, or a negative number.
double GodotFrameMs(const std::string& shot, std::string& adapter) {
  std::string cmd = "timeout 300 xvfb-run -a -s '-screen 0 1280x720x24' godot3 --video-driver GLES3 --path '" +
                    std::string(GAME_ASSETS_DIR) + "/../bench/peers/godot'";
  if (!shot.empty()) cmd += " --peer-shot='" + shot + "'";
  cmd += " 2>/dev/null";
  FILE* out = popen(cmd.c_str(), "r");
  if (!out) return -1;
  double ms = -1;
  char line[512];
  while (std::fgets(line, sizeof line, out)) {
    char name[256] = {0};
    double value = 0;
    if (std::sscanf(line, "peer: godot frame_ms %lf adapter %255[^\n]", &value, name) >= 1) {
      ms = value;
      adapter = name;
    }
  }
  pclose(out);
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  std::string shots;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--shots") == 0) shots = argv[i + 1];
  if (!OnPath("godot3") || !OnPath("xvfb-run")) {
    std::printf("peer: skipped: %s is not installed (apt-get install godot3 xvfb to compare with Godot 3)\n",
                OnPath("godot3") ? "xvfb-run" : "godot3");
    return 0;
  }
  auto tw = MakeGrid();
  Renderer* r = tw->world().Get<Renderer>();
  if (!r->hasGpu()) {
    std::printf("peer: skipped: no off-screen GL context for this engine\n");
    return 0;
  }
  std::vector<Color32> px;
  int w = 0, h = 0;
  auto engineFrame = [&] {
    r->Render();
    r->EndFrame();
    r->ReadTarget(nullptr, 0, 0, 1, 1, px, w, h);  // waits for the GPU to finish the frame
  };
  for (int i = 0; i < kWarmFrames; ++i) engineFrame();
  const Renderer::Stats stats = r->stats();
  if (!shots.empty()) r->Screenshot(shots + "/engine.png");

  std::vector<double> engineMs, godotMs, ratios;
  std::string adapter;
  for (int round = 0; round < kRounds; ++round) {
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kFrames; ++i) engineFrame();
    const double e = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / kFrames;
    const double g = GodotFrameMs(round == 0 && !shots.empty() ? shots + "/godot.png" : "", adapter);
    if (g <= 0) {
      std::printf("peer: godot3 did not report a frame time (round %d); is its GLES3 renderer available here?\n",
                  round + 1);
      return 1;
    }
    engineMs.push_back(e);
    godotMs.push_back(g);
    ratios.push_back(e / g);
  }
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  std::sort(ratios.begin(), ratios.end());
  std::printf(
      "peer: %d objects, one shadowed spot light, fog, %dx%d: engine %.2f ms (%d draw calls, %lld triangles, %d "
      "shadow casters, quality %d), Godot 3 %.2f ms (%s); engine %.2fx Godot (median of %d alternating rounds, "
      "%.2f-%.2f)\n",
      kObjects, kWidth, kHeight, median(engineMs), stats.drawCalls, stats.triangles, stats.shadowCasters,
      QualitySettings::Of(tw->world()).GetQualityLevel(), median(godotMs), adapter.c_str(), median(ratios), kRounds,
      ratios.front(), ratios.back());
  return 0;
}
