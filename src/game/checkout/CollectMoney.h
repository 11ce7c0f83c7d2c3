#pragma once
// One collection step from a money pile, shared by every collector (the
// player and the hired cashier): a pile holding more than its slots can show
// hands the excess over at once, then one pack (or the rest) moves into
// GameManager.money. The amount is credited at once; the bill that flies to
// `collector` is only a picture. True when a pack moved (the collector then
// waits a frame before its next step).
#include "platform/core/Math.h"

class MoneyPiile;

bool CollectOnePack(MoneyPiile* pile, hb::Vec3 collector);
