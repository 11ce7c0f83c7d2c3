#pragma once
// Small scenes for the game-state tests: a game manager with area entries,
// a data manager over an in-memory settings store, a fixed wall clock, and
// the links to later parts replaced by recorders.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "game/core/DataManager.h"
#include "game/core/GameManager.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/store/SettingsStore.h"

namespace core_test {

// 2026-12-23T01:36:00Z
constexpr double kNow = 1797989760.0;

// Sets the process time zone for one test and puts the previous one back, so
// the old local-time form of timeQuit is read in a known zone.
struct ScopedTimeZone {
  std::optional<std::string> old;
  explicit ScopedTimeZone(const char* tz) {
    if (const char* o = std::getenv("TZ")) old = o;
    setenv("TZ", tz, 1);
    tzset();
  }
  ~ScopedTimeZone() {
    if (old)
      setenv("TZ", old->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }
};

struct Flight {
  float amount;
  hb::Transform* start;
};

class CoreFixture : public ::testing::Test {
 protected:
  hb::Engine e;
  double now = kNow;
  std::vector<Flight> moneyFlights, expFlights;
  std::vector<hb::SceneObject*> focused;
  struct LevelUpCall {
    int32_t oldCart, newCart;
    float reward, bonusExp;
  };
  std::vector<LevelUpCall> levelUps;
  DataManager::ListSources savedSources;
  std::vector<std::string> logLines;
  int logHook = 0;

  void SetUp() override {
    hb::SettingsStore::Get().OpenInMemory();
    GameData::clock = [this] { return now; };
    savedSources = DataManager::sources;
    DataManager::sources = {};
    GameManager::showLevelUp = [this](int32_t o, int32_t n, float r, float b) { levelUps.push_back({o, n, r, b}); };
    GameManager::moneyEffect = [this](float a, hb::Transform* t) { moneyFlights.push_back({a, t}); };
    GameManager::expEffect = [this](float a, hb::Transform* t) { expFlights.push_back({a, t}); };
    GameManager::setCameraFocus = [this](hb::SceneObject* o) { focused.push_back(o); };
    GameManager::padUnlockByRewardAd = nullptr;
    logHook = hb::Log::AddHook([this](hb::LogLevel, std::string_view t) { logLines.emplace_back(t); });
  }

  void TearDown() override {
    hb::Log::RemoveHook(logHook);
    GameData::clock = nullptr;
    DataManager::sources = savedSources;
    GameManager::showLevelUp = nullptr;
    GameManager::moneyEffect = nullptr;
    GameManager::expEffect = nullptr;
    GameManager::setCameraFocus = nullptr;
    GameManager::padUnlockByRewardAd = nullptr;
  }

  bool Logged(const std::string& text) const {
    for (const auto& l : logLines)
      if (l == text) return true;
    return false;
  }

  void Frames(int n, double dt = 1.0 / 60.0) {
    for (int i = 0; i < n; ++i) e.Frame(dt);
  }

  // An area entry: first child the content (tagged "Area" when plain), second the pad.
  hb::SceneObject* Entry(const std::string& name, bool plainArea = true, hb::Vec3 padAt = {}) {
    hb::SceneObject* entry = e.CreateObject(name);
    hb::SceneObject* content = e.CreateObject(name + ".content", entry);
    if (plainArea) content->SetTag("Area");
    hb::SceneObject* pad = e.CreateObject(name + ".pad", entry);
    pad->SetTag("Unlock");
    pad->transform.localPosition = padAt;
    return entry;
  }

  static hb::SceneObject* Content(hb::SceneObject* entry) { return entry->child(0); }
  static hb::SceneObject* Pad(hb::SceneObject* entry) { return entry->child(1); }

  // Stores a record as the previous run would have left it.
  void StoreRecord(const GameData& r) { hb::SettingsStore::Get().SetString("GameData", r.ToJson()); }

  DataManager* MakeDataManager() { return e.CreateObject("DataManager")->AddComponent<DataManager>(); }

  GameManager* MakeGameManager(int entries = 0, int adEntries = 0) {
    auto* gm = e.CreateObject("GameManager")->AddComponent<GameManager>();
    for (int i = 0; i < entries; ++i) {
      gm->unlockOrder.emplace_back(Entry("U" + std::to_string(i)));
      gm->unlockOrder.back()->transform.localPosition = {float(i) * 10, 0, 0};
    }
    for (int i = 0; i < adEntries; ++i) gm->videoAdUnlockOrder.emplace_back(Entry("V" + std::to_string(i)));
    return gm;
  }
};

}  // namespace core_test
