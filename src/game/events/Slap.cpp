/*
 * Links the HUD's zombie button to the zombie: a press pauses its money drain and starts a routine
 * that resumes it after kSleepSeconds. The zombie is looked up afresh at both moments, since it
 * may be missing.
 */
#include "game/events/Slap.h"

#include "game/events/ZombieManager.h"
#include "game/ui/UIManager.h"

void Slap::OnCreate() {
  instance = hb::Ref<Slap>(this);
  // The HUD's zombie button (pressedzombie) ends here.
  UIManager::onZombieButtonPressed = [] {
    if (Slap* s = instance.get()) s->OnZombieButtonPressed();
  };
}

void Slap::OnDestroy() {
  if (instance.get() != this) return;
  instance = nullptr;
  UIManager::onZombieButtonPressed = nullptr;
}

void Slap::OnZombieButtonPressed() {
  if (ZombieManager* z = ZombieManager::instance.get()) z->PauseDeduction();
  StartRoutine(WakeLater());
}

hb::Routine Slap::WakeLater() {
  co_await hb::Wait(kSleepSeconds);
  if (ZombieManager* z = ZombieManager::instance.get()) z->ResumeDeduction();
}
