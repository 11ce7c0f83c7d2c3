/*
 * Writes one log line whenever the component is enabled.
 */
#include "game/events/farmerwork.h"

#include "platform/core/Engine.h"

void farmerwork::OnEnable() { hb::Log::Info("farmerstopped "); }
