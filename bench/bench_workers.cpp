// The hired help at full strength: the whole world open, five farm workers
// (the three hired ones and two more in the fields), two shippers, the hired
// cashier and 15 customers. Headless, one core. Reports microseconds per
// frame (mean and 99th percentile, CPU time of this thread) and the surveys'
// share: one round of every worker's survey, and what that costs per frame
// at their pace (farm workers every 1 s, shippers every 2 s, at 60 frames a
// second).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <vector>

#include "FullWorld.h"
#include "game/npc/AIController.h"
#include "world/CustomerTemplates.h"

namespace {

using bench_world::ThreadCpuMicros;

constexpr double kStep = 1.0 / 60.0;
constexpr int kCustomers = 15;

// Kept out of line so a profiler can count only the measured frames
// (valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*WorkersFrame*').
[[gnu::noinline]] void WorkersFrame(hb::Engine& e) { e.Frame(kStep); }

std::vector<AIController*> Hands(hb::Engine& e) {
  std::vector<AIController*> v;
  for (AIController* ai : e.FindAll<AIController>())
    if (ai->famer || ai->shipper) v.push_back(ai);
  return v;
}

void BM_WorkersFullWorld(benchmark::State& state) {
  bench_world::StoreEverythingOpen();
  hb::Engine e;
  bench_world::OpenScene(e);
  // Two more farm workers in the fields, switched on like hired ones.
  {
    hb::ConstructionScope scope(e);
    hb::SceneObject* crew = e.CreateObject("ExtraCrew");
    world::BuildExtraFarmWorker("Farm", crew, {-22, -1.27f, 0});
    world::BuildExtraFarmWorker("Farm", crew, {-34, -1.27f, -6});
  }
  e.RunFor(20.0, kStep);
  // Customers topped up to 15 (the spawner keeps at most one per shop and three more).
  for (int i = int(e.FindAllWithTag("Customer").size()); i < kCustomers; ++i)
    e.Instantiate(world::CustomerTemplate(i % 2), hb::Vec3{float(i % 5) * 2 - 4, -1.27f, 14}, hb::Quat::Identity());
  e.Frame(kStep);
  state.counters["customers"] = double(e.FindAllWithTag("Customer").size());

  std::vector<double> cpu;
  for (auto _ : state) {
    const double c0 = ThreadCpuMicros();
    WorkersFrame(e);
    cpu.push_back(ThreadCpuMicros() - c0);
  }
  std::vector<AIController*> hands = Hands(e);
  int farmers = 0, shippers = 0;
  double farmSurvey = 0, shipSurvey = 0;
  constexpr int kRounds = 200;
  for (int r = 0; r < kRounds; ++r)
    for (AIController* ai : hands) {
      const double c0 = ThreadCpuMicros();
      if (ai->famer)
        ai->FindFarmsThatNeedsWorker();
      else
        ai->GetAllShelvesAndStacks();
      (ai->famer ? farmSurvey : shipSurvey) += ThreadCpuMicros() - c0;
    }
  for (AIController* ai : hands) (ai->famer ? farmers : shippers) += 1;
  farmSurvey /= kRounds;
  shipSurvey /= kRounds;

  double total = 0;
  for (double x : cpu) total += x;
  std::sort(cpu.begin(), cpu.end());
  state.counters["frame_mean_cpu_us"] = cpu.empty() ? 0 : total / double(cpu.size());
  state.counters["frame_p99_cpu_us"] = cpu.empty() ? 0 : cpu[cpu.size() * 99 / 100];
  state.counters["survey_round_farm_us"] = farmSurvey;
  state.counters["survey_round_ship_us"] = shipSurvey;
  state.counters["survey_per_frame_us"] = farmSurvey / 60.0 + shipSurvey / 120.0;
  state.counters["farmers"] = farmers;
  state.counters["shippers"] = shippers;
}
BENCHMARK(BM_WorkersFullWorld)->Iterations(30 * 60)->Unit(benchmark::kMicrosecond);

}  // namespace
