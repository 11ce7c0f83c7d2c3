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

#include "game/core/GameData.h"
#include "game/npc/AIController.h"
#include "game/npc/CustomerSpawner.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/store/SettingsStore.h"
#include "world/CustomerTemplates.h"
#include "world/Sections.h"
#include "world/UnlockOrder.h"

namespace {

constexpr double kStep = 1.0 / 60.0;
constexpr int kCustomers = 15;

double ThreadCpuMicros() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) * 1e6 + double(ts.tv_nsec) / 1e3;
}

void StoreEverythingHired() {
  GameData r;
  const int32_t n = int32_t(world::MoneyUnlockOrder().size());
  for (int32_t i = 0; i < n; ++i) r.shopUnlocked.push_back(i);
  r.currentUnlocked = n - 1;
  r.level = 12;
  r.money = 1000;
  r.timeQuit = GameData::FormatTimeQuit(GameData::Now());
  r.productNumbers = std::vector<int32_t>(9, 12);
  r.stackNumbers = std::vector<int32_t>(9, 16);
  r.status = {-1};
  const int32_t ads = int32_t(world::AdUnlockOrder().size());
  for (int32_t i = 0; i + 1 < ads; ++i) r.videoAdShopUnlocked.push_back(i);
  hb::SettingsStore::Get().OpenInMemory();
  hb::SettingsStore::Get().SetString("GameData", r.ToJson());
}

std::vector<AIController*> Hands(hb::Engine& e) {
  std::vector<AIController*> v;
  for (AIController* ai : e.FindAll<AIController>())
    if (ai->famer || ai->shipper) v.push_back(ai);
  return v;
}

void BM_WorkersFullWorld(benchmark::State& state) {
  StoreEverythingHired();
  hb::Engine e;
  hb::Random::Seed(1);
  e.System<hb::AudioSystem>();
  e.System<hb::Input>();
  world::RegisterScenes(e);
  e.LoadScene("Haybrook");
  e.Frame(kStep);
  e.Frame(kStep);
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
    e.Frame(kStep);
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
