// Every level of the build list, headless, for 600 frames at 60 Hz with a
// walk through it (forward with a turn now and then, a jump, both hands
// fired), each in its own process so its memory is its own. Per frame: the
// time spent in physics, animation, navigation and rendering (timed by
// markers the world runs on either side of each system) and the rest, which
// is game logic; then peak resident memory and load time; then the art's
// weight: the most triangles and draw calls of any frame (shadow maps
// included) and the rigged models posed each frame. Printed against a
// phone's budget (docs/engine.md, "Art budget").
//
// Usage: bench_levels [SCENE ...]   (default: the whole build list)

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "game/register_all.h"
#include "platform/input/input.h"
#include "platform/render/renderer.h"
#include "platform/render/skinned_mesh.h"
#include "platform/testing/test_world.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kFrames = 600;
constexpr double kFrameBudgetMs = 1000.0 / 60.0;
// What one level may draw in a frame on a phone.
constexpr long long kTriangleBudget = 150000;
constexpr int kDrawCallBudget = 250;
constexpr int kSkinnedBudget = 12;

enum Part { kPhysics, kAnimation, kNavigation, kRender, kParts };
struct Marks {
  Clock::time_point began[kParts];
  double spent[kParts] = {};
};
Marks gMarks;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Opens (kOpen) or closes a part at the hooks where that system works; the
// world runs systems in order, so a marker just below a system's order runs
// before it and one just above runs after.
template <Part P, bool kOpen>
class Marker : public WorldSystem {
 public:
  using WorldSystem::WorldSystem;
  void FixedStep(float) override {
    if (P == kPhysics) Mark();
  }
  void Advance(float) override {
    if (P == kAnimation || P == kNavigation) Mark();
  }
  void Render() override {
    if (P == kRender) Mark();
  }

 private:
  void Mark() {
    if (kOpen)
      gMarks.began[P] = Clock::now();
    else
      gMarks.spent[P] += Ms(Clock::now() - gMarks.began[P]);
  }
};

void RegisterMarkers(Registry& r) {
  // Physics 100, animation 200, navigation 300, renderer and gui 900.
  r.System<Marker<kPhysics, true>>("MarkPhysicsIn", 99);
  r.System<Marker<kPhysics, false>>("MarkPhysicsOut", 101);
  r.System<Marker<kAnimation, true>>("MarkAnimationIn", 199);
  r.System<Marker<kAnimation, false>>("MarkAnimationOut", 201);
  r.System<Marker<kNavigation, true>>("MarkNavigationIn", 299);
  r.System<Marker<kNavigation, false>>("MarkNavigationOut", 301);
  r.System<Marker<kRender, true>>("MarkRenderIn", 899);
  r.System<Marker<kRender, false>>("MarkRenderOut", 901);
}

void Walk(TestWorld& tw, int frame) {
  if (frame == 10) tw.Key(KeyCode::W, true);
  if (frame % 120 == 60) tw.input().QueueMouseDelta(Vector2(60, 0));
  if (frame == 200) tw.Key(KeyCode::Space, true);
  if (frame == 202) tw.Key(KeyCode::Space, false);
  if (frame == 300) tw.MouseButton(0, true);
  if (frame == 320) tw.MouseButton(0, false);
  if (frame == 400) tw.MouseButton(1, true);
  if (frame == 430) tw.MouseButton(1, false);
}

void RunLevel(const std::string& scene) {
  RegisterAllClasses(Registry::Default());
  RegisterMarkers(Registry::Default());
  TestWorld tw(GAME_ASSETS_DIR);
  auto t0 = Clock::now();
  bool loaded = tw.LoadSceneFile(scene);
  double loadMs = Ms(Clock::now() - t0);
  if (!loaded) {
    std::printf("%-16s did not load\n", scene.c_str());
    return;
  }
  double total = 0, worst = 0;
  long long peakTriangles = 0;
  int peakDrawCalls = 0;
  Renderer* renderer = tw->Get<Renderer>();
  for (int f = 0; f < kFrames; ++f) {
    Walk(tw, f);
    auto s = Clock::now();
    tw.Step();
    double ms = Ms(Clock::now() - s);
    total += ms;
    worst = std::max(worst, ms);
    if (renderer) {
      peakTriangles = std::max(peakTriangles, renderer->stats().triangles);
      peakDrawCalls = std::max(peakDrawCalls, renderer->stats().drawCalls);
    }
  }
  const int skinned = static_cast<int>(tw->FindObjectsOfType<SkinnedMesh>().size());
  double part[kParts];
  for (int p = 0; p < kParts; ++p) part[p] = gMarks.spent[p] / kFrames;
  double frame = total / kFrames;
  double logic = frame - part[kPhysics] - part[kAnimation] - part[kNavigation] - part[kRender];
  double simulation = logic + part[kPhysics] + part[kNavigation];
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  double rssMb = usage.ru_maxrss / 1024.0;
  std::printf(
      "%-16s frame %.3f ms (worst %.2f): logic %.3f physics %.3f navigation %.3f animation %.3f rendering %.3f | "
      "logic+physics+navigation %.1f%% of 16.7 ms (budget 10%%) %s | peak RSS %.0f MB (budget 256) %s | load %.0f "
      "ms (budget 1000) %s\n",
      scene.c_str(), frame, worst, logic, part[kPhysics], part[kNavigation], part[kAnimation], part[kRender],
      100 * simulation / kFrameBudgetMs, simulation <= 0.1 * kFrameBudgetMs ? "ok" : "OVER", rssMb,
      rssMb < 256 ? "ok" : "OVER", loadMs, loadMs < 1000 ? "ok" : "OVER");
  std::printf(
      "%-16s art: triangles %lld (budget %lld) %s | draw calls %d (budget %d) %s | rigged models %d (budget %d) %s\n",
      scene.c_str(), peakTriangles, kTriangleBudget, peakTriangles <= kTriangleBudget ? "ok" : "OVER", peakDrawCalls,
      kDrawCallBudget, peakDrawCalls <= kDrawCallBudget ? "ok" : "OVER", skinned, kSkinnedBudget,
      skinned <= kSkinnedBudget ? "ok" : "OVER");
  std::fflush(stdout);
}

std::vector<std::string> BuildList() {
  std::vector<std::string> out;
  std::ifstream in(std::string(GAME_ASSETS_DIR) + "/project.json");
  nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
  if (j.is_object() && j["scenes"].is_array())
    for (const auto& s : j["scenes"]) {
      if (!s.is_string()) continue;
      std::string name = s.get<std::string>();
      auto slash = name.rfind('/');
      if (slash != std::string::npos) name = name.substr(slash + 1);
      auto dot = name.find(".scene.json");
      if (dot != std::string::npos) name = name.substr(0, dot);
      out.push_back(name);
    }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> scenes(argv + 1, argv + argc);
  if (scenes.empty()) scenes = BuildList();
  std::printf("%d frames of each level at 60 Hz, headless; per-frame CPU in ms\n", kFrames);
  std::fflush(stdout);
  for (const std::string& scene : scenes) {
    pid_t child = fork();
    if (child == 0) {
      RunLevel(scene);
      std::fflush(stdout);
      _exit(0);
    }
    int status = 0;
    if (child > 0) waitpid(child, &status, 0);
    if (child < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
      std::printf("%-16s stopped abnormally\n", scene.c_str());
  }
  return 0;
}
