#pragma once
// The headless state summary (--state-out) is one JSON object; each subsystem
// writes its own members. Keep member names stable: tests and tools read them.
#include <nlohmann/json.hpp>

// Game state: money, level, experience, capacity, unlocks, boosts and timers.
void WriteCoreState(nlohmann::json& out);
// Piles, shelves and the player's stack.
void WriteGoodsState(nlohmann::json& out);
// Checkouts, customers, sales and thefts.
void WriteShopState(nlohmann::json& out);
