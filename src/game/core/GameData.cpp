/*
 * Converts the save record to and from JSON text, and its quit time to and from Unix seconds.
 * FromJson reads member by member: a bad value falls back or is clamped while the rest survives,
 * and only text that is not a JSON object yields no record. The read helpers report such changes
 * through the shared flag gAdjusted, which FromJson resets first and hands to the caller at the
 * end. BuildIdTable and ValueFor are the two sides of the per-product tables, in which product id
 * n sits at index n - 1.
 */
#include "game/core/GameData.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/core/Log.h"

namespace {

using ordered_json = nlohmann::ordered_json;

// A float as the shortest decimal that reads back to the same float, so the
// record says 30.000002 rather than 30.000001907348633.
double FloatForJson(float f) {
  if (!std::isfinite(f))
    return 0.0; // JSON has no NaN or infinity
  char buf[32];
  // For 0.1f the text is "0.1", which reads back as the double 0.1; a direct cast would give
  // 0.10000000149 in the record.
  auto res = std::to_chars(buf, buf + sizeof buf, f);
  double d = 0;
  std::from_chars(buf, res.ptr, d);
  return d;
}

ordered_json IntArray(const std::vector<int32_t> &v) {
  ordered_json a = ordered_json::array();
  for (int32_t x : v)
    a.push_back(x);
  return a;
}

// An integer value of a JSON number: integers, or floats with no fraction.
std::optional<int64_t> AsInteger(const nlohmann::json &v) {
  if (v.is_number_integer())
    return v.get<int64_t>();
  if (v.is_number_float()) {
    double d = v.get<double>();
    // The limit lies just below 2^53, up to which a double holds every whole number exactly, so
    // the cast loses nothing. 3.0 passes as 3, while 3.5 is refused.
    if (std::isfinite(d) && std::floor(d) == d && std::fabs(d) < 9.0e15)
      return int64_t(d);
  }
  return std::nullopt;
}

// Whether the record was changed on reading (a member rejected or clamped):
// then the original is worth keeping, because the next save overwrites it.
thread_local bool gAdjusted = false;

void Missing(const char *key, const std::string &kept) {
  hb::Log::Warning(std::string("Save record: \"") + key +
                   "\" is missing; using " + kept);
}

void ReadFloat(const nlohmann::json &o, const char *key, float &out) {
  auto it = o.find(key);
  // A missing member keeps the default and leaves gAdjusted alone: nothing in the original text
  // was rejected, so there is no reason to keep a copy.
  if (it == o.end()) {
    Missing(key, std::to_string(out));
    return;
  }
  // A number beyond the float range would come back as infinity (and be
  // written as 0 by the next save): keep the default instead.
  if (it->is_number() && std::fabs(it->get<double>()) <=
                             double(std::numeric_limits<float>::max())) {
    out = it->get<float>();
  } else {
    gAdjusted = true;
    hb::Log::Warning(std::string("Save record: \"") + key +
                     "\" is not a number in range; using " +
                     std::to_string(out));
  }
}

// Keeps a value read from the record within what play can produce.
void ClampFloat(const char *key, float &v, float lo, float hi) {
  const float c = std::clamp(v, lo, hi);
  if (c == v)
    return;
  gAdjusted = true;
  hb::Log::Warning(std::string("Save record: \"") + key + "\" " +
                   std::to_string(v) + " is out of range; using " +
                   std::to_string(c));
  v = c;
}

void ReadInt(const nlohmann::json &o, const char *key, int32_t &out) {
  auto it = o.find(key);
  if (it == o.end()) {
    Missing(key, std::to_string(out));
    return;
  }
  auto v = AsInteger(*it);
  // The range is tested on the 64-bit value, before narrowing; 3000000000 is refused here instead
  // of wrapping to a negative number.
  if (v && *v >= std::numeric_limits<int32_t>::min() &&
      *v <= std::numeric_limits<int32_t>::max()) {
    out = int32_t(*v);
  } else {
    gAdjusted = true;
    hb::Log::Warning(std::string("Save record: \"") + key +
                     "\" is not an integer; using " + std::to_string(out));
  }
}

enum class BadEntry { Drop, Zero };

// Reads an int list. Entries that are not integers are dropped (index lists)
// or read as 0 (per-product tables, where a dropped entry would shift every
// later product). Negative entries are treated the same when `rejectNegative`.
void ReadList(const nlohmann::json &o, const char *key,
              std::vector<int32_t> &out, BadEntry bad, bool rejectNegative) {
  auto it = o.find(key);
  if (it == o.end()) {
    Missing(key, "an empty list");
    return;
  }
  if (!it->is_array()) {
    gAdjusted = true;
    hb::Log::Warning(std::string("Save record: \"") + key +
                     "\" is not a list; read as empty");
    out.clear();
    return;
  }
  out.clear();
  int ignored = 0;
  for (const auto &e : *it) {
    auto v = AsInteger(e);
    bool ok = v && *v <= std::numeric_limits<int32_t>::max() &&
              *v >= std::numeric_limits<int32_t>::min() &&
              !(rejectNegative && *v < 0);
    if (ok) {
      out.push_back(int32_t(*v));
    } else {
      ++ignored;
      // For [5, "x", 7], Zero gives 5, 0, 7 and keeps the 7 at product id 3, while Drop gives 5,
      // 7.
      if (bad == BadEntry::Zero)
        out.push_back(0);
    }
  }
  if (ignored > 0)
    gAdjusted = true;
  if (ignored > 0)
    hb::Log::Warning(std::string("Save record: ignored ") +
                     std::to_string(ignored) + " bad entr" +
                     (ignored == 1 ? "y" : "ies") + " in \"" + key + "\"");
}

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
int64_t DaysFromCivil(int64_t y, int m, int d) {
  // Years are counted from March, so January and February belong to the year before and a leap day
  // falls at the very end. For 1970-01-01, y becomes 1969, era 4, yoe 369, doy 306 and doe 135080;
  // 4 * 146097 + 135080 - 719468 is 0.
  y -= m <= 2;
  // Division truncates toward zero, so negative years are shifted first to round the era down and
  // keep yoe within 0 to 399.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int64_t &y, int &m, int &d) {
  // The inverse of DaysFromCivil, with the same March-based year. Day 0 gives era 4, doe 135080,
  // yoe 369 and doy 306; mp is then 10, which maps to January, day 1, and the last line turns 1969
  // into 1970.
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = yoe + era * 400;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  d = int(doy - (153 * mp + 2) / 5 + 1);
  m = int(mp < 10 ? mp + 3 : mp - 9);
  y += m <= 2;
}

bool ValidDate(int64_t y, int m, int d) {
  if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1)
    return false;
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  // February gains a day in 2024 and 2000 but not in 1900. The month was checked above, so the
  // index stays inside the table.
  return d <= kDays[m - 1] + (m == 2 && leap ? 1 : 0);
}

