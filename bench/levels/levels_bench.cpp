// Every level of the build list, headless, for 600 frames at 60 Hz with a
// walk through it (forward with a turn now and then, a jump, both hands
// fired), each in its own process so its memory is its own. Per frame: the
// time spent in physics, animation, navigation and rendering (timed by
// markers the world runs on either side of each system) and the rest, which
// is game logic; then peak resident memory and load time; then the art's
// weight: the most triangles and draw calls of any frame (shadow maps
// included) and the rigged models posed each frame (a creature with its eyes
// is one). Printed against a
// phone's budget (docs/engine.md, "Art budget").
//
// Then the render pass: each scene drawn off-screen on the GLES3 device at a
// phone's 1170 x 540, on its default quality level, the same walk, each frame
// finished on the GPU before the clock stops. One line per scene:
// "render NAME RATIO", its frame time over the median level's in the same run
// (the Title and the level list are menus, not levels), with the same ratio
// of processor time (every thread's, the software GPU's too, which a loaded
// machine sways less), its draw calls, triangles, texture memory and shadow
// casters.
//
// With --breakdown SCENE it draws that scene the same way with one part left
// out at a time (the shadows, the post pass, the interface, the fog, each
// light) and prints what each part costs, alternating the variants round by
// round like the scenes above.
//
// Usage: bench_levels [--logic | --render] [SCENE ...]   (default: both passes, the whole build list)
//        bench_levels --breakdown SCENE

#include <GLES3/gl3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "game/register_all.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/input/input.h"
#include "platform/render/effects.h"
#include "platform/render/light.h"
#include "platform/render/renderer.h"
#include "platform/render/skinned_mesh.h"
#include "platform/testing/test_world.h"
#include "platform/ui/canvas.h"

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
  // A creature is one rigged model: its eyes (a rigged part on a child of the
  // body) ride the body's joints and pose a few dozen vertices with them.
  const auto meshes = tw->FindObjectsOfType<SkinnedMesh>();
  int skinned = 0;
  for (SkinnedMesh* m : meshes) {
    bool riding = false;
    for (Transform* t = m->transform()->parent(); t && !riding; t = t->parent())
      riding = t->gameObject()->GetComponent<SkinnedMesh>() != nullptr;
    if (!riding) ++skinned;
  }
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
      "%-16s art: triangles %lld (budget %lld) %s | draw calls %d (budget %d) %s | rigged models %d (budget %d) %s, "
      "%d skinned meshes with their parts\n",
      scene.c_str(), peakTriangles, kTriangleBudget, peakTriangles <= kTriangleBudget ? "ok" : "OVER", peakDrawCalls,
      kDrawCallBudget, peakDrawCalls <= kDrawCallBudget ? "ok" : "OVER", skinned, kSkinnedBudget,
      skinned <= kSkinnedBudget ? "ok" : "OVER", static_cast<int>(meshes.size()));
  std::fflush(stdout);
}

constexpr int kRenderWarmFrames = 20;
constexpr int kRenderFrames = 40;
// Every scene once a round, so a change in the machine's load falls on all of
// them alike; each ratio is the median of its rounds.
constexpr int kRenderRounds = 3;
constexpr int kPhoneWidth = 1170, kPhoneHeight = 540;

// What a render child sends back through its pipe.
struct RenderResult {
  int ok = 0;
  double frameMs = 0;
  double cpuMs = 0;  // processor time of every thread (the software GPU's too), less swayed by other load
  int drawCalls = 0;
  long long triangles = 0;
  double textureMb = 0;
  int shadowCasters = 0;
  int shadowMapsKept = 0;  // of the measured frames
  int quality = -1;        // the level it was drawn at
  int msaa = 0;
  int width = 0, height = 0;  // what the scene drew at
  int lights = 0;
};

double ProcessCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// What a breakdown leaves out of the frame: nothing, the shadow map, the
// post pass, the interface (canvases and the immediate-mode pass), the fog,
// or light number kWithoutLight + i of the scene.
enum Variant { kWhole, kWithoutShadows, kWithoutPost, kWithoutInterface, kWithoutFog, kWithoutLight };

