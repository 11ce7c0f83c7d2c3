#pragma once
// The hub of the game's state: money, level and experience with the
// progression formulas, carrying capacity, the timers that pace ad breaks,
// boosts, the free spin and the first seconds of play, the boost multipliers,
// the order in which areas open and the shops customers choose from.
//
// Every other component reads and writes these fields directly. Nothing here
// saves: DataManager snapshots the fields and LoadGame applies the record back
// on the first frame.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/Engine.h"

class GameManager : public hb::Component {
public:
  static inline hb::Ref<GameManager> instance;

  float money = 0;
  std::vector<hb::Ref<hb::SceneObject>> shops;
  int32_t moneyPerPack = 10;
  std::vector<hb::Ref<hb::SceneObject>> unlockOrder;
  std::vector<hb::Ref<hb::SceneObject>> videoAdUnlockOrder;
  int32_t currentUnlocked = 0;
  int32_t maxCart = 10;
  int32_t level = 1;
  float currentExp = 0;
  float maxExp = 100;
  float reward = 0;
  bool gainExp = true;
  float interTimer = 0;
  float inactiveTimer = 0;
  float playTimer = 0;
  bool draggable = true;
  std::vector<int32_t> shopUnlocked;
  std::vector<int32_t> videoAdShopUnlocked;
  float incomeBoostTime = 0;
  float speedBoostTime = 0;
  float truckTime = 0;
  float incomeBoost = 1;
  float speedBoost = 1;
  float freeSpinTimer = 0;
  bool firstRolled = false;
  float totalPlayTime = 0;
  std::vector<hb::Ref<hb::SceneObject>> NatureEnv;
  std::vector<hb::Ref<hb::SceneObject>> WarCity;
  bool load = false;
  int32_t some1Taking = 0;
  float playTime = 0;
  hb::Vec3 focusPosition;

  // ---- links to parts built on top of this one --------------------------
  // Each is filled by that part when its component is created and is empty
  // until then; an empty link does nothing, so the call sites below can stay
  // exactly where the rules put them.
  //
  // The level-up popup: shows UILevelUp and fills it (old capacity, new
  // capacity, money reward, bonus experience).
  static inline std::function<void(int32_t oldCart, int32_t newCart,
                                   float reward, float bonusExp)>
      showLevelUp;
  // Reward flights: one icon from `start` to the HUD that credits `amount` to
  // money (or to currentExp over 20 frames) when it lands.
  static inline std::function<void(float amount, hb::Transform *start)>
      moneyEffect;
  static inline std::function<void(float amount, hb::Transform *start)>
      expEffect;
  // The focus camera: FocusCamera sets this to call its SetCameraFocus on the
  // single FocusCamera, so DelayFocus reaches it once it exists.
  static inline std::function<void(hb::SceneObject *target)> setCameraFocus;
  // Whether the Unlock on a pad object opens through a rewarded ad; set by
  // the unlock pads (a new game keeps such ad entries on offer).
  static inline std::function<bool(hb::SceneObject *pad)> padUnlockByRewardAd;

  // ---- operations ---------------------------------------------------------
  void UpdateStats();
  void LevelUp();
  void Env_Managment();
  void UpdateCurrentShops();
  // The level-up reward; the popup starts it as a routine on itself.
  hb::Routine GiveLevelUpReward(float money, float exp, bool reward);
  // Waits 1 s, then points the focus camera at `focus`. Started as a routine
  // of whoever asks (the game manager, or a pad reaching its minimum level).
  static hb::Routine DelayFocus(hb::Ref<hb::SceneObject> focus);
  // Applies DataManager's record (first frame only).
  void LoadGame();
  // Offers the entry at currentUnlocked (its pad), with the camera focus.
  void UpdateUnlocked();
  // The same for entry `current`, without logging or touching focusPosition.
  void UpdateUnlocked(int32_t current);
  void TimerManage();

  void OnCreate() override;
  void Start() override;
  void Update() override;
  void OnAppQuit() override;
  void OnDestroy() override;

private:
  hb::Routine Delay();

  // Play clocks add up in double behind their float fields: a float sum of
  // frame steps reads 1.5 % high after ten hours and stops at 2^19 s.
  struct Clock {
    double sum = 0;
    float shown = 0;
    float Add(float field, float dt);
  };
  Clock playClock_, totalPlayClock_, interClock_, playTimerClock_;
};
