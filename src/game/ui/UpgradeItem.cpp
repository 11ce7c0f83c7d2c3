/*
 * Redraws a shop row from its line every frame and sells that line's next level. Upgrade changes
 * only money and level and then saves; the next Update shows the result. Both use the current
 * level as the index into prices, so prices[0] pays for the step from level 0 to 1.
 */
#include "game/ui/UpgradeItem.h"

#include <cmath>

#include "game/core/DataManager.h"
#include "game/core/GameManager.h"
#include "game/core/LevelMangament.h"
#include "game/shell/LanguageManager.h"
#include "game/ui/UIManager.h"

namespace {

const std::string& Row(int index) {
  static const std::string none;
  LanguageManager* lm = LanguageManager::instance.get();
  return lm ? lm->GetText(index) : none;
}

}  // namespace

void UpgradeItem::Upgrade() {
  LevelMangament* line = levelMangament.get();
  GameManager* gm = GameManager::instance.get();
  if (!line || !gm || line->level >= LevelMangament::kMaxLevel || size_t(line->level) >= line->prices.size()) return;
  // Charged before the level rises, since the level picks the price.
  gm->money -= line->prices[size_t(line->level)];
  line->level += 1;
  DataManager::SaveNow();
}

void UpgradeItem::Update() {
  LevelMangament* line = levelMangament.get();
  if (!line) return;
  if (hb::Image* img = image.get()) img->sprite = line->sprite;
  if (LanguageManager* lm = LanguageManager::instance.get(); lm && title.get())
    lm->SetText(line->titleIndex, title.get(), false);

  hb::Button* btn = upgradeBtn.get();
  if (!line->AreaOpen()) {
    if (price.get()) price->text = Row(kLockedPrice);
    if (btn) btn->interactable = false;
    if (level.get()) level->text = Row(kLevelWord) + ": 0";
    if (bg.get()) bg->SetActive(true);
    if (btnIcon.get()) btnIcon->sprite = locked;
    return;
  }
  // Shows the stored level plus one: an open line at level 0 reads 1, while a locked row reads 0.
  if (level.get()) level->text = Row(kLevelWord) + ": " + std::to_string(line->level + 1);
  if (bg.get()) bg->SetActive(false);
  if (btnIcon.get()) btnIcon->sprite = money;
  const bool hasNext = line->level < LevelMangament::kMaxLevel && size_t(line->level) < line->prices.size();
  if (price.get()) price->text = hasNext ? UIManager::FormatNumber(line->prices[size_t(line->level)]) : "Max";
  GameManager* gm = GameManager::instance.get();
  // hasNext comes first because it guards the index into prices.
  if (btn) btn->interactable = hasNext && gm && line->prices[size_t(line->level)] <= gm->money;
}
