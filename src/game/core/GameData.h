#pragma once
// The save record: all progress in one JSON text under the settings key
// "GameData". Members are written in declaration order; a reader takes them by
// name, and anything missing or of the wrong type keeps its default here.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// One object's contribution to a per-product list: its product id and its
// value (stock, upgrade level).
struct SaveEntry {
  int32_t id = 0;
  int32_t value = 0;
};

struct GameData {
  float money = 0;
  float unlockMoney = 0;
  std::string timeQuit;
  std::vector<int32_t> shopUnlocked;
  std::vector<int32_t> videoAdShopUnlocked;
  int32_t currentUnlocked = 0;
  int32_t level = 1;
  float exp = 0;
  float freeSpinTime = 0;
  float speedTime = 0;
  float incomeTime = 0;
  bool firstRolled = false;
  float totalPlayTime = 0;
  std::vector<int32_t> productNumbers;
  std::vector<int32_t> stackNumbers;
  std::vector<int32_t> levels;
  std::vector<int32_t> status;

  std::string ToJson() const;
  // None when the text is not a JSON object. Bad list entries are dropped
  // (index lists) or read as 0 (per-product tables) with a warning, so no
  // number from a record is ever used as an index unchecked. Values outside
  // what play produces are clamped with a warning (money and experience at
  // −1, clocks at 0, the level to 1 … kMaxLevel); `adjusted` tells whether
  // anything was rejected or clamped. Each missing member is logged.
  static std::optional<GameData> FromJson(const std::string &text,
                                          bool *adjusted = nullptr);
  // The progression formulas stay finite up to here (100 × 1.3^299 fits a
  // float).
  static constexpr int32_t kMaxLevel = 300;

  // The entry of productNumbers, stackNumbers or levels for product id `id`:
  // position id − 1, or 0 when the list is shorter (or the id is not positive).
  static int32_t ValueFor(const std::vector<int32_t> &list, int32_t id);

  // A per-product list indexed by product id: as long as the highest id
  // present, 0 for an id no object reported, the first reported value for an
  // id reported twice. Ids below 1 are skipped. This keeps every entry at
  // position id − 1 even when the ids of the active objects have gaps.
  static std::vector<int32_t>
  BuildIdTable(const std::vector<SaveEntry> &entries);

  // ---- timeQuit -----------------------------------------------------------
  // Written as ISO 8601 in UTC ("2026-12-23T01:36:00Z"), so a change of
  // region, time zone or daylight saving cannot break it. Older records used
  // the US-English general form in local time ("12/17/2024 5:19:36 PM");
  // those are still read.
  static std::string FormatTimeQuit(double unixSeconds);
  // Seconds since the Unix epoch, or none when the text is in neither form.
  static std::optional<double> ParseTimeQuit(const std::string &text);
  // 0001-01-01T00:00:00Z: what an unreadable timeQuit counts as.
  static constexpr double kEarliestTime = -62135596800.0;
  // The wall clock in seconds since the Unix epoch; tests replace it.
  static inline std::function<double()> clock;
  static double Now();
};
