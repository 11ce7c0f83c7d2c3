/*
 * Schedules its object's delayed destruction as soon as it starts.
 */
#include "game/ui/SelfDestroy.h"

void SelfDestroy::Start() { hb::Destroy(object(), time); }
