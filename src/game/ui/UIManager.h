#pragma once
// The single controller of the gameplay screen's overlay.
//
// This file declares every field the overlay has; several are filled and used
// by later features (the popups and tabs, the level-up popup, the wheels, the
// boost buttons and ad breaks, the car offer, the slap and zombie buttons,
// the theft banner). Until those exist their fields stay empty and nothing
// reads them. The core (read-out, number formats, toggles, pause and reload,
// the first-run step) lives in UIManager.cpp; a feature that adds methods here
// puts their bodies in its own UIManager*.cpp beside it.
#include <cstdint>
#include <functional>
#include <locale>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

class Unlock;

class UIManager : public hb::Component {
 public:
  static inline hb::Ref<UIManager> instance;
  bool sound = true;
  bool music = true;
  hb::Ref<hb::Text> moneyText;
  hb::Ref<hb::Image> EXPBarImage;
  hb::Ref<hb::Text> levelText;
  hb::Ref<hb::Text> expText;
  std::vector<hb::Ref<hb::SceneObject>> tabs;
  std::vector<hb::Ref<hb::SceneObject>> tabBtnImages;
  hb::Ref<hb::Text> oldCart;
  hb::Ref<hb::Text> newCart;
  hb::Ref<hb::Text> reward;
  hb::Ref<hb::Text> expBonus;
  // The music and sound buttons; child 1 of each is the overlay marking it off.
  hb::Ref<hb::SceneObject> musicUI;
  hb::Ref<hb::SceneObject> soundUI;
  hb::Ref<hb::SceneObject> SpinNotice;
  hb::Ref<hb::SceneObject> FirstSpinWheel;
  hb::Ref<hb::SceneObject> unlockRewardUI;
  hb::Ref<hb::Text> incomeRemain;
  hb::Ref<hb::Text> speedRemain;
  // Shown while the stored language is 0 (Vietnamese).
  hb::Ref<hb::SceneObject> vnmeseImage;
  hb::Ref<hb::SceneObject> BottomUI;
  hb::Ref<hb::SceneObject> UILevelUp;
  hb::Ref<hb::SceneObject> CarUI;
  // The progress timer copied above farm plots.
  hb::Template timerTemplate;
  bool shouldShowUnlockReward = false;
  float oldReward = 0;
  hb::Ref<hb::Text> timerText;
  int32_t countdownTime = 120;
  hb::Ref<hb::SceneObject> adBreak;
  hb::Ref<hb::SceneObject> ZombieButton;
  hb::Ref<hb::SceneObject> SLAPButton;
  hb::Ref<hb::SceneObject> cashierslap;
  // The first-theft banner.
  hb::Ref<hb::SceneObject> targetToEnable;

  // Seconds before the first-run wheel shows on a new game.
  static constexpr float kFirstWheelDelay = 1.5f;

  // ---- number formats ------------------------------------------------------
  // Money in the short form: "999", "1.5k", "1000k", "2.5b" (at most two
  // decimals, trailing zeros dropped, the locale's decimal separator).
  static std::string FormatNumber(float number);
  // "mm:ss" with at least two digits each: 150 → "02:30", 6000 → "100:00".
  static std::string FormatTime(float seconds);
  // The locale whose decimal separator FormatNumber writes: the user's
  // environment locale, read once (the C locale when it cannot be made).
  static std::locale& numberLocale();

  // Runs `action` after `time` seconds of scaled time.
  void Delay(std::function<void()> action, float time);

  // ---- buttons
  // ---------------------------------------------------------------
  void ButtonMusicClick(hb::Transform* button);
  void ButtonSoundClick(hb::Transform* button);
  void ChangeLanguage();
  void PauseGame();
  void ResumeGame();
  void QuitGame();
  void ReloadGame();
  void pressedzombie();

  // ---- boosts and ad breaks (UIManagerAds.cpp) -----------------------------
  // Both boost buttons: the seconds left or "3m", switched off while running.
  void UpdateBoostButton();
  // Bound to a button: a play countdown starts at once once an ad is due.
  void OnClickInter();
  // Every 120 s an interstitial, announced by the ad-break panel for 5 s
  // when one is ready; started before the first frame.
  hb::Routine AdBreak();
  static constexpr int32_t kAdBreakSeconds = 120;
  static constexpr int32_t kAdBreakWarning = 5;

  // The zombie button's action; the zombie feature sets it
  // (Slap.OnZombieButtonPressed).
  static inline std::function<void()> onZombieButtonPressed;

  // ---- popups, tabs and the level-up reward (UIManagerPopups.cpp) ---------
  // Slides a panel in from below the screen, overshooting by a fifth of it.
  void OpenPopUp(hb::RectTransform* panel);
  // Slides a panel up and out and switches its canvas off; ignored while the
  // panel still moves.
  void TurnOffPopUp(hb::RectTransform* panel);
  void OpenTab(int32_t tabIndex);
  void UpdateLevelUpUI(int32_t oldCart, int32_t newCart, float reward, float bonusExp);
  void GetLevelUpRewardFree(hb::SceneObject* canvas);
  void GetLevelUpRewardAds(hb::SceneObject* canvas);
  void ShowUnlockReward();
  // The help popup's offer: a rewarded ad takes this share of the pad's
  // price off what is still owed.
  void AcceptUnlockHelp();
  static constexpr float kUnlockHelpShare = 0.3f;
  hb::Ref<Unlock> helpPad;
  // What the help has taken off pads in all: money a pad holds that nobody
  // paid in.
  float unlockHelpGiven = 0;
  void HandleStealingUI();
  // A level-up has been announced and its reward not yet claimed. The first
  // claim takes it; a tap during the closing slide or a double tap would
  // otherwise raise the level twice.
  bool levelUpRewardPending = false;
  // The level-up hook of the game manager: fills and opens UILevelUp.
  void ShowLevelUp(int32_t oldCart, int32_t newCart, float reward, float bonusExp);

  void OnCreate() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  hb::Routine DelayRoutine(std::function<void()> action, float time);
  hb::Routine ClosePopUp(hb::Ref<hb::RectTransform> panel);
  hb::Routine UnlockRewardCheck(hb::Ref<hb::SceneObject> pad);
  hb::Routine StealingBanner();
  // The panel of a popup canvas: its child with a rect and a picture.
  static hb::RectTransform* PanelOf(hb::SceneObject* canvas);
  void ShowFirstWheel();
  // What the read-out shows now, so texts are only rewritten on a change.
  float shownMoney_ = -1, shownExp_ = -1, shownMaxExp_ = -1;
  int32_t shownLevel_ = -1;
};
