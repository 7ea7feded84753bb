// The cost of the engine's frame dispatch: N behaviours with an empty Update
// through World::Step, against a raw loop of virtual calls over the same
// objects, in one run. Also N behaviours without an Update, which should cost
// nothing per frame. Run at several N, it prints how each cost grows for ten
// times the behaviours (near 10x for the Updates, near 1x without).
//
// Usage: bench_dispatch [N ...] [benchmark flags]   (default 1000 10000 100000)

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/testing/test_world.h"

namespace {

class EmptyUpdate : public Behaviour {
 public:
  void Update() override { benchmark::ClobberMemory(); }
};

class NoCallbacks : public Behaviour {};

struct Setup {
  TestWorld tw;
  std::vector<Behaviour*> raw;
  Setup(int count, bool withUpdate) {
    for (int i = 0; i < count; ++i) {
      GameObject* go = tw.Create("B");
      Behaviour* b = withUpdate ? static_cast<Behaviour*>(go->AddComponent<EmptyUpdate>())
                                : static_cast<Behaviour*>(go->AddComponent<NoCallbacks>());
      raw.push_back(b);
    }
    tw.dt = 0.01f;  // below the fixed step on most frames, like a 100 Hz display
    tw.Step(3);     // starts done, unused callbacks dropped from the lists
  }
};

// The engine frame and the raw loop call the very same objects: at large
// sizes the calls are bound by memory, and two worlds built one after the
// other lie differently in it.
std::unique_ptr<Setup> gShared;
int gSharedCount = 0;
Setup& Shared(int count) {
  if (!gShared || gSharedCount != count) {
    gShared.reset();
    gShared = std::make_unique<Setup>(count, true);
    gSharedCount = count;
  }
  return *gShared;
}

void EngineFrame(benchmark::State& state) {
  Setup& s = Shared(static_cast<int>(state.range(0)));
  for (auto _ : state) s.tw.Step();
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void RawVirtualLoop(benchmark::State& state) {
  Setup& s = Shared(static_cast<int>(state.range(0)));
  for (auto _ : state)
    for (Behaviour* b : s.raw) b->Update();
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void EngineFrameNoUpdate(benchmark::State& state) {
  gShared.reset();
  Setup s(static_cast<int>(state.range(0)), false);
  for (auto _ : state) s.tw.Step();
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void EngineFrameEmptyWorld(benchmark::State& state) {
  TestWorld tw;
  tw.dt = 0.01f;
  for (auto _ : state) tw.Step();
}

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
  // Leading numbers are the sizes; the rest goes to the benchmark library.
  std::vector<int> sizes;
  std::vector<char*> rest = {argv[0]};
  for (int i = 1; i < argc; ++i)
    if (argv[i][0] >= '0' && argv[i][0] <= '9')
      sizes.push_back(std::max(1, std::atoi(argv[i])));
    else
      rest.push_back(argv[i]);
  if (sizes.empty()) sizes = {1000, 10000, 100000};
  for (int n : sizes) {
    benchmark::RegisterBenchmark("EngineFrame", EngineFrame)->Arg(n);
    benchmark::RegisterBenchmark("RawVirtualLoop", RawVirtualLoop)->Arg(n);
    benchmark::RegisterBenchmark("EngineFrameNoUpdate", EngineFrameNoUpdate)->Arg(n);
  }
  benchmark::RegisterBenchmark("EngineFrameEmptyWorld", EngineFrameEmptyWorld);
  int restCount = static_cast<int>(rest.size());
  benchmark::Initialize(&restCount, rest.data());
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  gShared.reset();
  auto t = [&](const std::string& name, int n) {
    auto it = reporter.times.find(n ? name + "/" + std::to_string(n) : name);
    return it == reporter.times.end() ? 0.0 : it->second;
  };
  const double empty = t("EngineFrameEmptyWorld", 0);
  std::printf("\n");
  int lastN = 0;
  for (int n : sizes) {
    const double engine = t("EngineFrame", n), raw = t("RawVirtualLoop", n), none = t("EngineFrameNoUpdate", n);
    if (raw <= 0) continue;
    std::printf("%7d behaviours: engine frame / raw virtual loop %.2fx (aim <= 1.5x)", n, engine / raw);
    if (none > 0 && empty > 0) std::printf("; without Updates / empty world %.2fx (aim ~1x)", none / empty);
    if (lastN && t("RawVirtualLoop", lastN) > 0) {
      std::printf("  growth for %.0fx: engine %.1fx raw %.1fx", double(n) / lastN, engine / t("EngineFrame", lastN),
                  raw / t("RawVirtualLoop", lastN));
      if (none > 0 && t("EngineFrameNoUpdate", lastN) > 0)
        std::printf(" without Updates %.1fx", none / t("EngineFrameNoUpdate", lastN));
    }
    std::printf("\n");
    lastN = n;
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("peak resident memory: %.1f MB\n", usage.ru_maxrss / 1024.0);
  benchmark::Shutdown();
  return 0;
}
