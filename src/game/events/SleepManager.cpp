/*
 * Watches the hired staff each frame until one is found asleep, then stores that the hint was
 * given, fills in the message and slides the panel in. `triggered` ends the watching for this run,
 * and Start sets it again from the stored key in later ones.
 */
#include "game/events/SleepManager.h"

#include "game/npc/AIController.h"
#include "game/player/NewPlayer.h"
#include "game/shell/LanguageManager.h"
#include "game/ui/BannerSlide.h"
#include "platform/core/Engine.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Text.h"

namespace {

// Searches depth first, the object itself before its children, and returns null when there is no
// text anywhere below it.
hb::Text* FirstText(hb::SceneObject* o) {
  if (auto* t = o->GetComponent<hb::Text>()) return t;
  for (hb::SceneObject* c : o->children())
    if (hb::Text* t = FirstText(c)) return t;
  return nullptr;
}

}  // namespace

void SleepManager::Start() {
  // The message is looked for in the panel's second child; with fewer children messageText stays
  // empty and the panel slides in with its text untouched.
  if (hb::SceneObject* panel = targetToEnable.get(); panel && panel->childCount() > 1)
    messageText = FirstText(panel->child(1));
  if (hb::SettingsStore::Get().GetInt(kKey, 0) == 1) triggered = true;
}

void SleepManager::Update() {
  if (triggered) return;
  // A hand switched on this frame has not started yet: its flag does not
  // say it is awake until it has (a restored game switches them on mid-frame).
  bool cashierAsleep = false;
  for (NewPlayer* n : hb::FindAll<NewPlayer>())
    if (n->started() && !n->kaam1) cashierAsleep = true;
  bool farmerAsleep = false;
  for (AIController* ai : hb::FindAll<AIController>())
    if (ai->famer && ai->started() && !ai->kaam) farmerAsleep = true;
  if (!cashierAsleep && !farmerAsleep) return;
  triggered = true;
  hb::SettingsStore& store = hb::SettingsStore::Get();
  // Stored before the panel moves, so a run that ends during the slide does not show the hint
  // again.
  store.SetInt(kKey, 1);
  store.Save();
  if (hb::Text* t = messageText.get()) {
    // With both asleep the cashier's message wins. An id of -1 or a missing language service falls
    // through to the English text.
    const int32_t id = cashierAsleep ? cashierMessageId : farmerMessageId;
    if (LanguageManager* lm = LanguageManager::instance.get(); lm && id >= 0)
      lm->SetText(id, t, false);
    else
      t->text = cashierAsleep ? kCashierMessage : kFarmerMessage;
  }
  hb::Log::Info("Sleep detected \u2014 showing UI with message.");
  HandleStealingUI();
}

void SleepManager::HandleStealingUI() {
  if (!targetToEnable) {
    hb::Log::Warning("Target to enable is not assigned.");
    return;
  }
  StartRoutine(SlideBanner(targetToEnable, "Stealing UI hidden again after animation."));
}
