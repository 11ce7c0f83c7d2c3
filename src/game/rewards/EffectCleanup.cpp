/*
 * Destroys its object on the first update that finds no particle effect playing there.
 */
#include "game/rewards/EffectCleanup.h"

#include "platform/anim/ParticleEffect.h"

void EffectCleanup::Update() {
  for (const hb::ParticleEffect* p : object()->GetComponentsInChildren<hb::ParticleEffect>())
    if (p->isPlaying()) return;
  hb::Destroy(object());
}
