/*
 * Runs a work and sleep cycle on timers: a random delay ends in StopCashierWork, and doit starts
 * work again with a new delay. The kaam1 flag and the object's tag change together at each switch.
 * Separately, trigger contacts start money collection, with takingMoney shared between the check
 * and the collecting step.
 */
#include "game/player/NewPlayer.h"

#include "game/checkout/Cashier.h"
#include "game/checkout/CollectMoney.h"
#include "game/checkout/MoneyPiile.h"
#include "game/core/GameManager.h"
#include "game/player/CollectorContacts.h"
#include "game/shell/SoundManager.h"
#include "game/ui/BannerSlide.h"
#include "game/ui/UIManager.h"
#include "platform/anim/ParticleEffect.h"
#include "platform/core/Engine.h"
#include "platform/physics/TriggerVolume.h"

namespace {
constexpr int kSlapSound = 12;
float WorkDelay() { return hb::Random::Range(NewPlayer::kMinWorkSeconds, NewPlayer::kMaxWorkSeconds); }
}  // namespace

void NewPlayer::Start() {
  kaam1 = true;
  if (hb::SceneObject* b = stealingUI.get()) b->SetActive(false);
}

void NewPlayer::StartCycle() {
  initialized = true;
  // This first timer is not kept: a slap does not cancel it.
  StartRoutine(StopWorkAfterDelay(WorkDelay()));
  kaam1 = true;
  object()->SetTag("MoneyReciver");
}

void NewPlayer::Update() {
  // Update and Initialize share the initialized flag, so whichever comes first starts the cycle
  // and the other does nothing.
  if (initialized || !object()->activeInHierarchy()) return;
  StartCycle();
  hb::Log::Info("Initialized from Update()");
}

void NewPlayer::Initialize() {
  if (!initialized) StartCycle();
}

void NewPlayer::FixedUpdate() {
  if (Custmer && ResetPosition) Custmer->transform.SetPosition(ResetPosition->transform.position());
}

void NewPlayer::doit() {
  // Counted before the restart below sets kaam1; a slap while she is awake is not counted but
  // still renews her timer.
  if (!kaam1) ++slapped;
  StartCashierWorkAfterDelay();
  if (SoundManager* sm = SoundManager::instance.get()) sm->PlaySound(sm->Slot(kSlapSound));
}

void NewPlayer::StartCashierWorkAfterDelay() {
  object()->SetTag("MoneyReciver");
  kaam1 = true;
  hb::Log::Info("Farmer started working");
  if (hb::ParticleEffect* s = sleep1.get()) s->Stop();
  // The kept timer is cancelled before its handle is overwritten, so repeated slaps do not pile up
  // timers started here.
  if (stopWorkRoutine) StopRoutine(stopWorkRoutine);
  stopWorkRoutine = StartRoutine(StopWorkAfterDelay(WorkDelay()));
}

void NewPlayer::StopCashierWork() {
  kaam1 = false;
  sleptAt = hb::Time::time();
  object()->SetTag("NO");
  if (hb::ParticleEffect* s = sleep1.get()) s->Play();
  if (stealingUI) HandleStealingUI();
}

hb::Routine NewPlayer::StopWorkAfterDelay(float delay) {
  co_await hb::Wait(delay);
  StopCashierWork();
}

hb::Routine NewPlayer::StatWorkAfterDelay(float delay) {
  co_await hb::Wait(delay);
  StartCashierWorkAfterDelay();
}

void NewPlayer::HandleStealingUI() {
  if (!stealingUI) {
    hb::Log::Warning("Stealing UI not assigned!");
    return;
  }
  StartRoutine(SlideBanner(stealingUI, "Stealing UI hidden after animation."));
}

void NewPlayer::TakeMyMoney(MoneyPiile* piile) {
  // Trigger stay calls this repeatedly during a contact, so the check comes before a routine is
  // started.
  if (MayCollectFrom(piile, takingMoney, cashier.get())) StartRoutine(DelayTake(piile));
}

hb::Routine NewPlayer::DelayTake(hb::Ref<MoneyPiile> piile) {
  // Not a coroutine itself: it hands back the routine of CollectStep, with her position read at
  // the moment of the call.
  return CollectStep(takingMoney, piile, transform().position());
}

void NewPlayer::OnTriggerStay(hb::TriggerVolume& other) {
  hb::SceneObject* o = other.object();
  if (o->CompareTag("MoneyPile"))
    if (MoneyPiile* p = o->GetComponent<MoneyPiile>()) TakeMyMoney(p);
}

void NewPlayer::OnTriggerEnter(hb::TriggerVolume& other) { CollectorTouches(object(), other.object(), spawnTime); }

void NewPlayer::OnTriggerExit(hb::TriggerVolume& other) { CollectorLeaves(other.object()); }
