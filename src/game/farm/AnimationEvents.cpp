#include "game/farm/AnimationEvents.h"

#include <algorithm>

#include "game/rewards/EffectManager.h"
#include "game/shell/SoundManager.h"
#include "platform/anim/ParticleEffect.h"
#include "platform/core/Engine.h"

void AnimationEvents::Plant() {
  if (object()->name != kPlayerModelName) return;
  if (SoundManager* sm = SoundManager::instance.get())
    if (hb::ClipPtr clip = sm->Slot(kPlantSound)) sm->CreateSound(clip, transform().position(), 1.0f);
}

void AnimationEvents::RunTrail() {
  const EffectManager* em = EffectManager::instance.get();
  const hb::Template& trail = em && em->dustTrail ? em->dustTrail : dustTrail;
  if (!trail) return;
  hb::SceneObject* puff = hb::Instantiate(trail, object());
  puff->transform.localPosition = {0, 0, -0.04f};
  if (hb::ParticleEffect* fx = puff->GetComponentInChildren<hb::ParticleEffect>())
    if (!fx->isPlaying()) fx->Play();
  trails_.emplace_back(puff);
}

// A puff is done once its effect no longer plays (its last particle faded).
// One without an effect has nothing to wait for.
void AnimationEvents::SweepTrails(bool all) {
  std::erase_if(trails_, [all](hb::Ref<hb::SceneObject>& r) {
    hb::SceneObject* puff = r.get();
    if (!puff) return true;
    hb::ParticleEffect* fx = puff->GetComponentInChildren<hb::ParticleEffect>(true);
    if (all || !fx || !fx->isPlaying()) {
      hb::Destroy(puff);
      return true;
    }
    return false;
  });
}

void AnimationEvents::Update() { SweepTrails(false); }

// Back from being switched off: the puffs of then were cut short and never
// finish; they go now.
void AnimationEvents::OnEnable() { SweepTrails(true); }
