// Popup members of the headless state summary: the popups open now, the
// product lines' upgrade levels and whether the world takes the drag.
#include <algorithm>

#include "app/StateSections.h"
#include "game/core/GameManager.h"
#include "game/core/LevelMangament.h"
#include "game/goods/Goods.h"
#include "game/ui/UIOpen.h"

void WritePopupsState(nlohmann::json& out) {
  nlohmann::json popups = nlohmann::json::array();
  for (UIOpen* p : hb::FindAll<UIOpen>()) popups.push_back(p->object()->name);
  out["popups"] = popups;
  nlohmann::json lines = nlohmann::json::array();
  std::vector<LevelMangament*> all;
  hb::Engine::Get().ForEachObject([&](hb::SceneObject* o) {
    if (auto* l = o->GetComponent<LevelMangament>(); l && l->goods) all.push_back(l);
  });
  std::sort(all.begin(), all.end(), [](auto* a, auto* b) { return a->goods->id < b->goods->id; });
  for (LevelMangament* l : all) lines.push_back({{"product", l->goods->id}, {"level", l->level}});
  out["lines"] = lines;
  if (const GameManager* gm = GameManager::instance.get()) out["draggable"] = gm->draggable;
}
