#pragma once
// Hands the save record's stock lists their sources: every active shelf and
// pile reports its product id and count when a snapshot is taken.
void RegisterGoodsSaveSources();

#include <cstdint>
#include <string>
#include <vector>

// Shelves have no capacity and a pile may hold more than its limit or its
// slots (a harvest lands whole), so neither bounds a restored count; no play
// gets anywhere near this one, which keeps counts far from the int range
// whatever a record says.
constexpr int32_t kMaxRestoredStock = 100000;

// The stock a shelf or pile restores: the record's entry for product `id`,
// kept within 0 … `limit`. A clamp is logged under `who` and the original
// record is kept, since the next save overwrites it.
int32_t RestoredStock(const std::vector<int32_t> &list, int32_t id,
                      int32_t limit, const std::string &who);
