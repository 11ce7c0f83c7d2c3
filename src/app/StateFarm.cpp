// The farm's part of the state summary: every active farm place, in ascending
// product id (plots, pens and factories of one product in scene order).
#include <algorithm>

#include "app/StateSections.h"
#include "game/farm/FarmSlot.h"
#include "platform/core/Engine.h"

void WriteFarmState(nlohmann::json& out) {
  std::vector<FarmSlot*> places = hb::FindAll<FarmSlot>();
  std::stable_sort(places.begin(), places.end(), [](FarmSlot* a, FarmSlot* b) { return a->productID < b->productID; });
  nlohmann::json list = nlohmann::json::array();
  for (FarmSlot* f : places) {
    const char* kind = f->isFactory ? "factory" : f->isCattle ? "pen" : "plot";
    list.push_back({{"product", f->productID}, {"kind", kind}, {"status", f->farmStatus}, {"harvests", f->harvests}});
  }
  out["farms"] = list;
}
