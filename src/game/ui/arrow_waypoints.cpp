/*
 * Places the arrow first, then measures the flat offset to its goal from there, hides or shows the
 * picture and turns.
 */
#include "game/ui/arrow_waypoints.h"

#include "game/core/GameManager.h"
#include "game/ui/TurnMarkers.h"
#include "platform/core/Time.h"

void arrow_waypoints::Update() {
  if (hb::SceneObject* f = follow.get()) transform().SetPosition(f->transform.position() + hb::Vec3{0, lift, 0});
  GameManager* gm = GameManager::instance.get();
  if (!gm) return;
  auto o = markers::HorizontalOffset(transform().position(), hasGoal ? goal : gm->focusPosition);
  if (hb::SceneObject* v = visual.get(); v && hideWithin > 0) {
    // Squared lengths avoid a root: with hideWithin 2, a distance of 1.5 gives 2.25 < 4 and hides.
    const bool near = !o || o->SqrLength() < hideWithin * hideWithin;
    if (v->activeSelf() == near) v->SetActive(!near);
  }
  if (!o) return;
  transform().SetRotation(
      hb::Slerp(transform().rotation(), hb::Quat::LookRotation(*o), rotationSpeed * hb::Time::deltaTime()));
}
