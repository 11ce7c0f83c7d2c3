#include "game/core/UnlockAll.h"

#include "game/core/GameManager.h"
#include "game/core/Unlock.h"
#include "platform/core/Engine.h"
#include "platform/physics/TriggerVolume.h"

void UnlockAll::OnTriggerEnter(hb::TriggerVolume& other) {
  if (!other.object()->CompareTag("Player")) return;
  GameManager* gm = GameManager::instance.get();
  if (!gm) return;
  gm->money += kGrant;
  if (!unlock) return;
  for (auto& entry : gm->unlockOrder)
    if (hb::SceneObject* e = entry.get()) e->SetActive(true);
  opening = true;
  ClearPads();
}

// Each pad opens by itself on its next frame. A pad switched on just now
// decides its price when it starts, so the clearing goes on after that too.
// Ad pads are left alone: opened by money they would be saved as opened by
// nothing and offered again.
void UnlockAll::ClearPads() {
  for (Unlock* u : hb::FindAll<Unlock>())
    if (!u->unlockByRewardAd && u->load) u->remain = 0;
}

void UnlockAll::Update() {
  if (opening) ClearPads();
}
