/*
 * Lets an animal wander around a fixed centre, rest between walks and stand still while someone
 * feeds it. The trigger events record who is feeding it and set beeingFed; Update reads that flag,
 * steers the agent and passes its speed to the animator. FarmSlot's status ties the two together,
 * since any status but 0 makes Update end the feeding.
 */
#include "game/farm/CattleAI.h"

#include "game/core/GameManager.h"
#include "game/farm/FarmSlot.h"
#include "game/ui/UIManager.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/nav/NavAgent.h"
#include "platform/nav/NavWorld.h"
#include "platform/physics/TriggerVolume.h"
#include "platform/store/SettingsStore.h"

// The HUD's switch; without a HUD, the stored setting it writes.
bool CattleAI::SoundOn() {
  if (const UIManager* ui = UIManager::instance.get()) return ui->sound;
  return hb::SettingsStore::Get().GetFloat("sound", 1.0f) > 0.0f;
}

void CattleAI::Start() {
  navigationAgent = object()->GetComponent<hb::NavAgent>();
  if (hb::NavAgent* a = navigationAgent.get()) {
    a->speed = speed;
    // Standing at its own spot counts as having arrived, so the first rest
    // starts at once instead of waiting for a path that was never asked for.
    a->SetDestination(transform().position());
  }
  // The centre of the wandering is read once, so later moves of the target do not shift it.
  // Without a target the animal circles its starting place.
  targetPosition = target ? target->transform.position() : transform().position();
  audioSource = object()->GetComponent<hb::AudioSource>();
  farmslot = object()->GetComponent<FarmSlot>();
}

void CattleAI::Moo() {
  hb::AudioSource* s = audioSource.get();
  if (!s) return;
  s->volume = hb::SettingsStore::Get().GetFloat("sound", 1.0f);
  s->Play();
}

void CattleAI::Update() {
  const float dt = hb::Time::deltaTime();
  if (SoundOn()) {
    mooTime += dt;
    if (mooTime > float(r)) {
      // The new draw serves twice, as the chance for this moo and as the wait until the next one.
      // A draw of 25 moos now and waits 25 seconds; a draw of 35 stays silent and waits 35.
      r = hb::Random::Range(20, 40);
      GameManager* gm = GameManager::instance.get();
      if (r <= 30 && gm && gm->playTime > kQuietStart) Moo();
      mooTime = 0;
    }
  }

  FarmSlot* slot = farmslot.get();
  hb::Animator* anim = animator.get();
  // Runs before the feeding test below, so an animal whose slot has left status 0 walks again in
  // this same frame, even if the worker is still beside it.
  if (slot && slot->farmStatus != 0) {
    beeingFed = false;
    if (anim) anim->SetBool(Fed, false);
    currentWorker = nullptr;
  }

  hb::NavAgent* agent = navigationAgent.get();
  if (beeingFed) {
    if (agent) agent->isStopped = true;
    if (anim) anim->SetFloat(Speed, 0);
    return;
  }
  if (agent) {
    agent->isStopped = false;
    // Rest time adds up only near the destination, so walking does not count towards it.
    if (agent->remainingDistance() < 0.5f) waitTime += dt;
    // The limit is drawn anew each frame, so a rest can end as soon as 3 seconds have passed.
    if (waitTime >= float(hb::Random::Range(3, 5))) {
      waitTime = 0;
      SetRandomDestination();
    }
  }
  if (anim) anim->SetFloat(Speed, agent ? agent->velocity().Length() : 0.0f);
}

hb::Vec3 CattleAI::GetRandomPointAroundTarget(hb::Vec3 center, float radius) const {
  hb::Vec2 p = hb::Random::InsideUnitCircle();
  const float len = p.Length();
  // Stretches the random point to length 1, so the target lies on the rim of the circle and not
  // inside it: (0.3, 0.4) becomes (0.6, 0.8), and a radius of 5 then gives an offset of 3 and 4. A
  // point too close to zero has no direction and yields the centre.
  p = len > 0.00001f ? hb::Vec2{p.x / len, p.y / len} : hb::Vec2{0, 0};
  return center + hb::Vec3{p.x * radius, 0, p.y * radius};
}

void CattleAI::SetRandomDestination() {
  hb::NavAgent* agent = navigationAgent.get();
  if (!agent) return;
  const hb::Vec3 p = GetRandomPointAroundTarget(targetPosition, movementRadius);
  auto* nav = hb::Engine::Get().FindSystem<hb::NavWorld>();
  hb::Vec3 onMesh;
  // No mesh point near the edge point: keep the old destination, try after the next rest.
  if (nav && nav->SamplePosition(p, movementRadius, &onMesh)) agent->SetDestination(onMesh);
}

void CattleAI::OnTriggerStay(hb::TriggerVolume& other) {
  FarmSlot* slot = farmslot.get();
  if (slot && slot->farmStatus == 1) return;
  hb::SceneObject* o = other.object();
  const bool player = o->CompareTag("Player");
  if (player || o->CompareTag("Farmer")) {
    currentWorker = o;
    beeingFed = true;
    if (slot && slot->farmStatus == 0)
      if (hb::Animator* a = animator.get()) a->SetBool(Fed, true);
    // Its own position becomes the destination, so the old walk is dropped and not taken up again
    // after feeding.
    if (hb::NavAgent* agent = navigationAgent.get()) agent->SetDestination(transform().position());
  }
  if (player && SoundOn()) {
    mooTime = 0;
    Moo();
  }
}

void CattleAI::OnTriggerExit(hb::TriggerVolume& other) {
  // Only the worker recorded last ends the feeding by leaving; others may pass through without
  // disturbing it.
  if (currentWorker && other.object() == currentWorker.get()) {
    beeingFed = false;
    if (hb::Animator* a = animator.get()) a->SetBool(Fed, false);
    currentWorker = nullptr;
  }
}
