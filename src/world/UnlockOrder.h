#pragma once
// The order in which the world opens: one row per area entry. An entry's
// content is gathered by name from what the other sections built (fields,
// piles, shelves, checkouts) or built here (workers' places, decorations);
// its pad stands beside the first anchor that exists.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace world {

// Content this section builds itself, for entries no other section fills.
enum class OwnContent : uint8_t {
  None,
  HiredCashierPlace,  // where the hired cashier will stand at checkout 1
  WorkerPlace,        // a hired hand's hut and tool rack
  MoneyCrate,         // a one-off crate of money
  MarketAwning,
  Fountain,
  FlowerGarden,
  Windmill,
};

struct PadAnchor {
  std::string name;  // an object built by any section
  hb::Vec3 offset;   // from its position
};

struct AreaEntry {
  std::string name;                  // the entry object
  std::vector<std::string> content;  // objects gathered under the entry's content, by name
  float price;
  float exp;
  bool plain;                      // tagged "Area": offered without the camera turning to it
  std::vector<PadAnchor> anchors;  // the pad stands at the first one found
  hb::Vec3 fallback;               // ... or here when none is
  int32_t minLevel = 0;
  OwnContent own = OwnContent::None;
  hb::Vec3 ownAt{};  // where own content stands
};

// The money pads, in opening order.
const std::vector<AreaEntry>& MoneyUnlockOrder();
// The rewarded-ad pads; the last is a bonus that is offered again every run.
const std::vector<AreaEntry>& AdUnlockOrder();

}  // namespace world