// Reads exactly `digits` decimal digits at `p`.
bool Digits(const std::string &s, size_t &p, int digits, int &out) {
  // The position moves only when all digits were read; on failure both p and out keep their
  // values.
  if (p + size_t(digits) > s.size())
    return false;
  int v = 0;
  for (int i = 0; i < digits; ++i) {
    char c = s[p + i];
    if (c < '0' || c > '9')
      return false;
    v = v * 10 + (c - '0');
  }
  out = v;
  p += digits;
  return true;
}

// Reads 1 to `maxDigits` decimal digits.
bool SomeDigits(const std::string &s, size_t &p, int maxDigits, int &out) {
  size_t start = p;
  int v = 0;
  // Stops at maxDigits even if more digits follow: with a limit of 2, "123" reads 12 and leaves
  // the 3, on which the caller's check for a separator fails.
  while (p < s.size() && p - start < size_t(maxDigits) && s[p] >= '0' &&
         s[p] <= '9')
    v = v * 10 + (s[p++] - '0');
  out = v;
  return p > start;
}

bool Expect(const std::string &s, size_t &p, char c) {
  if (p < s.size() && s[p] == c) {
    ++p;
    return true;
  }
  return false;
}

// "2026-12-23T01:36:00Z", optionally with fractional seconds or a ±hh:mm
// offset.
std::optional<double> ParseIso(const std::string &s) {
  size_t p = 0;
  int y, mo, d, h, mi, se;
  // The checks run left to right and each one advances p, so their order is the format itself. The
  // first mismatch ends the parse.
  if (!Digits(s, p, 4, y) || !Expect(s, p, '-') || !Digits(s, p, 2, mo) ||
      !Expect(s, p, '-') || !Digits(s, p, 2, d) ||
      !(Expect(s, p, 'T') || Expect(s, p, 't')) || !Digits(s, p, 2, h) ||
      !Expect(s, p, ':') || !Digits(s, p, 2, mi) || !Expect(s, p, ':') ||
      !Digits(s, p, 2, se))
    return std::nullopt;
  double frac = 0;
  if (Expect(s, p, '.')) {
    double scale = 0.1;
    size_t start = p;
    while (p < s.size() && s[p] >= '0' && s[p] <= '9') {
      // For ".25" this adds 2 * 0.1 and then 5 * 0.01.
      frac += (s[p++] - '0') * scale;
      scale *= 0.1;
    }
    if (p == start)
      return std::nullopt;
  }
  int offset = 0;
  if (Expect(s, p, 'Z') || Expect(s, p, 'z')) {
  } else if (p < s.size() && (s[p] == '+' || s[p] == '-')) {
    int sign = s[p++] == '-' ? -1 : 1;
    int oh, om;
    if (!Digits(s, p, 2, oh) || !Expect(s, p, ':') || !Digits(s, p, 2, om) ||
        oh > 23 || om > 59)
      return std::nullopt;
    // Local time is ahead of UTC for a positive offset, so the offset is subtracted below:
    // 03:00:00+02:00 has offset 7200 and becomes 01:00:00 UTC.
    offset = sign * (oh * 3600 + om * 60);
  } else {
    return std::nullopt; // a time without a zone is ambiguous
  }
  // Trailing characters make the whole text invalid.
  if (p != s.size())
    return std::nullopt;
  // Digits only proves the shape, so the ranges are checked here. A seconds value of 60 is
  // accepted for leap seconds and counts as the start of the next minute.
  if (!ValidDate(y, mo, d) || h > 23 || mi > 59 || se > 60)
    return std::nullopt;
  return double(DaysFromCivil(y, mo, d)) * 86400.0 + h * 3600.0 + mi * 60.0 +
         se + frac - offset;
}

