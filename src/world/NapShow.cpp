/*
 * Polls a particle effect each frame and treats its emitting state as being asleep. A change of
 * state switches the Zs, the snore, the animator flag and an optional extra object once. While
 * asleep, one clock then places the Zs, and the player's distance sets the snore's volume.
 */
#include "world/NapShow.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/Animator.h"
#include "platform/anim/ParticleEffect.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/ui/Text.h"

namespace world {

void NapShow::Update() {
  const hb::ParticleEffect* e = effect.get();
  const bool now = e && e->isEmitting();
  // Acts on a change alone, so Play is not repeated each frame; resetting the clock starts each
  // nap with the same spacing.
  if (now != asleep_) {
    asleep_ = now;
    time_ = 0;
    for (auto& z : zs)
      if (hb::WorldText* t = z.get()) t->object()->SetActive(now);
    if (hb::AudioSource* s = snore.get()) {
      if (now)
        s->Play();
      else
        s->Stop();
    }
    if (hb::Animator* a = animator.get()) a->SetBool("Sleeping", now);
    if (hb::SceneObject* w = whileAsleep.get()) w->SetActive(now);
  }
  if (!asleep_) return;
  time_ += hb::Time::deltaTime();
  // Each Z drifts up and sideways, grows, and fades out; they follow one
  // another a third of the way apart.
  const float n = float(std::max<size_t>(1, zs.size()));
  for (size_t i = 0; i < zs.size(); ++i) {
    hb::WorldText* t = zs[i].get();
    if (!t) continue;
    const float phase = std::fmod(time_ / kRiseSeconds + float(i) / n, 1.0f);
    t->object()->transform.localPosition = {0.2f + 0.4f * phase, 0.2f + 1.1f * phase, 0};
    t->worldHeight = 0.5f + 0.4f * phase;
    // Fades in over the first 15 percent, then falls to 0 at phase 1, so the jump back down is not
    // seen.
    t->color.a = phase < 0.15f ? phase / 0.15f : 1.0f - (phase - 0.15f) / 0.85f;
  }
  if (hb::AudioSource* s = snore.get()) {
    // With no player the distance equals hearingDistance, which gives volume 0.
    float d = hearingDistance;
    if (hb::SceneObject* p = hb::FindWithTag("Player"))
      d = hb::Distance(p->transform.position(), transform().position());
    s->SetVolume(snoreVolume * std::clamp(1.0f - d / hearingDistance, 0.0f, 1.0f));
  }
}

}  // namespace world
