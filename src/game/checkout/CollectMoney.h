#pragma once
// One collection step from a money pile, shared by every collector (the
// player and the hired cashier): a pile holding more than its slots can show
// hands the excess over at once, then one pack (or the rest) moves into
// GameManager.money. The amount is credited at once; the bill that flies to
// `collector` is only a picture. True when a pack moved (the collector then
// waits a frame before its next step).
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

class Cashier;
class MoneyPiile;

bool CollectOnePack(MoneyPiile* pile, hb::Vec3 collector);

// Whether a collector may start a step now: one step at a time, something on
// the pile, and not while its checkout is still putting money on it.
bool MayCollectFrom(const MoneyPiile* pile, bool taking, const Cashier* checkout);

// One step as a routine: `taking` holds true until the flown pack's frame is
// over. `taking` is a field of the component that starts the routine, so it
// outlives it.
hb::Routine CollectStep(bool& taking, hb::Ref<MoneyPiile> pile, hb::Vec3 collector);
