/*
 * Drives the game's progress frame by frame. Start sets first-level values, and the first Update
 * then lays the save record over them through LoadGame. After that, each Update advances the
 * timers, checks experience against maxExp and sets the carrying capacity. Reaching maxExp freezes
 * experience through gainExp and calls the popup link; GiveLevelUpReward lifts the freeze, raises
 * the level and refreshes the scenery. Other components share the public fields, so the order of
 * steps inside Update decides which values they see.
 */
#include "game/core/GameManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "game/core/DataManager.h"
#include "game/core/Unlock.h"
#include "game/shell/SoundManager.h"
#include "platform/input/Input.h"

namespace {

std::string PositionText(hb::Vec3 p) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "(%.2f, %.2f, %.2f)", p.x, p.y, p.z);
  return buf;
}

void SetActive(hb::SceneObject *o, bool on) {
  if (o)
    o->SetActive(on);
}

// A null parent gives null, and SetActive ignores null, so nested calls such as
// SetActive(Child(U(i), 1), false) work with empty references.
hb::SceneObject *Child(hb::SceneObject *o, int i) {
  return o ? o->child(i) : nullptr;
}

bool Contains(const std::vector<int32_t> &v, int32_t x) {
  return std::find(v.begin(), v.end(), x) != v.end();
}

} // namespace

// The caller has to store the returned value back in the field: the exact comparison with shown is
// what tells an untouched field from one set elsewhere. While they match, the sum continues in
// double and the float's rounding never feeds back into it.
float GameManager::Clock::Add(float field, float dt) {
  // Another part may have set the field (a reset, the record): start from it.
  if (field != shown)
    sum = field;
  sum += dt;
  shown = float(sum);
  return shown;
}

void GameManager::OnCreate() {
  freeSpinTimer = 0;
  instance = this;
  shops.clear();
}

// Cleared only while it still points here, so a manager created later keeps its registration.
void GameManager::OnDestroy() {
  if (instance.get() == this)
    instance = nullptr;
}

void GameManager::Start() {
  level = 1;
  gainExp = true;
  // Already above the 15 that TimerManage asks for, so at the start only totalPlayTime holds back
  // the inactivity count.
  interTimer = 50;
  UpdateStats();
  draggable = true;
  UpdateCurrentShops();
  // Every area starts hidden; LoadGame shows the open ones.
  for (auto &entry : unlockOrder)
    SetActive(Child(entry.get(), 0), false);
  StartRoutine(Delay());
}

void GameManager::Update() {
  TimerManage();
  if (!load) {
    LoadGame();
    // Has to follow LoadGame, because the scenery depends on the level taken from the record.
    Env_Managment();
  }
  // currentExp stays at maxExp until the reward routine runs, so this holds again on the next
  // frame unless draggable has been cleared in the meantime.
  if (currentExp >= maxExp && draggable)
    LevelUp();
  // Experience that arrives while the level-up is pending is overwritten here and does not carry
  // into the next level.
  if (!gainExp)
    currentExp = maxExp;
  // With the truck, level 20 (20 + 9 = 29) carries 40 and level 21 (30) carries 80.
  if (truckTime > 0)
    maxCart = level + 9 >= 30 ? 80 : 40;
  else
    maxCart = level + 9;
}

void GameManager::OnAppQuit() { StopAllRoutines(); }

void GameManager::TimerManage() {
  const float dt = hb::Time::deltaTime();
  playTime = playClock_.Add(playTime, dt);
  totalPlayTime = totalPlayClock_.Add(totalPlayTime, dt);
  interTimer = interClock_.Add(interTimer, dt);
  if (draggable && interTimer > 15 && totalPlayTime > 60) {
    inactiveTimer += dt;
    playTimer = playTimerClock_.Add(playTimer, dt);
  }
  if (inactiveTimer > 30)
    inactiveTimer = 30;
  // Comes after the increment, so the count reads 0 throughout a press.
  if (hb::Input::Get().primaryPointerHeld())
    inactiveTimer = 0;
  // The multiplier follows the time left before this frame's step: with 0.01 s left and a step of
  // 0.016 s, this frame still gets 2 and the next gets 1. The timer then rests slightly below
  // zero, so test it with > 0, not == 0.
  if (incomeBoostTime > 0) {
    incomeBoostTime -= dt;
    incomeBoost = 2;
  } else {
    incomeBoost = 1;
  }
  if (truckTime > 0)
    truckTime -= dt;
  if (speedBoostTime > 0) {
    speedBoostTime -= dt;
    speedBoost = 2;
  } else {
    speedBoost = 1;
  }
  if (freeSpinTimer > 0)
    freeSpinTimer -= dt;
}

