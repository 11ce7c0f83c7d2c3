#include "game/player/CamFollow.h"

#include "platform/core/Engine.h"
#include "platform/render/CameraRig.h"

void CamFollow::OnCreate() { instance = hb::Ref<CamFollow>(this); }

void CamFollow::OnDestroy() {
  if (instance.get() == this) instance = nullptr;
}

void CamFollow::FindPlayer() { player = hb::FindWithTag("Player"); }

void CamFollow::Start() {
  if (hb::CameraRig* r = rig.get()) r->follow = object();
  // The player object changes when the car is boarded, so look again every second.
  InvokeRepeating([this] { FindPlayer(); }, 0, 1);
}

void CamFollow::Update() {
  hb::SceneObject* p = player.get();
  if (!p || !p->activeInHierarchy()) return;
  targetPosition = p->transform.position();
  transform().SetPosition(targetPosition);
  hasTarget = true;
}
