// A farm worker's naps. It works 100 to 300 s, then falls asleep where it
// stands until the player slaps it. Asleep its agent is off (it stands
// still) and so is its collision volume, so it leaves every place's volume
// and no place counts it as its worker.
//
// The first timer of each start is not kept: it cannot be stopped, and a
// worker started twice (its own first frame and the ad pad that hired it)
// carries two of them. A slap stops only the timer it armed itself.
#include "game/npc/AIController.h"
#include "platform/anim/Animator.h"
#include "platform/anim/ParticleEffect.h"
#include "platform/core/Engine.h"
#include "platform/physics/TriggerVolume.h"

namespace {
float NapDelay() { return hb::Random::Range(AIController::kMinWorkSeconds, AIController::kMaxWorkSeconds); }
}  // namespace

void AIController::getitstart() {
  if (!famer) return;
  StartRoutine(StopWorkAfterDelay(NapDelay()));
  kaam = true;
}

hb::Routine AIController::StopWorkAfterDelay(float delay) {
  co_await hb::Wait(delay);
  StopFarmerWork();
}

void AIController::StopFarmerWork() {
  if (!famer) return;
  if (animator) {
    animator->SetBool("Sleeping", true);
    animator->SetBool("Work", false);
  }
  kaam = false;
  sleptAt = hb::Time::time();
  working = takingMat = harvesting = false;
  ShowTool(false);
  if (cps) cps->SetEnabled(false);
  if (sleep) sleep->Play();
}

void AIController::StartFarmerWorkAfterDelay() {
  if (!famer) return;
  if (animator) animator->SetBool("Sleeping", false);
  kaam = true;
  // Whatever it was about to do when it dozed off, it chooses afresh.
  working = takingMat = harvesting = false;
  if (cps) cps->SetEnabled(true);
  if (sleep) sleep->Stop();
  if (stopWorkRoutine) StopRoutine(stopWorkRoutine);
  stopWorkRoutine = StartRoutine(StopWorkAfterDelay(NapDelay()));
}

void AIController::doit() {
  if (famer && !kaam) ++slapped;
  StartFarmerWorkAfterDelay();
}
