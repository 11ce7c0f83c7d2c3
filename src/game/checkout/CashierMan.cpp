#include "game/checkout/CashierMan.h"