// "12/17/2024 5:19:36 PM" in local time.
std::optional<double> ParseUsEnglish(const std::string &s) {
  size_t p = 0;
  int mo, d, y, h, mi, se;
  if (!SomeDigits(s, p, 2, mo) || !Expect(s, p, '/') ||
      !SomeDigits(s, p, 2, d) || !Expect(s, p, '/') || !Digits(s, p, 4, y) ||
      !Expect(s, p, ' ') || !SomeDigits(s, p, 2, h) || !Expect(s, p, ':') ||
      !Digits(s, p, 2, mi) || !Expect(s, p, ':') || !Digits(s, p, 2, se) ||
      !Expect(s, p, ' '))
    return std::nullopt;
  // The whole remainder must match, so text after the AM or PM mark is refused too.
  std::string tt = s.substr(p);
  bool pm;
  if (tt == "AM" || tt == "am") {
    pm = false;
  } else if (tt == "PM" || tt == "pm") {
    pm = true;
  } else {
    return std::nullopt;
  }
  if (!ValidDate(y, mo, d) || h < 1 || h > 12 || mi > 59 || se > 59)
    return std::nullopt;
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  // The remainder by 12 handles the odd hour: 12 AM becomes 0, 12 PM becomes 12 and 5 PM becomes
  // 17.
  tm.tm_hour = (h % 12) + (pm ? 12 : 0);
  tm.tm_min = mi;
  tm.tm_sec = se;
  tm.tm_isdst = -1; // let the zone rules decide
  // mktime reads the fields as local time, so the result depends on the time zone of the device
  // that loads the record.
  std::time_t t = std::mktime(&tm);
  if (t == std::time_t(-1))
    return std::nullopt;
  return double(t);
}

} // namespace

