#include "game/rewards/FlightIcon.h"

#include "game/core/DataManager.h"
#include "game/rewards/EffectManager.h"

void FlightIcon::Land() {
  landed = true;
  hb::Destroy(object());
  // What the icons carry is credited on landing; once the last is in, save,
  // so quitting now keeps the whole reward and not only what came before it.
  if (EffectManager::FlightsInAir() == 0) DataManager::SaveNow();
}

void FlightIcon::Update() {
  if (landed || dropped_) return;
  if (flight && flight->IsActive()) return;
  dropped_ = true;
  hb::Destroy(object());
}
