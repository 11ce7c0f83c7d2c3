#pragma once
// A marker on the farm workers' templates; it has no behaviour.
#include "platform/core/Component.h"

class StopFarmer : public hb::Component {};
