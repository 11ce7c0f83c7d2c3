/*
 * Takes money from the player on a looping tween sequence and shows each unit as a coin in flight.
 * Start builds the loop, DeductMoney is its one callback, and PauseDeduction and ResumeDeduction
 * halt and continue that same sequence, keeping the sleep animation and isPaused in step with it.
 * OnDestroy kills the loop, so it does not outlive the zombie.
 */
#include "game/events/ZombieManager.h"

#include "game/core/GameManager.h"
#include "platform/anim/Animator.h"
#include "platform/anim/ParticleEffect.h"
#include "platform/core/Engine.h"
#include "platform/physics/TriggerVolume.h"

void ZombieManager::OnCreate() { instance = hb::Ref<ZombieManager>(this); }

void ZombieManager::Start() {
  animator = object()->GetComponent<hb::Animator>();
  boxCollider = object()->GetComponent<hb::BoxVolume>();
  // The callback runs from the tween system, so it holds a reference it can test rather than
  // `this`.
  hb::Ref<ZombieManager> self(this);
  // The sequence starts at once: the first drain is right away, then one every
  // 2 s.
  deductionSequence = hb::Tweens::NewSequence(object());
  deductionSequence->AppendCallback([self] {
    if (self) self->DeductMoney();
  });
  deductionSequence->AppendInterval(2.0f);
  deductionSequence->SetLoops(-1, hb::LoopType::Restart);
  isPaused = false;
}

void ZombieManager::DeductMoney() {
  GameManager* gm = GameManager::instance.get();
  if (!gm || !(gm->money > 0)) return;
  // A balance between 0 and 1 ends below 0; the next step then stops.
  gm->money -= 1;
  drained += 1;
  // The coin is only for show: the money has been taken by now, with or without a template.
  if (!moneyTemplate) return;
  hb::SceneObject* coin = hb::Instantiate(moneyTemplate, kCoinStart, hb::Quat::Identity());
  const hb::Vec3 s = kCoinStart, e = kCoinEnd;
  // Middle control point of a curve, lifted 0.47 above the halfway point. The nested Lerp calls
  // pass below it: at t = 0.5 the coin is 0.235 up, at a height of -1.035.
  const hb::Vec3 m = (s + e) * 0.5f + hb::Vec3{0, 0.47f, 0};
  hb::Ref<hb::SceneObject> coinRef(coin);
  hb::Tweens::Value(
      0, 1, moveDuration,
      [coinRef, s, m, e](float t) {
        if (!coinRef) return;
        t = hb::Clamp01(t);
        coinRef->transform.SetPosition(hb::Lerp(hb::Lerp(s, m, t), hb::Lerp(m, e, t), t));
      },
      coin)
      ->SetEase(hb::Ease::Linear)
      ->OnComplete([coinRef] {
        if (coinRef) hb::Destroy(coinRef.get());
      });
}

void ZombieManager::PauseDeduction() {
  // The sequence exists only between Start and OnDestroy; a call outside that span changes
  // nothing.
  if (!deductionSequence) return;
  deductionSequence->Pause();
  if (hb::ParticleEffect* z = zzz.get()) {
    z->Stop(true);
    z->Play();
  }
  if (animator) animator->SetBool("Sleep", true);
  isPaused = true;
  ++sleeps;
}

void ZombieManager::ResumeDeduction() {
  if (!deductionSequence) return;
  deductionSequence->Play();
  if (hb::ParticleEffect* z = zzz.get()) z->Stop();
  if (animator) animator->SetBool("Sleep", false);
  isPaused = false;
}

void ZombieManager::OnDestroy() {
  if (deductionSequence) deductionSequence->Kill();
  deductionSequence = nullptr;
  if (instance.get() == this) instance = nullptr;
}
