// Unlock pads and the focus camera in the headless state summary.
#include "app/StateSections.h"
#include "game/core/FocusCamera.h"
#include "game/core/GameManager.h"
#include "game/core/Unlock.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/TriggerVolume.h"

namespace {

void WritePads(nlohmann::json& pads, const std::vector<hb::Ref<hb::SceneObject>>& order, const char* kind) {
  for (size_t i = 0; i < order.size(); ++i) {
    hb::SceneObject* entry = order[i].get();
    hb::SceneObject* content = entry ? entry->child(0) : nullptr;
    hb::SceneObject* pad = entry ? entry->child(1) : nullptr;
    const Unlock* u = pad ? pad->GetComponent<Unlock>() : nullptr;
    if (!u) continue;
    const bool open = content && content->activeInHierarchy();
    // On offer: the player can see it and step on it (not waiting for a level
    // or for an ad to become ready).
    const hb::TriggerVolume* box = pad->GetComponent<hb::TriggerVolume>();
    const bool offered = !open && pad->activeInHierarchy() && (!box || box->enabled());
    pads.push_back({{"order", kind},
                    {"index", int32_t(i)},
                    {"offered", offered},
                    {"open", open},
                    {"remain", u->load ? u->remain : u->price},
                    {"price", u->price}});
  }
}

}  // namespace

void WriteUnlockState(nlohmann::json& out) {
  const GameManager* gm = GameManager::instance.get();
  if (!gm) return;
  nlohmann::json pads = nlohmann::json::array();
  WritePads(pads, gm->unlockOrder, "money");
  WritePads(pads, gm->videoAdUnlockOrder, "ad");
  out["pads"] = pads;
  const FocusCamera* f = FocusCamera::instance.get();
  out["focus"] = f && f->focusing();
}
