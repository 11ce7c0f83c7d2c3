/*
 * Closes part of the remaining turn to the target each frame, in proportion to frame time, and
 * holds still without a horizontal direction.
 */
#include "game/ui/Indicator.h"

#include "game/ui/TurnMarkers.h"
#include "platform/core/Time.h"

void Indicator::Update() {
  hb::SceneObject* t = target.get();
  if (!t) return;
  auto o = markers::HorizontalOffset(transform().position(), t->transform.position());
  if (!o) return;
  transform().SetRotation(hb::Slerp(transform().rotation(), hb::Quat::LookRotation(*o), 5 * hb::Time::deltaTime()));
}
