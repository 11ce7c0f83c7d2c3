#include "game/ui/arrow_waypoints.h"

#include "game/core/GameManager.h"
#include "game/ui/TurnMarkers.h"
#include "platform/core/Time.h"

void arrow_waypoints::Update() {
  GameManager* gm = GameManager::instance.get();
  if (!gm) return;
  auto o = markers::HorizontalOffset(transform().position(), gm->focusPosition);
  if (!o) return;
  transform().SetRotation(
      hb::Slerp(transform().rotation(), hb::Quat::LookRotation(*o), rotationSpeed * hb::Time::deltaTime()));
}
