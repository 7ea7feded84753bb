// Configurable enemies with radars patrolling and chasing a player who walks a
// loop through a pillared hall, headless. Prints the level's frame time as a
// share of a 16.7 ms budget, and what the radars' sight and hearing cost
// against the same physics queries issued bare (overlaps and rays, no game
// logic), measured in this run; and the peak resident memory.
//
// The level grows with the enemies: every 30 get a hall of their own, side by
// side with a gap between them, and the player walks through the first. So
// ten times the enemies is ten halls of the same density, most of them only
// patrolling, every radar on: each cost should grow by no more than 10x for
// 10x the enemies.
//
// Usage: bench_enemies [enemies ...] [benchmark flags]   (default 30 300 3000)

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "enemies/kestra/ai_data.h"
#include "enemies/kestra/enemy_ai.h"
#include "enemies/kestra/enemy_radar.h"
#include "game/register_all.h"
#include "platform/core/transform.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/testing/test_world.h"

namespace {

using Json = nlohmann::json;
using Tarnel::Kestra::Enemy::AIData;
using Tarnel::Kestra::Enemy::AngleBetween;
using Tarnel::Kestra::Enemy::EnemyAI;
using Tarnel::Kestra::Enemy::EnemyRadar;

constexpr int kPerHall = 30;
constexpr float kHall = 70;
constexpr float kPitch = kHall + 2;  // a gap nothing walks across
constexpr float kBudgetMs = 16.7f;

int Halls(int enemies) { return (enemies + kPerHall - 1) / kPerHall; }

Vector3 HallOrigin(int hall, int halls) {
  const int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(halls))));
  return Vector3((hall % columns) * kPitch, 0, (hall / columns) * kPitch);
}

Json Box(int id, Json pos, Json scale) {
  return {{"id", id},        {"name", "Block"}, {"static", true},
          {"position", pos}, {"scale", scale},  {"components", {{{"component", "BoxCollider"}}}}};
}