std::string GameData::ToJson() const {
  // The ordered type writes members in the order they are added here; plain nlohmann::json would
  // sort them by name.
  ordered_json j;
  j["money"] = FloatForJson(money);
  j["unlockMoney"] = FloatForJson(unlockMoney);
  j["timeQuit"] = timeQuit;
  j["shopUnlocked"] = IntArray(shopUnlocked);
  j["videoAdShopUnlocked"] = IntArray(videoAdShopUnlocked);
  j["currentUnlocked"] = currentUnlocked;
  j["level"] = level;
  j["exp"] = FloatForJson(exp);
  j["freeSpinTime"] = FloatForJson(freeSpinTime);
  j["speedTime"] = FloatForJson(speedTime);
  j["incomeTime"] = FloatForJson(incomeTime);
  j["firstRolled"] = firstRolled;
  j["totalPlayTime"] = FloatForJson(totalPlayTime);
  j["productNumbers"] = IntArray(productNumbers);
  j["stackNumbers"] = IntArray(stackNumbers);
  j["levels"] = IntArray(levels);
  j["status"] = IntArray(status);
  return j.dump();
}

std::optional<GameData> GameData::FromJson(const std::string &text,
                                           bool *adjusted) {
  if (adjusted)
    *adjusted = false;
  nlohmann::json o =
      nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  // With exceptions off, a syntax error comes back as a discarded value. Valid JSON of another
  // kind, such as [1,2], is refused as well.
  if (o.is_discarded() || !o.is_object())
    return std::nullopt;
  // The flag outlives a call, so without this reset an earlier record's damage would be reported
  // for this one.
  gAdjusted = false;
  GameData r;
  ReadFloat(o, "money", r.money);
  ReadFloat(o, "unlockMoney", r.unlockMoney);
  if (auto it = o.find("timeQuit"); it == o.end()) {
    Missing("timeQuit", "no time");
  } else if (it->is_string()) {
    // The text is kept as it stands, without a check that it is a time; ParseTimeQuit does that
    // when asked.
    r.timeQuit = it->get<std::string>();
  } else {
    gAdjusted = true;
    hb::Log::Warning("Save record: \"timeQuit\" is not a text");
  }
  ReadList(o, "shopUnlocked", r.shopUnlocked, BadEntry::Drop, true);
  ReadList(o, "videoAdShopUnlocked", r.videoAdShopUnlocked, BadEntry::Drop,
           true);
  ReadInt(o, "currentUnlocked", r.currentUnlocked);
  ReadInt(o, "level", r.level);
  ReadFloat(o, "exp", r.exp);
  ReadFloat(o, "freeSpinTime", r.freeSpinTime);
  ReadFloat(o, "speedTime", r.speedTime);
  ReadFloat(o, "incomeTime", r.incomeTime);
  if (auto it = o.find("firstRolled"); it == o.end()) {
    Missing("firstRolled", "false");
  } else if (it->is_boolean()) {
    r.firstRolled = it->get<bool>();
  } else {
    gAdjusted = true;
    hb::Log::Warning("Save record: \"firstRolled\" is not a flag");
  }
  ReadFloat(o, "totalPlayTime", r.totalPlayTime);
  ReadList(o, "productNumbers", r.productNumbers, BadEntry::Zero, true);
  ReadList(o, "stackNumbers", r.stackNumbers, BadEntry::Zero, true);
  ReadList(o, "levels", r.levels, BadEntry::Zero, true);
  // Readers only ask whether their product id occurs; the leading −1 is part of
  // the form.
  ReadList(o, "status", r.status, BadEntry::Drop, false);

  // Within what play can produce: spending stops at the price, so money and
  // experience sit at 0 or a rounding step below; clocks only count down to
  // a frame below 0. The level is bounded where every progression formula
  // stays finite.
  constexpr float kMax = std::numeric_limits<float>::max();
  ClampFloat("money", r.money, -1, kMax);
  ClampFloat("exp", r.exp, -1, kMax);
  for (auto [key, v] :
       {std::pair<const char *, float *>{"freeSpinTime", &r.freeSpinTime},
        {"speedTime", &r.speedTime},
        {"incomeTime", &r.incomeTime},
        {"totalPlayTime", &r.totalPlayTime}})
    ClampFloat(key, *v, 0, kMax);
  // Level 0 becomes 1, and anything above kMaxLevel becomes kMaxLevel.
  if (r.level < 1 || r.level > kMaxLevel) {
    const int32_t c = std::clamp(r.level, 1, kMaxLevel);
    hb::Log::Warning("Save record: level " + std::to_string(r.level) +
                     " is out of range; using " + std::to_string(c));
    r.level = c;
    gAdjusted = true;
  }
  if (adjusted)
    *adjusted = gAdjusted;
  return r;
}

