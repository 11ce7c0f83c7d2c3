#include "game/core/LevelMangament.h"

#include <algorithm>

#include "game/checkout/Cashier.h"
#include "game/core/DataManager.h"
#include "game/core/GameManager.h"
#include "game/goods/Goods.h"

namespace {

// Every line in the scene, open or not: an entry that is not offered yet is
// inactive and still a line. The checkouts ask at every contact step, so this
// reads the engine's list of lines rather than looking at every object.
std::vector<LevelMangament*> AllLines() { return hb::Engine::Get().FindAll<LevelMangament>(true); }

}  // namespace

void LevelMangament::RegisterHooks() {
  Cashier::productLines = [] {
    std::vector<ProductLineRate> rates;
    for (LevelMangament* l : AllLines())
      if (l->goods) rates.push_back({l->goods->id, l->multiple * float(l->level)});
    return rates;
  };
  DataManager::sources.lines = [](std::vector<SaveEntry>& out) {
    for (LevelMangament* l : AllLines())
      if (l->goods && l->AreaOpen()) out.push_back({l->goods->id, l->level});
  };
}

void LevelMangament::OnCreate() { RegisterHooks(); }

void LevelMangament::Start() {
  const float income = goods ? goods->income : 0.0f;
  prices = {income * 100, income * 100 * 6};
  for (auto& u : unlocks)
    if (hb::SceneObject* o = u.get()) o->SetActive(false);
}

bool LevelMangament::AreaOpen() const {
  const auto& kids = object()->children();
  return !kids.empty() && kids.front()->activeInHierarchy();
}

void LevelMangament::Upgrade() {
  if (level >= kMaxLevel) return;
  ++level;
}

void LevelMangament::Update() {
  if (load) {
    const size_t shown = size_t(std::clamp<int32_t>(level, 0, int32_t(unlocks.size())));
    for (size_t i = 0; i < shown; ++i)
      if (hb::SceneObject* o = unlocks[i].get(); o && !o->activeSelf()) o->SetActive(true);
    return;
  }
  DataManager* dm = DataManager::instance.get();
  GameManager* gm = GameManager::instance.get();
  const bool hasRecord = dm && dm->gameData;
  if (!hasRecord || (gm && gm->playTime >= kRestoreWindow)) {
    load = true;  // keeps its scene level
    return;
  }
  if (AreaOpen()) {
    load = true;
    const int32_t saved = goods ? GameData::ValueFor(dm->gameData->levels, goods->id) : 0;
    const int32_t clamped = std::clamp<int32_t>(saved, 0, kMaxLevel);
    if (clamped != saved)
      hb::Log::Warning("Saved upgrade level " + std::to_string(saved) + " of product " + std::to_string(goods->id) +
                       " is out of range; using " + std::to_string(clamped));
    level = clamped;
  }
}
