#include "game/core/ResetGameManager.h"

#include <algorithm>

#include "game/core/DataManager.h"
#include "platform/store/SettingsStore.h"

void ResetGameManager::OnCreate() {
  hb::SettingsStore &store = hb::SettingsStore::Get();
  if (!store.HasKey(MultiplierForReset))
    store.SetInt(MultiplierForReset, 1);
}

void ResetGameManager::ResetGameProgress() {
  hb::SettingsStore &store = hb::SettingsStore::Get();
  // A missing or broken multiplier counts as 1: 0 would make every pad free.
  const int64_t m = std::max<int64_t>(store.GetInt(MultiplierForReset, 0), 1);
  store.DeleteAll();
  store.SetInt(MultiplierForReset,
               int32_t(std::min<int64_t>(2 * m, kMaxMultiplier)));
  // From here on a save would bring the wiped record back.
  DataManager::savingBlocked = true;
  store.Save();
  hb::Engine::Get().LoadScene("splash");
}