void LeaveOut(TestWorld& tw, int variant) {
  World& w = tw.world();
  if (variant == kWithoutShadows) QualitySettings::Of(w).SetShadows(false);
  if (variant == kWithoutPost)
    for (PostProcessVolume* v : w.FindObjectsOfType<PostProcessVolume>()) v->SetEnabled(false);
  if (variant == kWithoutInterface)
    for (Canvas* c : w.FindObjectsOfType<Canvas>()) c->gameObject()->SetActive(false);
  if (variant == kWithoutFog) RenderSettings::Of(w).fog = false;
  if (variant >= kWithoutLight) {
    std::vector<Light*> lights = w.FindObjectsOfType<Light>();
    const size_t i = static_cast<size_t>(variant - kWithoutLight);
    if (i < lights.size()) lights[i]->SetEnabled(false);
  }
}

RenderResult RenderLevel(const std::string& scene, int variant = kWhole) {
  RegisterAllClasses(Registry::Default());
  WorldOptions o = TestWorld::Options(GAME_ASSETS_DIR);
  o.renderOffscreen = true;
  o.screenWidth = kPhoneWidth;
  o.screenHeight = kPhoneHeight;
  TestWorld tw(o);
  // The phone's display has the one mode: a menu that picks "the current
  // resolution" must not pick a desktop's larger one.
  const Resolution phone{kPhoneWidth, kPhoneHeight, 60};
  Screen::Of(tw.world()).SetDisplayModes({phone}, phone);
  RenderResult r;
  if (!tw.LoadSceneFile(scene)) return r;
  Renderer* renderer = tw->Get<Renderer>();
  for (int f = 0; f < kRenderWarmFrames; ++f) {
    Walk(tw, f);
    tw.Step();
  }
  if (!renderer || !renderer->hasGpu()) return r;
  LeaveOut(tw, variant);
  tw.Step();
  glFinish();
  double total = 0;
  const double cpuBefore = ProcessCpuMs();
  for (int f = kRenderWarmFrames; f < kRenderWarmFrames + kRenderFrames; ++f) {
    Walk(tw, f);
    auto s = Clock::now();
    tw.Step();
    glFinish();
    total += Ms(Clock::now() - s);
    r.shadowMapsKept += renderer->stats().shadowMapsKept;
  }
  const Renderer::Stats& st = renderer->stats();
  r.ok = 1;
  r.frameMs = total / kRenderFrames;
  r.cpuMs = (ProcessCpuMs() - cpuBefore) / kRenderFrames;
  r.drawCalls = st.drawCalls;
  r.triangles = st.triangles;
  r.shadowCasters = st.shadowCasters;
  r.textureMb = renderer->TextureMemoryBytes() / (1024.0 * 1024.0);
  r.quality = QualitySettings::Of(tw.world()).GetQualityLevel();
  r.msaa = QualitySettings::Of(tw.world()).antiAliasing();
  r.width = Screen::Of(tw.world()).width();
  r.height = Screen::Of(tw.world()).height();
  r.lights = static_cast<int>(tw->FindObjectsOfType<Light>(true).size());
  return r;
}

// The menus and the Extras rooms are measured against the levels, not among them.
bool IsLevel(const std::string& scene) {
  for (const char* menu : {"Title", "LevelSelect", "GraphicsOptions", "ExtrasMenus"})
    if (scene == menu) return false;
  return true;
}