int32_t GameData::ValueFor(const std::vector<int32_t> &list, int32_t id) {
  // Ids start at 1, so id 3 reads index 2. An id past the end reads 0, the same as a product
  // stored with 0.
  if (id < 1 || size_t(id) > list.size())
    return 0;
  return list[size_t(id) - 1];
}

std::vector<int32_t>
GameData::BuildIdTable(const std::vector<SaveEntry> &entries) {
  // Goods ids are small and authored; a wild id must not allocate the machine
  // away.
  constexpr int32_t kMaxId = 4096;
  // The first pass sizes the table by the highest accepted id; with no id of 1 or more, the table
  // is empty.
  int32_t highest = 0;
  for (const SaveEntry &e : entries) {
    if (e.id > kMaxId) {
      hb::Log::Error("Save record: product id " + std::to_string(e.id) +
                     " is out of range; not saved");
      continue;
    }
    highest = std::max(highest, e.id);
  }
  std::vector<int32_t> table(size_t(highest), 0);
  std::vector<bool> taken(size_t(highest), false);
  for (const SaveEntry &e : entries) {
    // Skips ids below 1 and also those the first pass refused, since highest never exceeds kMaxId.
    if (e.id < 1 || e.id > highest)
      continue;
    size_t i = size_t(e.id) - 1;
    // The first entry for an id wins. Entries (3, 7), (1, 4), (3, 9) give the table 4, 0, 7, where
    // id 2 had no entry and stays 0.
    if (taken[i])
      continue;
    taken[i] = true;
    table[i] = e.value;
  }
  return table;
}

std::string GameData::FormatTimeQuit(double unixSeconds) {
  int64_t secs = int64_t(std::floor(unixSeconds));
  // Rounds down for times before 1970 so that rest stays within 0 to 86399. For -1 second, days is
  // -1 and rest is 86399, which prints as 1969-12-31T23:59:59Z.
  int64_t days = secs >= 0 ? secs / 86400 : -((-secs + 86399) / 86400);
  int64_t rest = secs - days * 86400;
  int64_t y;
  int m, d;
  CivilFromDays(days, y, m, d);
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04lld-%02d-%02dT%02d:%02d:%02dZ",
                (long long)y, m, d, int(rest / 3600), int(rest / 60 % 60),
                int(rest % 60));
  return buf;
}

std::optional<double> GameData::ParseTimeQuit(const std::string &text) {
  // The ISO form, which FormatTimeQuit writes, is tried first. Text that fits neither form gives
  // no time.
  if (auto t = ParseIso(text))
    return t;
  return ParseUsEnglish(text);
}

double GameData::Now() {
  // When clock is set it replaces the system time for every caller of Now.
  if (clock)
    return clock();
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}