void GameManager::UpdateStats() {
  const int32_t L = level;
  maxCart = std::min(L + 9, 40);
  // 219.7f is 100 × 1.3³ as the float 219.69998; both branches give 100
  // × 1.3^(L−1).
  const float e = L < 5 ? float(L - 1) : float(L - 4);
  // Level 1 needs 100, level 4 needs 219.7 and level 5 needs 1.3 × 219.7 = 285.61; the money
  // reward is 30 % of that, so 30 at level 1.
  const float b = L < 5 ? 100.0f : 219.7f;
  maxExp = std::pow(1.3f, e) * b;
  reward = maxExp * 0.3f;
}

// Only announces the level; level itself rises in GiveLevelUpReward. The bonus experience is a
// tenth of what the next level needs: at level 1, 100 × 1.3 / 10 = 13.
void GameManager::LevelUp() {
  if (SoundManager *s = SoundManager::instance.get())
    s->PlaySound(s->Slot(2));
  gainExp = false;
  const float exp = maxExp;
  if (showLevelUp)
    showLevelUp(level + 9, level + 10, reward, exp * 1.3f / 10.0f);
}

hb::Routine GameManager::GiveLevelUpReward(float money, float exp,
                                           bool reward) {
  hb::Ref<GameManager> self(this);
  // Experience must be unfrozen before the effects below credit any, or Update would set it back
  // to maxExp.
  gainExp = true;
  level += 1;
  currentExp = 0;
  UpdateStats();
  // Saved at once: the popup may close itself (ending this routine) before the
  // rounds are done, and the new level must survive a crash or reload.
  DataManager::SaveNow();
  auto player = [] {
    hb::SceneObject *p = hb::FindWithTag("Player");
    return p ? &p->transform : nullptr;
  };
  for (int i = 0; i < 5; ++i) {
    if (moneyEffect)
      moneyEffect(money / 5, player());
    if (expEffect)
      expEffect(exp / 5, player());
    co_await hb::NextFrame();
    // The manager can be destroyed while the routine is suspended, so self is tested after each
    // wait before members are touched.
    if (!self)
      co_return;
  }
  // The five rounds above pay money once in full; these ten add twice as much, so money = 30 pays
  // 30 + 60 = 90. Experience is not multiplied.
  if (reward) {
    for (int i = 0; i < 10; ++i) {
      if (moneyEffect)
        moneyEffect(money / 5, player());
      co_await hb::NextFrame();
      if (!self)
        co_return;
    }
  }
  self->Env_Managment();
  // Saved again now the reward has been handed out, so quitting after this
  // keeps it as well as the level.
  DataManager::SaveNow();
}

// Level 3 shows NatureEnv 0 to 2 and hides WarCity 0 to 2; from level 10 on, the first ten of both
// lists are switched. Nothing here hides greenery again, so it relies on the level only rising. A
// level below 1 would land in the last branch, which LoadGame prevents by raising it to 1.
void GameManager::Env_Managment() {
  auto set = [](std::vector<hb::Ref<hb::SceneObject>> &v, int i, bool on) {
    if (i < int(v.size()))
      SetActive(v[i].get(), on);
  };
  const int32_t L = level;
  if (L == 1) {
    set(WarCity, 0, true);
  } else if (L >= 2 && L <= 9) {
    for (int i = 0; i < L; ++i) {
      set(NatureEnv, i, true);
      set(WarCity, i, false);
    }
  } else {
    for (int i = 0; i < 10; ++i) {
      set(NatureEnv, i, true);
      set(WarCity, i, false);
    }
  }
}

