/*
 * Animates the truck while it is driven: bouncing body and cart, smoke, spinning wheels, engine
 * sound and fuel gauge. Start takes the mover and the player control from the parent object, and
 * Update reads both every frame, counting the car as driven while that control is enabled. Once it
 * moves, Update starts DoCarAnim, and `running` holds back the next bounce until the current one
 * has ended. The horn sounds from a separate endless routine.
 */
#include "game/player/CarAnimation.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "game/core/GameManager.h"
#include "game/player/PlayerControl.h"
#include "game/rewards/SpinTransform.h"
#include "game/shell/SoundManager.h"
#include "game/ui/UIManager.h"
#include "platform/anim/ParticleEffect.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/physics/CharacterMover.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace {
constexpr float kFullTank = 180;

float TruckTime() {
  GameManager* gm = GameManager::instance.get();
  return gm ? gm->truckTime : 0.0f;
}

void SetSpin(const hb::Ref<SpinTransform>& w, bool on) {
  if (SpinTransform* s = w.get(); s && s->enabled() != on) s->SetEnabled(on);
}
}  // namespace

float CarAnimation::SoundVolume() {
  SoundManager* sm = SoundManager::instance.get();
  hb::AudioSource* channel = sm ? sm->sound.get() : nullptr;
  return channel ? channel->volume : 1.0f;
}

// Compares the squared speed, so the limit is a speed of 0.00001; without a mover the car counts
// as standing.
bool CarAnimation::Moving() const {
  hb::CharacterMover* m = characterController.get();
  return m && m->velocity().SqrLength() >= 1e-10f;
}

void CarAnimation::Start() {
  if (hb::SceneObject* parent = object()->parent()) {
    characterController = parent->GetComponent<hb::CharacterMover>();
    playerControl = parent->GetComponent<PlayerControl>();
  }
  StartRoutine(BimBim());
}

hb::Routine CarAnimation::BimBim() {
  for (;;) {
    co_await hb::Wait(hb::Random::Range(10.0f, 15.0f));
    hb::AudioSource* horn = bimbimSound.get();
    if (!horn) continue;
    horn->SetVolume(SoundVolume());
    if (Moving()) horn->Play();
  }
}

void CarAnimation::Update() {
  const float fuel = TruckTime();
  hb::AudioSource* engine = engineSound.get();
  if (fuel <= 0 && engine) engine->SetVolume(0);
  PlayerControl* pc = playerControl.get();
  const bool driven = pc && pc->enabled();
  // The rest positions are taken once, before the first bounce starts. Taken again in mid-bounce,
  // they would include part of the lift and the truck would creep upwards.
  if (driven && !posSet) {
    if (truckBody) originalScaleBody = truckBody->transform.localPosition;
    if (truckCart) originalScaleCart = truckCart->transform.localPosition;
    posSet = true;
  }
  // A puff of smoke as the engine starts.
  if (driven && !wasDriven_) MakePuff({0, 0.02f, -0.15f});
  wasDriven_ = driven;
  const bool moving = Moving();
  if (moving && !running && driven) {
    StartRoutine(DoCarAnim());
    SetSpin(wheel1, true);
    SetSpin(wheel2, true);
    if (engine) engine->SetVolume(SoundVolume());
  }
  if (!moving || !driven) {
    SetSpin(wheel1, false);
    SetSpin(wheel2, false);
    hb::Tweens::Kill(object(), false);
    if (engine) engine->SetVolume(driven ? 0.4f * SoundVolume() : 0.0f);
  }
  if (hb::Image* fill = fuelImage.get()) {
    // A fuel of 90 fills half the gauge; at zero the gauge's parent object is hidden as a whole.
    fill->fillAmount = fuel / kFullTank;
    if (hb::SceneObject* gauge = fill->object()->parent()) {
      const bool show = fuel > 0;
      if (gauge->activeSelf() != show) gauge->SetActive(show);
    }
  }
  if (hb::Text* t = fuelText.get()) t->text = UIManager::FormatTime(fuel);
}

// The rise and the fall each last `duration`, matching the two waits, so `running` clears about
// when the parts are back at rest.
hb::Routine CarAnimation::DoCarAnim() {
  running = true;
  auto bounce = [this](hb::SceneObject* part, float restY) {
    if (!part) return;
    // The part may be destroyed before the rise completes, so the callback holds a Ref and tests
    // it instead of keeping the raw pointer.
    hb::Ref<hb::SceneObject> ref(part);
    const float d = duration;
    hb::Tweens::LocalMoveY(part, restY + scaleAmount, d)->SetEase(hb::Ease::OutQuad)->OnComplete([ref, restY, d] {
      if (ref) hb::Tweens::LocalMoveY(ref.get(), restY, d)->SetEase(hb::Ease::OutQuad);
    });
  };
  bounce(truckCart.get(), originalScaleCart.y);
  bounce(truckBody.get(), originalScaleBody.y);
  Puff();
  co_await hb::Wait(duration);
  Puff();
  co_await hb::Wait(duration);
  running = false;
}

void CarAnimation::Puff() {
  PlayerControl* pc = playerControl.get();
  if (!pc || !pc->enabled() || TruckTime() <= 1) return;
  MakePuff({0.05f, 0.02f, -0.15f});
  MakePuff({-0.05f, 0.02f, -0.15f});
}

hb::SceneObject* CarAnimation::MakePuff(hb::Vec3 localPosition) {
  if (!trailEffect) return nullptr;
  hb::SceneObject* puff = hb::Instantiate(trailEffect, object());
  puff->transform.localPosition = localPosition;
  // A copy that is never removed would pile up for the whole game: it goes
  // once its particles have lived out.
  float life = puffLifetime;
  // A looping effect adds only its particle lifetime. One that plays for 2 s with particles living
  // 0.5 s needs 2.5 s, which wins over a shorter `puffLifetime`.
  if (auto* fx = puff->GetComponentInChildren<hb::ParticleEffect>())
    life = std::max(life, (fx->loop ? 0.0f : fx->duration) + fx->lifetime);
  hb::Destroy(puff, life);
  return puff;
}
