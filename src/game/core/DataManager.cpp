#include "game/core/DataManager.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <variant>

#include "game/core/GameManager.h"
#include "platform/store/SettingsStore.h"

void DataManager::OnCreate() {
  instance = this;
  savingBlocked = false;
  autoSaveTimer = 0;
  // Loaded here rather than before the first frame so that every start-up
  // check that reads the record (the HUD's first-run check) already sees it.
  gameData = LoadGameData();
  // A new game is saved soon after it starts, so a kill in its first
  // interval does not lose it.
  if (!gameData)
    autoSaveTimer = autoSaveInterval - kFirstSaveDelay;
}

void DataManager::OnDestroy() {
  if (instance.get() == this)
    instance = nullptr;
}

namespace {
// The stored value as text: a record is a text, but whatever else sits under
// the key is kept as its JSON form rather than as nothing.
std::string StoredText(const hb::SettingsStore::Value &v) {
  if (auto *t = std::get_if<std::string>(&v))
    return *t;
  if (auto *i = std::get_if<int>(&v))
    return nlohmann::json(*i).dump();
  return nlohmann::json(std::get<float>(v)).dump();
}
} // namespace

std::optional<GameData> DataManager::LoadGameData() {
  hb::SettingsStore &store = hb::SettingsStore::Get();
  originalKept_ = false;
  auto found = store.values().find(kKey);
  if (found == store.values().end())
    return std::nullopt;
  originalText_ = StoredText(found->second);
  if (!std::holds_alternative<std::string>(found->second))
    hb::Log::Warning(std::string("The save record \"") + kKey +
                     "\" is stored as a number, not a text");
  bool adjusted = false;
  std::optional<GameData> r = GameData::FromJson(originalText_, &adjusted);
  if (!r) {
    hb::Log::Error(std::string("The save record \"") + kKey +
                   "\" is unreadable; it is kept under \"" + kDamagedKey +
                   "\" and a new game starts");
    KeepDamaged(originalText_);
    originalKept_ = true;
  } else if (adjusted) {
    KeepOriginalRecord("some of its values were rejected or clamped");
  }
  return r;
}

void DataManager::KeepOriginalRecord(const std::string &why) {
  if (originalKept_ || originalText_.empty())
    return;
  originalKept_ = true;
  hb::Log::Warning(std::string("The save record \"") + kKey +
                   "\" was changed on loading (" + why +
                   "); the original is kept under \"" + kDamagedKey + "\"");
  KeepDamaged(originalText_);
}

void DataManager::KeepDamaged(const std::string &text) {
  hb::SettingsStore &store = hb::SettingsStore::Get();
  store.SetString(kDamagedKey, text);
  store.Save();
  const std::string &dir = store.directory();
  if (dir.empty() || store.inMemory())
    return; // no folder to keep a file in
  const std::string stamp = GameData::FormatTimeQuit(GameData::Now());
  std::string name = "GameData.damaged-" + stamp + ".txt";
  for (char &ch : name)
    if (ch == ':')
      ch = '-'; // keep the name valid on every file system
  std::filesystem::path path = std::filesystem::path(dir) / name;
  std::error_code ec;
  for (int n = 2; std::filesystem::exists(path, ec); ++n)
    path = std::filesystem::path(dir) /
           (name.substr(0, name.size() - 4) + "-" + std::to_string(n) + ".txt");
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (out)
    hb::Log::Info("Original save record written to " + path.string());
  else
    hb::Log::Error("Could not write the original save record to " +
                   path.string());
}

GameData DataManager::Snapshot() const {
  GameData r;
  GameManager *gm = GameManager::instance.get();
  if (!gm)
    return r;
  r.money = gm->money;
  const int32_t c = gm->currentUnlocked;
  r.unlockMoney = 0;
  if (c >= 0 && c < int32_t(gm->unlockOrder.size())) {
    hb::SceneObject *entry = gm->unlockOrder[size_t(c)].get();
    hb::SceneObject *pad = entry ? entry->child(1) : nullptr;
    if (pad && sources.padRemain)
      r.unlockMoney = sources.padRemain(pad);
  }
  r.timeQuit = GameData::FormatTimeQuit(GameData::Now());
  r.shopUnlocked = gm->shopUnlocked;
  r.videoAdShopUnlocked = gm->videoAdShopUnlocked;
  r.currentUnlocked = gm->currentUnlocked;
  r.level = gm->level;
  r.exp = gm->currentExp;
  // A spent clock is saved as 0: the clocks stop a frame below 0, and the
  // free spin's is set below 0 by the time away on loading, but the record's
  // reader takes a negative clock for damage.
  r.freeSpinTime = std::max(0.f, gm->freeSpinTimer);
  r.speedTime = std::max(0.f, gm->speedBoostTime);
  r.incomeTime = std::max(0.f, gm->incomeBoostTime);
  r.firstRolled = gm->firstRolled;
  r.totalPlayTime = gm->totalPlayTime;

  std::vector<SaveEntry> entries;
  auto table =
      [&](const std::function<void(std::vector<SaveEntry> &)> &source) {
        entries.clear();
        if (source)
          source(entries);
        return GameData::BuildIdTable(entries);
      };
  r.productNumbers = table(sources.shelves);
  r.stackNumbers = table(sources.stacks);
  r.levels = table(sources.lines);
  r.status = {-1};
  if (sources.readyPlots)
    sources.readyPlots(r.status);
  return r;
}

bool DataManager::SaveGameData() {
  if (savingBlocked) {
    hb::Log::Info("Progress was reset; not saving");
    return false;
  }
  GameManager *gm = GameManager::instance.get();
  if (!gm) {
    hb::Log::Warning("No GameManager; nothing to save");
    return false;
  }
  // Before the record is applied the scene still holds its start values;
  // saving them would overwrite the player's progress.
  if (!gm->load)
    return false;
  hb::SettingsStore &store = hb::SettingsStore::Get();
  store.SetString(kKey, Snapshot().ToJson());
  return store.Save();
}

bool DataManager::SaveNow() {
  DataManager *dm = instance.get();
  return dm ? dm->SaveGameData() : false;
}

void DataManager::Update() {
  autoSaveTimer += hb::Time::deltaTime();
  if (autoSaveTimer >= autoSaveInterval) {
    autoSaveTimer = 0;
    SaveGameData();
  }
}

void DataManager::OnAppPause(bool paused) {
  if (paused)
    SaveGameData();
}

void DataManager::OnAppQuit() { SaveGameData(); }
