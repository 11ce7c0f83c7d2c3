/*
 * Rebuilds a tab's rows from GameManager's unlock order: clear, filter by kind, sort, then create
 * one row per line and hand it that line.
 */
#include "game/ui/GetUpgradeForTab.h"

#include <algorithm>

#include "game/core/GameManager.h"
#include "game/core/LevelMangament.h"
#include "game/goods/Goods.h"
#include "game/ui/UpgradeItem.h"

void GetUpgradeForTab::OnEnable() { UpdateList(); }

void GetUpgradeForTab::UpdateList() {
  levelMangaments.clear();
  hb::SceneObject* parent = contents.get();
  if (parent) {
    // A copy, so destroying rows cannot disturb the list being walked.
    std::vector<hb::SceneObject*> old = parent->children();
    for (hb::SceneObject* c : old) hb::Destroy(c);
  }
  GameManager* gm = GameManager::instance.get();
  // The old rows are already cleared, so the tab stays empty.
  if (!gm) return;
  std::vector<LevelMangament*> lines;
  for (auto& entry : gm->unlockOrder) {
    hb::SceneObject* o = entry.get();
    if (!o) continue;
    // The fourth tab is the overview: every line, whatever its own kind.
    if (auto* l = o->GetComponent<LevelMangament>(); l && (l->type == type || type == kAllTab)) lines.push_back(l);
  }
  // Lines with equal ids keep their unlock order; one without goods sorts as id 0.
  if (type != kAllTab)
    std::stable_sort(lines.begin(), lines.end(), [](LevelMangament* a, LevelMangament* b) {
      return (a->goods ? a->goods->id : 0) < (b->goods ? b->goods->id : 0);
    });
  for (LevelMangament* l : lines) {
    // Recorded even when no row can be made for it.
    levelMangaments.push_back(l);
    if (!parent || !rowTemplate) continue;
    hb::SceneObject* row = hb::Instantiate(rowTemplate, parent);
    if (auto* item = row->GetComponent<UpgradeItem>()) item->levelMangament = l;
  }
}