// One scene in a child process of its own, so its memory and GL state are its own.
RenderResult RenderInChild(const std::string& scene, int variant = kWhole) {
  RenderResult r;
  int fds[2];
  if (pipe(fds) != 0) return r;
  pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    RenderResult mine = RenderLevel(scene, variant);
    ssize_t n = write(fds[1], &mine, sizeof mine);
    _exit(n == static_cast<ssize_t>(sizeof mine) ? 0 : 1);
  }
  close(fds[1]);
  if (child > 0) {
    if (read(fds[0], &r, sizeof r) != static_cast<ssize_t>(sizeof r)) r = RenderResult();
    int status = 0;
    waitpid(child, &status, 0);
  }
  close(fds[0]);
  return r;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void RenderPass(const std::vector<std::string>& scenes) {
  std::printf("render pass: off-screen GLES3 at %dx%d, %d rounds of %d frames after %d, GPU finished each frame\n",
              kPhoneWidth, kPhoneHeight, kRenderRounds, kRenderFrames, kRenderWarmFrames);
  std::fflush(stdout);
  std::vector<RenderResult> last(scenes.size());
  // Per scene and round: the wall-clock ratio and the processor-time ratio.
  std::vector<std::vector<double>> ratios(scenes.size()), cpuRatios(scenes.size()), times(scenes.size());
  for (int round = 0; round < kRenderRounds; ++round) {
    std::vector<double> levels, levelsCpu;
    for (size_t i = 0; i < scenes.size(); ++i) {
      last[i] = RenderInChild(scenes[i]);
      if (last[i].ok && IsLevel(scenes[i])) {
        levels.push_back(last[i].frameMs);
        levelsCpu.push_back(last[i].cpuMs);
      }
      if (last[i].ok) times[i].push_back(last[i].frameMs);
    }
    const double median = Median(levels), medianCpu = Median(levelsCpu);
    for (size_t i = 0; i < scenes.size(); ++i) {
      if (last[i].ok && median > 0) ratios[i].push_back(last[i].frameMs / median);
      if (last[i].ok && medianCpu > 0) cpuRatios[i].push_back(last[i].cpuMs / medianCpu);
    }
  }
  std::vector<double> levelTimes;
  for (size_t i = 0; i < scenes.size(); ++i)
    if (IsLevel(scenes[i]) && !times[i].empty()) levelTimes.push_back(Median(times[i]));
  for (size_t i = 0; i < scenes.size(); ++i) {
    const RenderResult& r = last[i];
    if (!r.ok || ratios[i].empty()) {
      std::printf("render %s - (no GPU or did not load)\n", scenes[i].c_str());
      continue;
    }
    std::printf(
        "render %s %.2f | %.2f ms, processor time %.2f of the median level's, %d draw calls, %lld triangles, %.1f MB "
        "textures, %d shadow casters (map kept %d of %d frames), quality %d, msaa %d, %dx%d\n",
        scenes[i].c_str(), Median(ratios[i]), Median(times[i]), Median(cpuRatios[i]), r.drawCalls, r.triangles,
        r.textureMb, r.shadowCasters, r.shadowMapsKept, kRenderFrames, r.quality, r.msaa, r.width, r.height);
  }
  std::printf("render: median level %.2f ms\n", Median(levelTimes));
  std::fflush(stdout);
}

void Breakdown(const std::string& scene) {
  const RenderResult first = RenderInChild(scene);
  if (!first.ok) {
    std::printf("breakdown %s - (no GPU or did not load)\n", scene.c_str());
    return;
  }
  std::vector<std::string> names = {"whole frame", "shadows", "post pass", "interface", "fog"};
  for (int i = 0; i < first.lights; ++i) names.push_back("light " + std::to_string(i));
  std::vector<std::vector<double>> times(names.size()), cpu(names.size());
  constexpr int kRounds = 5;
  for (int round = 0; round < kRounds; ++round)
    for (size_t v = 0; v < names.size(); ++v) {
      RenderResult r = RenderInChild(scene, static_cast<int>(v));
      if (!r.ok) continue;
      times[v].push_back(r.frameMs);
      cpu[v].push_back(r.cpuMs);
    }
  const double whole = Median(times[kWhole]), wholeCpu = Median(cpu[kWhole]);
  std::printf("breakdown %s at %dx%d, quality %d, median of %d rounds: whole frame %.2f ms (processor %.2f ms)\n",
              scene.c_str(), kPhoneWidth, kPhoneHeight, first.quality, kRounds, whole, wholeCpu);
  for (size_t v = 1; v < names.size(); ++v) {
    const double without = Median(times[v]), withoutCpu = Median(cpu[v]);
    std::printf("breakdown %s without %-11s %.2f ms: it costs %5.2f ms (%3.0f%%), processor %5.2f ms (%3.0f%%)\n",
                scene.c_str(), names[v].c_str(), without, whole - without,
                whole > 0 ? 100 * (whole - without) / whole : 0, wholeCpu - withoutCpu,
                wholeCpu > 0 ? 100 * (wholeCpu - withoutCpu) / wholeCpu : 0);
  }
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
  bool logic = true, render = true;
  std::vector<std::string> scenes;
  if (argc == 3 && std::strcmp(argv[1], "--breakdown") == 0) {
    Breakdown(argv[2]);
    return 0;
  }
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--logic") == 0)
      render = false;
    else if (std::strcmp(argv[i], "--render") == 0)
      logic = false;
    else
      scenes.push_back(argv[i]);
  }
  if (scenes.empty()) scenes = BuildList();
  if (render && !logic) {
    RenderPass(scenes);
    return 0;
  }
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
  if (render) RenderPass(scenes);
  return 0;
}
