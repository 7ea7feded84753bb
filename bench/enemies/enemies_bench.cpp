// 30 configurable enemies with radars patrolling and chasing a player who
// walks a loop through a pillared hall, headless. Prints the level's frame
// time as a share of a 16.7 ms budget, and what the radars' sight and hearing
// cost against the same physics queries issued bare (overlaps and rays, no
// game logic), measured in this run; and the peak resident memory.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>

#include "enemies/kestra/enemy_ai.h"
#include "enemies/kestra/enemy_radar.h"
#include "game/register_all.h"
#include "platform/core/transform.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/testing/test_world.h"

namespace {

using Json = nlohmann::json;
using Tarnel::Kestra::Enemy::AngleBetween;
using Tarnel::Kestra::Enemy::EnemyAI;
using Tarnel::Kestra::Enemy::EnemyRadar;

constexpr int kEnemies = 30;
constexpr float kBudgetMs = 16.7f;

Json Box(int id, Json pos, Json scale) {
  return {{"id", id},        {"name", "Block"}, {"static", true},
          {"position", pos}, {"scale", scale},  {"components", {{{"component", "BoxCollider"}}}}};
}

std::string Level() {
  Json objects = Json::array();
  objects.push_back(Box(1, {0, -0.5, 0}, {70, 1, 70}));
  int id = 10;
  for (int x = -3; x <= 3; ++x)
    for (int z = -3; z <= 3; ++z)
      if ((x + z) % 2 == 0) objects.push_back(Box(id++, {x * 8 + 4, 1.5, z * 8 + 4}, {1.2, 3, 1.2}));
  objects.push_back(
      {{"id", 500},
       {"name", "Player"},
       {"tag", "Player"},
       {"position", {0, 1, 0}},
       {"components",
        {{{"component", "CapsuleCollider"}, {"radius", 0.4}, {"height", 1.8}},
         {{"component", "AudioSource"}, {"clip", "audio/footstep_concrete_1.wav"}, {"loop", true}},
         {{"component", "Tarnel.Kestra.HealthAndDamage.PlayerHealthManager"}, {"startingHealth", 1e9}}}}});
  for (int i = 0; i < kEnemies; ++i) {
    const int root = 1000 + i * 10;
    const float x = (i % 6) * 9 - 22.5f, z = (i / 6) * 9 - 18;
    objects.push_back({{"id", root},
                       {"name", "Rig"},
                       {"components",
                        {{{"component", "Tarnel.Kestra.Enemy.AIData"}, {"randomPatroler", i % 2 == 1}},
                         {{"component", "Tarnel.Kestra.Enemy.KestraIdentifier"}}}}});
    for (int w = 0; w < 3; ++w)
      objects.push_back({{"id", root + 1 + w},
                         {"parent", root},
                         {"position", {x + (w == 1 ? 6 : 0), 0, z + (w == 2 ? 6 : 0)}},
                         {"components", {{{"component", "WaypointIdentifier"}}}}});
    objects.push_back({{"id", root + 5},
                       {"name", "Enemy"},
                       {"parent", root},
                       {"tag", "Enemy"},
                       {"position", {x, 1, z}},
                       {"components",
                        {{{"component", "CapsuleCollider"}, {"radius", 0.4}, {"height", 1.8}},
                         {{"component", "NavMeshAgent"}, {"baseOffset", 1}, {"radius", 0.4}},
                         {{"component", "AudioSource"}, {"playOnAwake", false}},
                         {{"component", "Tarnel.Kestra.Enemy.EnemyAI"}}}}});
  }
  return Json{{"objects", objects}}.dump();
}

struct Setup {
  std::unique_ptr<TestWorld> tw;
  Transform* player = nullptr;
  std::vector<EnemyRadar*> radars;
  int frame = 0;
  Setup() {
    RegisterAllClasses(Registry::Default());
    tw = std::make_unique<TestWorld>(GAME_ASSETS_DIR);
    tw->LoadSceneJson(Level());
    player = tw->world().Find("Player")->transform();
    tw->world().Find("Player")->GetComponent<AudioSource>()->Play();
    for (int i = 0; i < 120; ++i) Frame();  // patrols under way, radars started
    for (EnemyAI* ai : tw->world().FindObjectsOfType<EnemyAI>())
      if (ai->radar()) radars.push_back(ai->radar()->GetComponent<EnemyRadar>());
  }
  void Frame() {
    // The player walks a loop through the hall at 3 units per second.
    const float t = frame++ / 60.0f * 3 / 20;
    player->SetPosition(Vector3(std::cos(t) * 20, 1, std::sin(t) * 20));
    tw->Step();
  }
};

Setup& Shared() {
  static Setup s;
  return s;
}

void BM_LevelFrame(benchmark::State& state) {
  Setup& s = Shared();
  for (auto _ : state) s.Frame();
}

// The radars' own work: sight and hearing from each radar, as its frame does it.
void BM_RadarSenses(benchmark::State& state) {
  Setup& s = Shared();
  for (auto _ : state)
    for (EnemyRadar* r : s.radars) {
      if (!r->isActiveAndEnabled()) continue;
      r->whatIsInSight(r->transform(), 90, 12);
      r->canHear(r->transform(), 0.35f, 15);
    }
}

// The same queries issued bare: the sight overlap, a ray per collider in the
// cone, the hearing overlap.
void BM_RawQueries(benchmark::State& state) {
  Setup& s = Shared();
  Physics& physics = *s.tw->world().Get<Physics>();
  RaycastHit hit;
  for (auto _ : state)
    for (EnemyRadar* r : s.radars) {
      if (!r->isActiveAndEnabled()) continue;
      const Vector3 origin = r->transform()->position();
      const Vector3 forward = r->transform()->forward();
      for (Collider* c : physics.OverlapSphere(origin, 12)) {
        const Vector3 d = (c->transform()->position() - origin).Normalized();
        if (AngleBetween(d, forward) < 45) benchmark::DoNotOptimize(physics.Raycast(origin, d, hit, 12));
      }
      benchmark::DoNotOptimize(physics.OverlapSphere(origin, 15).size());
    }
}

BENCHMARK(BM_LevelFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RadarSenses)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawQueries)->Unit(benchmark::kMicrosecond);

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) times[r.benchmark_name()] = r.GetAdjustedRealTime();
  }
  std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto us = [&](const char* n) { return reporter.times.count(n) ? reporter.times[n] : 0.0; };
  const double frame = us("BM_LevelFrame"), senses = us("BM_RadarSenses"), raw = us("BM_RawQueries");
  int active = 0;
  for (EnemyRadar* r : Shared().radars) active += r->isActiveAndEnabled();
  std::printf("\n%d enemies chasing (%d radars on): frame %.0f us = %.1f%% of a %.1f ms frame (aim <= 10%%)\n",
              kEnemies, active, frame, frame / 10 / kBudgetMs, kBudgetMs);
  std::printf("radar sight and hearing / the same bare physics queries: %.2fx (%.0f us vs %.0f us a frame)\n",
              raw > 0 ? senses / raw : 0.0, senses, raw);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("peak resident memory: %.1f MB\n", usage.ru_maxrss / 1024.0);
  benchmark::Shutdown();
  return 0;
}