std::string Level(int halls) {
  Json objects = Json::array();
  for (int h = 0; h < halls; ++h) {
    const Vector3 o = HallOrigin(h, halls);
    int id = 100000 + h * 100;
    objects.push_back(Box(id++, {o.x, -0.5, o.z}, {kHall, 1, kHall}));
    for (int x = -3; x <= 3; ++x)
      for (int z = -3; z <= 3; ++z)
        if ((x + z) % 2 == 0) objects.push_back(Box(id++, {o.x + x * 8 + 4, 1.5, o.z + z * 8 + 4}, {1.2, 3, 1.2}));
  }
  objects.push_back(
      {{"id", 500},
       {"name", "Player"},
       {"tag", "Player"},
       {"position", {0, 1, 0}},
       {"components",
        {{{"component", "CapsuleCollider"}, {"radius", 0.4}, {"height", 1.8}},
         {{"component", "AudioSource"}, {"clip", "audio/footstep_concrete_1.wav"}, {"loop", true}},
         {{"component", "Tarnel.Kestra.HealthAndDamage.PlayerHealthManager"}, {"startingHealth", 1e9}}}}});
  for (int i = 0; i < halls * kPerHall; ++i) {
    const int root = 1000 + i * 10;
    const Vector3 o = HallOrigin(i / kPerHall, halls);
    const int k = i % kPerHall;
    const float x = o.x + (k % 6) * 9 - 22.5f, z = o.z + (k / 6) * 9 - 18;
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
  int enemies = 0;
  int frame = 0;
  explicit Setup(int halls) : enemies(halls * kPerHall) {
    RegisterAllClasses(Registry::Default());
    tw = std::make_unique<TestWorld>(GAME_ASSETS_DIR);
    tw->LoadSceneJson(Level(halls));
    player = tw->world().Find("Player")->transform();
    tw->world().Find("Player")->GetComponent<AudioSource>()->Play();
    // Every radar stays on however far the player is, so the level's cost
    // grows with all of its enemies' senses rather than the few near him.
    for (AIData* data : tw->world().FindObjectsOfType<AIData>()) data->switchOffRadarDistance = 1e9f;
    for (int i = 0; i < 120; ++i) Frame();  // patrols under way, radars started
    for (EnemyAI* ai : tw->world().FindObjectsOfType<EnemyAI>())
      if (ai->radar()) radars.push_back(ai->radar()->GetComponent<EnemyRadar>());
  }
  void Frame() {
    // The player walks a loop through the first hall at 3 units per second.
    const float t = frame++ / 60.0f * 3 / 20;
    player->SetPosition(Vector3(std::cos(t) * 20, 1, std::sin(t) * 20));
    tw->Step();
  }
  int ActiveRadars() const {
    int active = 0;
    for (EnemyRadar* r : radars) active += r->isActiveAndEnabled();
    return active;
  }
};

// One level at a time: asking for another size lets the last one go.
std::unique_ptr<Setup> gSetup;
std::map<int, int> gActiveRadars;
Setup& Shared(int halls) {
  if (!gSetup || gSetup->enemies != halls * kPerHall) {
    gSetup.reset();
    gSetup = std::make_unique<Setup>(halls);
  }
  return *gSetup;
}

void BM_LevelFrame(benchmark::State& state) {
  Setup& s = Shared(static_cast<int>(state.range(0)));
  for (auto _ : state) s.Frame();
  gActiveRadars[s.enemies] = s.ActiveRadars();
}

// The radars' own work: sight and hearing from each radar, as its frame does it.
void BM_RadarSenses(benchmark::State& state) {
  Setup& s = Shared(static_cast<int>(state.range(0)));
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
  Setup& s = Shared(static_cast<int>(state.range(0)));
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
  // Leading numbers are the sizes (enemies, rounded up to whole halls); the
  // rest goes to the benchmark library.
  std::vector<int> halls;
  std::vector<char*> rest = {argv[0]};
  for (int i = 1; i < argc; ++i)
    if (argv[i][0] >= '0' && argv[i][0] <= '9')
      halls.push_back(Halls(std::max(1, std::atoi(argv[i]))));
    else
      rest.push_back(argv[i]);
  if (halls.empty()) halls = {1, 10, 100};
  for (int h : halls) {
    benchmark::RegisterBenchmark("BM_LevelFrame", BM_LevelFrame)->Arg(h)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_RadarSenses", BM_RadarSenses)->Arg(h)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_RawQueries", BM_RawQueries)->Arg(h)->Unit(benchmark::kMicrosecond);
  }
  int restCount = static_cast<int>(rest.size());
  benchmark::Initialize(&restCount, rest.data());
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  gSetup.reset();
  auto us = [&](const char* name, int h) {
    auto it = reporter.times.find(std::string(name) + "/" + std::to_string(h));
    return it == reporter.times.end() ? 0.0 : it->second;
  };
  std::printf("\n");
  int lastH = 0;
  for (int h : halls) {
    const double frame = us("BM_LevelFrame", h), senses = us("BM_RadarSenses", h), raw = us("BM_RawQueries", h);
    if (frame <= 0) continue;
    const int enemies = h * kPerHall;
    std::printf("%5d enemies in %3d halls (%d radars on): frame %.0f us = %.1f%% of a %.1f ms frame", enemies, h,
                gActiveRadars[enemies], frame, frame / 10 / kBudgetMs, kBudgetMs);
    if (h == 1) std::printf(" (aim <= 10%%)");
    std::printf("; radar sight and hearing / bare physics queries %.2fx (%.0f us vs %.0f us)",
                raw > 0 ? senses / raw : 0.0, senses, raw);
    if (lastH && us("BM_LevelFrame", lastH) > 0)
      std::printf("  growth for %.0fx: frame %.1fx senses %.1fx raw %.1fx", double(h) / lastH,
                  frame / us("BM_LevelFrame", lastH), senses / std::max(us("BM_RadarSenses", lastH), 1e-9),
                  raw / std::max(us("BM_RawQueries", lastH), 1e-9));
    std::printf("\n");
    lastH = h;
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("peak resident memory: %.1f MB\n", usage.ru_maxrss / 1024.0);
  benchmark::Shutdown();
  return 0;
}