void GameManager::UpdateCurrentShops() {
  shops.clear();
  for (hb::SceneObject *o : hb::FindAllWithTag("Shelf"))
    shops.emplace_back(o);
}

// The target is held as a Ref and read only after the wait, since it may be gone by then. Being
// static, the routine uses no manager fields and can run on another component.
hb::Routine GameManager::DelayFocus(hb::Ref<hb::SceneObject> focus) {
  co_await hb::Wait(1.0f);
  if (setCameraFocus)
    setCameraFocus(focus.get());
}

hb::Routine GameManager::Delay() {
  co_await hb::Wait(2.0f);
  hb::Engine::Get().SetActiveScene(2);
}

void GameManager::UpdateUnlocked() {
  const int32_t c = currentUnlocked;
  if (c < 0 || c > int32_t(unlockOrder.size()) - 1)
    return;
  hb::SceneObject *entry = unlockOrder[size_t(c)].get();
  if (!entry)
    return;
  entry->SetActive(true);
  if (c == 0)
    hb::Log::Info("1 is unlocked");
  hb::SceneObject *focus = nullptr;
  for (hb::SceneObject *ch : entry->children())
    if (ch->CompareTag("Unlock")) {
      focus = ch;
      break;
    }
  if (focus) {
    hb::Log::Info(focus->name);
    focusPosition = focus->transform.position();
    hb::Log::Info("Focus Position: " + PositionText(focusPosition));
  } else {
    hb::Log::Warning("No focus object: entry " + entry->name +
                     " has no child tagged \"Unlock\"");
  }
  // An entry whose first child is tagged "Area" is offered without moving the camera.
  hb::SceneObject *content = entry->child(0);
  if (content && !content->CompareTag("Area"))
    StartRoutine(DelayFocus(focus));
}

void GameManager::UpdateUnlocked(int32_t current) {
  if (current < 0 || current > int32_t(unlockOrder.size()) - 1)
    return;
  hb::SceneObject *entry = unlockOrder[size_t(current)].get();
  if (!entry)
    return;
  entry->SetActive(true);
  hb::SceneObject *focus = nullptr;
  for (hb::SceneObject *ch : entry->children())
    if (ch->CompareTag("Unlock")) {
      focus = ch;
      break;
    }
  hb::SceneObject *content = entry->child(0);
  if (content && !content->CompareTag("Area"))
    StartRoutine(DelayFocus(focus));
}

