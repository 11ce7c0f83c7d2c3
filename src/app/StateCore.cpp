// Game state members of the headless state summary.
#include <charconv>

#include "app/StateSections.h"
#include "game/core/GameManager.h"

// Goes through the shortest decimal text that still identifies the float, so the JSON shows the
// number a reader expects. A plain cast of 0.1f would give 0.10000000149011612; here to_chars
// writes "0.1" and from_chars reads that back as the double 0.1.
double Short(float f) {
  char buf[32];
  auto res = std::to_chars(buf, buf + sizeof buf, f);
  double d = 0;
  std::from_chars(buf, res.ptr, d);
  return d;
}

void WriteCoreState(nlohmann::json& out) {
  const GameManager* gm = GameManager::instance.get();
  // With no game manager none of these keys are written, so a reader of the summary must cope with
  // their absence.
  if (!gm) return;
  out["money"] = Short(gm->money);
  out["level"] = gm->level;
  out["currentExp"] = Short(gm->currentExp);
  out["maxExp"] = Short(gm->maxExp);
  out["maxCart"] = gm->maxCart;
  out["currentUnlocked"] = gm->currentUnlocked;
  out["gainExp"] = gm->gainExp;
  out["shopUnlocked"] = gm->shopUnlocked;
  out["videoAdShopUnlocked"] = gm->videoAdShopUnlocked;
  out["incomeBoost"] = Short(gm->incomeBoost);
  out["speedBoost"] = Short(gm->speedBoost);
  out["incomeBoostTime"] = Short(gm->incomeBoostTime);
  out["speedBoostTime"] = Short(gm->speedBoostTime);
  out["truckTime"] = Short(gm->truckTime);
  out["freeSpinTimer"] = Short(gm->freeSpinTimer);
  out["interTimer"] = Short(gm->interTimer);
  out["inactiveTimer"] = Short(gm->inactiveTimer);
  out["playTimer"] = Short(gm->playTimer);
  out["playTime"] = Short(gm->playTime);
  out["totalPlayTime"] = Short(gm->totalPlayTime);
  out["firstRolled"] = gm->firstRolled;
}
