#include "game/player/NewPlayer.h"

#include "game/checkout/Cashier.h"
#include "game/checkout/CollectMoney.h"
#include "game/checkout/MoneyPiile.h"
#include "game/core/GameManager.h"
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
  if (!kaam1) ++slapped;
  StartCashierWorkAfterDelay();
  if (SoundManager* sm = SoundManager::instance.get()) sm->PlaySound(sm->Slot(kSlapSound));
}

void NewPlayer::StartCashierWorkAfterDelay() {
  object()->SetTag("MoneyReciver");
  kaam1 = true;
  hb::Log::Info("Farmer started working");
  if (hb::ParticleEffect* s = sleep1.get()) s->Stop();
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
  if (!piile || takingMoney || piile->currentQuantity <= 0) return;
  if (Cashier* c = cashier.get(); c && c->isTaking) return;
  StartRoutine(DelayTake(piile));
}

hb::Routine NewPlayer::DelayTake(hb::Ref<MoneyPiile> piile) {
  takingMoney = true;
  if (CollectOnePack(piile.get(), transform().position())) co_await hb::NextFrame();
  takingMoney = false;
}

void NewPlayer::OnTriggerStay(hb::TriggerVolume& other) {
  hb::SceneObject* o = other.object();
  if (o->CompareTag("MoneyPile"))
    if (MoneyPiile* p = o->GetComponent<MoneyPiile>()) TakeMyMoney(p);
}

void NewPlayer::OnTriggerEnter(hb::TriggerVolume& other) {
  hb::SceneObject* o = other.object();
  if (o->CompareTag("MoneyPile")) {
    if (MoneyPiile* p = o->GetComponent<MoneyPiile>()) p->ReCalculatePos();
  }
  if (o->CompareTag("Unlock"))
    if (UIManager* ui = UIManager::instance.get()) ui->shouldShowUnlockReward = true;
  GameManager* gm = GameManager::instance.get();
  if (o->name == "PlayerWithCar" && o != object() && spawnTime > 3 && gm && gm->level > 2)
    if (UIManager* ui = UIManager::instance.get())
      if (hb::SceneObject* car = ui->CarUI.get()) car->SetActive(true);
}

void NewPlayer::OnTriggerExit(hb::TriggerVolume& other) {
  hb::SceneObject* o = other.object();
  if (o->CompareTag("MoneyPile"))
    if (MoneyPiile* p = o->GetComponent<MoneyPiile>()) p->ReCalculatePos();
}
