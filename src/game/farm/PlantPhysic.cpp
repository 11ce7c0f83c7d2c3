/*
 * Passes sway requests on to the effect, skipping those that change nothing.
 */
#include "game/farm/PlantPhysic.h"

void PlantPhysic::SetSway(bool on) {
  if (hb::SwayEffect* s = bonesStimulator.get())
    if (s->enabled() != on) s->SetEnabled(on);
}
