#pragma once
// The two customer templates (different looks, the same behaviour) and the
// money bill that flies from the counter to the pile and from the pile to the
// player.
#include "platform/core/Template.h"
#include "platform/render/MeshRenderer.h"

namespace world {

// Capacity of a customer's stack.
constexpr int kCustomerStackSlots = 10;
constexpr float kCustomerSpeed = 3.5f;
// Until it carries goods a customer stops this far from its destination.
constexpr float kCustomerStoppingDistance = 0.6f;

// look 0 or 1.
hb::Template CustomerTemplate(int look);
hb::MeshPtr MoneyBillMesh();
hb::Template MoneyBillTemplate();

}  // namespace world