void GameManager::LoadGame() {
  DataManager *dm = DataManager::instance.get();
  const GameData *R = dm && dm->gameData ? &*dm->gameData : nullptr;
  const int32_t nU = int32_t(unlockOrder.size());
  const int32_t nV = int32_t(videoAdUnlockOrder.size());
  auto U = [&](int32_t i) { return unlockOrder[size_t(i)].get(); };
  auto V = [&](int32_t i) { return videoAdUnlockOrder[size_t(i)].get(); };
  // A record from another build may name an entry this scene does not have:
  // a larger index means everything before the last entry is open.
  auto clampIndex = [&](int32_t c) {
    // With 12 entries, index 20 becomes 11. The inner max keeps the upper bound at 0 for an empty
    // list, as std::clamp needs low ≤ high; the c < nU tests below then skip the missing entry.
    int32_t clamped = std::clamp(c, 0, std::max(nU - 1, 0));
    if (clamped != c)
      hb::Log::Warning("currentUnlocked " + std::to_string(c) +
                       " is outside the unlock order; using " +
                       std::to_string(clamped));
    return clamped;
  };

  if (R) {
    currentUnlocked = clampIndex(R->currentUnlocked);
    money = R->money;
    level = R->level;
    if (level < 1) {
      hb::Log::Warning("Save record: level " + std::to_string(level) +
                       " is below 1; using 1");
      level = 1;
    }
    currentExp = R->exp;
    std::optional<double> quit = GameData::ParseTimeQuit(R->timeQuit);
    if (!quit)
      hb::Log::Warning(
          "Save record: \"timeQuit\" \"" + R->timeQuit +
          "\" cannot be read; counting all time since year 1 as away");
    const double then = quit.value_or(GameData::kEarliestTime);
    // Subtracted in double, because a float cannot hold present-day epoch seconds to the second. A
    // saved 3600 s after 1000 s away leaves 2600; zero or less means the wait is over. The boost
    // times below are taken as saved, so they do not run down while the game is closed.
    const double away = GameData::Now() - then;
    freeSpinTimer = float(double(R->freeSpinTime) - away);
    incomeBoostTime = R->incomeTime;
    speedBoostTime = R->speedTime;
    firstRolled = R->firstRolled;
    totalPlayTime = R->totalPlayTime;
    shopUnlocked = R->shopUnlocked;
    videoAdShopUnlocked = R->videoAdShopUnlocked;
    // Start computed maxExp for level 1. Without this, a level 5 record with 200 experience would
    // be measured against 100 and level up in this same frame.
    UpdateStats();

    // An entry the record lists as opened is open. Only the last one stays at
    // its index once opened; an earlier one means the save was taken before
    // currentUnlocked moved on (or the order has grown since), so the next
    // entry is the one on offer.
    while (currentUnlocked < nU - 1 &&
           Contains(R->shopUnlocked, currentUnlocked)) {
      hb::Log::Warning("Save record: entry " + std::to_string(currentUnlocked) +
                       " is opened but still current; offering entry " +
                       std::to_string(currentUnlocked + 1));
      ++currentUnlocked;
    }
    const int32_t c = currentUnlocked;
    for (int32_t i = nU - 1; i >= c + 1; --i) {
      SetActive(U(i), false);
      SetActive(Child(U(i), 0), false);
    }
    // Child 0 is the area's content and child 1 its pad: entries before the current one show
    // content without a pad, and the current one the reverse.
    for (int32_t i = 0; i < c && i < nU; ++i) {
      SetActive(Child(U(i), 0), true);
      SetActive(Child(U(i), 1), false);
    }
    // The last entry stays at its index once opened; the record says whether
    // it was, so it is not offered (and paid for) again on every restart.
    bool lastOpen = false;
    if (c >= 0 && c < nU) {
      if (c == nU - 1 && Contains(R->shopUnlocked, c)) {
        lastOpen = true;
        SetActive(U(c), true);
        SetActive(Child(U(c), 0), true);
        SetActive(Child(U(c), 1), false);
      } else {
        SetActive(Child(U(c), 0), false);
        SetActive(Child(U(c), 1), true);
      }
    }
    for (int32_t i = 0; i < nV - 1; ++i) {
      if (Contains(R->videoAdShopUnlocked, i)) {
        SetActive(Child(V(i), 0), true);
        SetActive(Child(V(i), 1), false);
      } else {
        SetActive(V(i), true);
        SetActive(Child(V(i), 0), false);
        SetActive(Child(V(i), 1), true);
      }
    }
    // Also activates the entry itself; the branch above switched only its children.
    if (!lastOpen)
      UpdateUnlocked();
  } else {
    currentUnlocked = clampIndex(currentUnlocked);
    for (int32_t i = nU - 1; i >= currentUnlocked + 1; --i) {
      SetActive(U(i), false);
      firstRolled = false;
    }
    for (int32_t j = 0; j < nV - 1; ++j) {
      SetActive(V(j), false);
      SetActive(Child(V(j), 0), false);
      hb::SceneObject* pad = Child(V(j), 1);
      const Unlock* u = pad ? pad->GetComponent<Unlock>() : nullptr;
      // Either source is enough: the flag on the Unlock component, or the link, which may be
      // empty.
      const bool byAd = (u && u->unlockByRewardAd) || (pad && padUnlockByRewardAd && padUnlockByRewardAd(pad));
      if (byAd) {
        SetActive(V(j), true);
        SetActive(pad, true);
      }
    }
  }
  load = true;
  // Runs last because it needs the restored values: after a first roll with no area opened yet, 40
  // becomes 150 while 400 stays.
  if (currentUnlocked == 0 && firstRolled && money < 150)
    money = 150;
}
