#include "game/events/StopFarmer.h"
