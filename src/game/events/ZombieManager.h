#pragma once
// The zombie: it stands in the world and takes one unit of the player's money
// every 2 s, each shown as a coin hopping away from it, until the zombie
// button puts it to sleep (Slap); 60 s later it wakes and drains again.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Template.h"
#include "platform/tween/Tween.h"

namespace hb {
class ParticleEffect;
class BoxVolume;
class Animator;
}  // namespace hb

class ZombieManager : public hb::Component {
 public:
  hb::SequencePtr deductionSequence;
  static inline hb::Ref<ZombieManager> instance;
  hb::Ref<hb::ParticleEffect> zzz;
  hb::Ref<hb::BoxVolume> boxCollider;
  hb::Ref<hb::Animator> animator;
  hb::Template moneyTemplate;  // the coin; optional
  float moveDuration = 0.5f;
  bool isPaused = false;

  // Running totals for the state summary: money taken, sleeps begun.
  float drained = 0;
  int32_t sleeps = 0;

  // The coin's hop, in world coordinates on the ground beside the zombie.
  static constexpr hb::Vec3 kCoinStart{-1.5893972f, -1.27f, -29.85f};
  static constexpr hb::Vec3 kCoinEnd{-2.9093971f, -1.27f, -29.85f};

  void DeductMoney();
  void PauseDeduction();
  void ResumeDeduction();

  void OnCreate() override;
  void Start() override;
  void OnDestroy() override;
};
