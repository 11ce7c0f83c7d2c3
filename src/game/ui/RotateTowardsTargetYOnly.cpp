/*
 * Snaps to the target's horizontal direction without easing, and keeps its rotation when there is
 * none.
 */
#include "game/ui/RotateTowardsTargetYOnly.h"

#include "game/ui/TurnMarkers.h"

void RotateTowardsTargetYOnly::Update() {
  hb::SceneObject* t = target.get();
  if (!t) return;
  auto o = markers::HorizontalOffset(transform().position(), t->transform.position());
  if (o) transform().SetRotation(hb::Quat::LookRotation(*o));
}
