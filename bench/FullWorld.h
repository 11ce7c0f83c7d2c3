#pragma once
// The whole world with every entry of the unlock order open: every area,
// shelf, checkout, field, pen and factory, as a save record that the
// gameplay scene loads.
#include <ctime>
#include <vector>

#include "game/core/GameData.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/store/SettingsStore.h"
#include "world/Sections.h"
#include "world/UnlockOrder.h"

namespace bench_world {

// A record with every money entry opened and the last one on offer paid.
inline void StoreEverythingOpen() {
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

inline void OpenScene(hb::Engine& e) {
  hb::Random::Seed(1);
  e.System<hb::AudioSystem>();
  e.System<hb::Input>();
  world::RegisterScenes(e);
  e.LoadScene("Haybrook");
  e.Frame(1.0 / 60);  // the load runs at the end of this frame
  e.Frame(1.0 / 60);  // the record is applied
}

// CPU time of this thread: on a shared machine a frame that was preempted
// reads long on the wall clock without having cost more.
inline double ThreadCpuMicros() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) * 1e6 + double(ts.tv_nsec) / 1e3;
}

}  // namespace bench_world
