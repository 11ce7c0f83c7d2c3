#pragma once
// The headless state summary (--state-out) is one JSON object; each subsystem
// writes its own members. Keep member names stable: tests and tools read them.
#include <nlohmann/json.hpp>

// The shortest decimal that reads back as the same float (30.000002, not 30.000001907348633).
double Short(float f);

// Game state: money, level, experience, capacity, unlocks, boosts and timers.
void WriteCoreState(nlohmann::json& out);
// Piles, shelves and the player's stack.
void WriteGoodsState(nlohmann::json& out);
// Checkouts, customers, sales and thefts.
void WriteShopState(nlohmann::json& out);
// What the ads showed, spins finished and the boosts' seconds left.
void WriteRewardsState(nlohmann::json& out);
// Reward icons in the air and the HUD's money, level and experience texts.
void WriteHudState(nlohmann::json& out);
// Farm places: product, kind ("plot", "pen", "factory"), phase and harvests.
void WriteFarmState(nlohmann::json& out);
// Popups open now, product lines' levels, whether the world takes the drag.
void WritePopupsState(nlohmann::json& out);
// The delivery car, the zombie and the consent.
void WriteEventsState(nlohmann::json& out);
// Unlock pads (money and ad) and whether the focus camera is on.
void WriteUnlockState(nlohmann::json& out);
// Hired workers ("farmer", "shipper", "cashier"): awake, job, goods carried,
// seconds asleep; the slaps that woke them; with the bot playing, the seconds
// a hand had slept when the bot slapped it (mean and most).
void WriteWorkersState(nlohmann::json& out);
// Hired workers awake now (the timeline's column).
int32_t WorkersAwake();
