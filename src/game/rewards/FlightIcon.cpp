#include "game/rewards/FlightIcon.h"

void FlightIcon::Land() {
  landed = true;
  hb::Destroy(object());
}

void FlightIcon::Update() {
  if (landed || dropped_) return;
  if (flight && flight->IsActive()) return;
  dropped_ = true;
  hb::Destroy(object());
}
