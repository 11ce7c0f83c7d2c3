#include "game/events/Slap.h"

#include "game/events/ZombieManager.h"

void Slap::OnCreate() { instance = hb::Ref<Slap>(this); }

void Slap::OnDestroy() {
  if (instance.get() == this) instance = nullptr;
}

void Slap::OnZombieButtonPressed() {
  if (ZombieManager *z = ZombieManager::instance.get()) z->PauseDeduction();
  StartRoutine(WakeLater());
}

hb::Routine Slap::WakeLater() {
  co_await hb::Wait(kSleepSeconds);
  if (ZombieManager *z = ZombieManager::instance.get()) z->ResumeDeduction();
}
