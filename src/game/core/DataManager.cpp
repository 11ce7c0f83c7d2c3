#include "game/core/DataManager.h"

#include <filesystem>
#include <fstream>

#include "game/core/GameManager.h"
#include "platform/store/SettingsStore.h"

void DataManager::OnCreate() {
  instance = this;
  savingBlocked = false;
  // Loaded here rather than before the first frame so that every start-up
  // check that reads the record (the HUD's first-run check) already sees it.
  gameData = LoadGameData();
}

void DataManager::OnDestroy() {
  if (instance.get() == this) instance = nullptr;
}

std::optional<GameData> DataManager::LoadGameData() {
  hb::SettingsStore& store = hb::SettingsStore::Get();
  if (!store.HasKey(kKey)) return std::nullopt;
  const std::string text = store.GetString(kKey);
  std::optional<GameData> r = GameData::FromJson(text);
  if (!r) {
    hb::Log::Error(std::string("The save record \"") + kKey + "\" is unreadable; it is kept under \"" +
                   kDamagedKey + "\" and a new game starts");
    KeepDamaged(text);
  }
  return r;
}

void DataManager::KeepDamaged(const std::string& text) {
  hb::SettingsStore& store = hb::SettingsStore::Get();
  store.SetString(kDamagedKey, text);
  store.Save();
  const std::string& dir = store.directory();
  if (dir.empty()) return;  // an in-memory store has no folder
  const std::string stamp = GameData::FormatTimeQuit(GameData::Now());
  std::string name = "GameData.damaged-" + stamp + ".txt";
  for (char& ch : name)
    if (ch == ':') ch = '-';  // keep the name valid on every file system
  const std::filesystem::path path = std::filesystem::path(dir) / name;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (out)
    hb::Log::Info("Damaged save record written to " + path.string());
  else
    hb::Log::Error("Could not write the damaged save record to " + path.string());
}

GameData DataManager::Snapshot() const {
  GameData r;
  GameManager* gm = GameManager::instance.get();
  if (!gm) return r;
  r.money = gm->money;
  const int32_t c = gm->currentUnlocked;
  r.unlockMoney = 0;
  if (c >= 0 && c < int32_t(gm->unlockOrder.size())) {
    hb::SceneObject* entry = gm->unlockOrder[size_t(c)].get();
    hb::SceneObject* pad = entry ? entry->child(1) : nullptr;
    if (pad && sources.padRemain) r.unlockMoney = sources.padRemain(pad);
  }
  r.timeQuit = GameData::FormatTimeQuit(GameData::Now());
  r.shopUnlocked = gm->shopUnlocked;
  r.videoAdShopUnlocked = gm->videoAdShopUnlocked;
  r.currentUnlocked = gm->currentUnlocked;
  r.level = gm->level;
  r.exp = gm->currentExp;
  r.freeSpinTime = gm->freeSpinTimer;
  r.speedTime = gm->speedBoostTime;
  r.incomeTime = gm->incomeBoostTime;
  r.firstRolled = gm->firstRolled;
  r.totalPlayTime = gm->totalPlayTime;

  std::vector<SaveEntry> entries;
  auto table = [&](const std::function<void(std::vector<SaveEntry>&)>& source) {
    entries.clear();
    if (source) source(entries);
    return GameData::BuildIdTable(entries);
  };
  r.productNumbers = table(sources.shelves);
  r.stackNumbers = table(sources.stacks);
  r.levels = table(sources.lines);
  r.status = {-1};
  if (sources.readyPlots) sources.readyPlots(r.status);
  return r;
}

bool DataManager::SaveGameData() {
  if (savingBlocked) {
    hb::Log::Info("Progress was reset; not saving");
    return false;
  }
  GameManager* gm = GameManager::instance.get();
  if (!gm) {
    hb::Log::Warning("No GameManager; nothing to save");
    return false;
  }
  // Before the record is applied the scene still holds its start values;
  // saving them would overwrite the player's progress.
  if (!gm->load) return false;
  hb::SettingsStore& store = hb::SettingsStore::Get();
  store.SetString(kKey, Snapshot().ToJson());
  return store.Save();
}

bool DataManager::SaveNow() {
  DataManager* dm = instance.get();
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
  if (paused) SaveGameData();
}

void DataManager::OnAppQuit() { SaveGameData(); }
