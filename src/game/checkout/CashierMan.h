#pragma once
// Marks the counter figure of a checkout; it carries no behaviour.
#include "platform/core/Component.h"

class CashierMan : public hb::Component {};
