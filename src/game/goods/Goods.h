#pragma once
// A product definition: one per kind of goods, authored with the game (the
// table lives in world/). Not a scene component: items, piles, shelves and the
// save lists refer to it, and every lookup by product compares `id`.
#include <cstdint>
#include <string>

#include "platform/core/Template.h"

struct Goods {
  int32_t id = 0;  // counts from 1; save lists hold a product at position id - 1
  float income = 0;
  std::string productName;
  hb::Template itemTemplate;  // carries a Farm::Product naming this Goods
  float exp = 0;
};
