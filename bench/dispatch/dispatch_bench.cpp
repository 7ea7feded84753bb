// The cost of the engine's frame dispatch: 10,000 behaviours with an empty
// Update through World::Step, against a raw loop of virtual calls over the
// same objects, in one run. Also 10,000 behaviours without an Update, which
// should cost nothing per frame.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <vector>

#include "platform/testing/test_world.h"

namespace {

constexpr int kCount = 10000;

class EmptyUpdate : public Behaviour {
 public:
  void Update() override { benchmark::ClobberMemory(); }
};

class NoCallbacks : public Behaviour {};

struct Setup {
  TestWorld tw;
  std::vector<Behaviour*> raw;
  explicit Setup(bool withUpdate) {
    for (int i = 0; i < kCount; ++i) {
      GameObject* go = tw.Create("B");
      Behaviour* b = withUpdate ? static_cast<Behaviour*>(go->AddComponent<EmptyUpdate>())
                                : static_cast<Behaviour*>(go->AddComponent<NoCallbacks>());
      raw.push_back(b);
    }
    tw.dt = 0.01f;  // below the fixed step on most frames, like a 100 Hz display
    tw.Step(3);     // starts done, unused callbacks dropped from the lists
  }
};

void EngineFrame(benchmark::State& state) {
  Setup s(true);
  for (auto _ : state) s.tw.Step();
  state.SetItemsProcessed(state.iterations() * kCount);
}

void RawVirtualLoop(benchmark::State& state) {
  Setup s(true);
  for (auto _ : state)
    for (Behaviour* b : s.raw) b->Update();
  state.SetItemsProcessed(state.iterations() * kCount);
}

void EngineFrameNoUpdate(benchmark::State& state) {
  Setup s(false);
  for (auto _ : state) s.tw.Step();
  state.SetItemsProcessed(state.iterations() * kCount);
}

void EngineFrameEmptyWorld(benchmark::State& state) {
  TestWorld tw;
  tw.dt = 0.01f;
  for (auto _ : state) tw.Step();
}

BENCHMARK(EngineFrame);
BENCHMARK(RawVirtualLoop);
BENCHMARK(EngineFrameNoUpdate);
BENCHMARK(EngineFrameEmptyWorld);

// Collects the per-iteration times so the ratios can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& r : runs) times[r.benchmark_name()] = r.GetAdjustedRealTime();
  }
  std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto t = [&](const char* n) { return reporter.times.count(n) ? reporter.times[n] : 0.0; };
  if (t("RawVirtualLoop") > 0) {
    std::printf("\nengine frame / raw virtual loop (10,000 empty Updates): %.2fx (aim <= 1.5x)\n",
                t("EngineFrame") / t("RawVirtualLoop"));
    std::printf("engine frame without Updates / empty world: %.2fx (aim ~1x: no per-object cost)\n",
                t("EngineFrameNoUpdate") / std::max(t("EngineFrameEmptyWorld"), 1e-9));
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("peak resident memory: %.1f MB\n", usage.ru_maxrss / 1024.0);
  benchmark::Shutdown();
  return 0;
}
