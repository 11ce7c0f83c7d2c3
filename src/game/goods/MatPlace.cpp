#include "game/goods/MatPlace.h"

#include "platform/core/SceneObject.h"
#include "platform/tween/Tween.h"

void MatPlace::UpdateMat() {
  const size_t n = pos.size();
  for (size_t i = 0; i < n; ++i) {
    hb::SceneObject* slot = pos[i].get();
    if (!slot || slot->childCount() > 0) continue;
    for (size_t j = i + 1; j < n; ++j) {
      hb::SceneObject* later = pos[j].get();
      if (!later || later->childCount() == 0) continue;
      hb::SceneObject* moved = later->child(0);
      moved->SetParent(slot, true);
      moved->transform.SetPosition(slot->transform.position());
      break;
    }
  }
  // Settle each slot's first item on its slot. An item still on its arc lands
  // by its own flight: snapping it would make it skip the flight entirely.
  for (auto& slotRef : pos) {
    hb::SceneObject* slot = slotRef.get();
    if (!slot || slot->childCount() == 0) continue;
    hb::SceneObject* first = slot->child(0);
    if (hb::Tweens::IsTweening(first)) continue;
    first->transform.localPosition = hb::Vec3::Zero();
  }
}
