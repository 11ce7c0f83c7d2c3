#pragma once
// The game's one contact with the advertising SDK: a bottom banner, one
// interstitial and one rewarded ad held at a time, each reloaded after every
// showing, and the readiness questions callers ask before they offer an ad.
//
// Each of the two full-screen formats cycles: loading → ready → shown →
// (closed or failed to open) → loading. A failed load is not retried: that
// format stays not ready until a new AdsManager is made (the next scene
// load). The reward action passed to ShowRewardedAd is the only signal a
// caller ever gets.
//
// Every SDK callback reaches this component on the frame loop. A destroyed
// AdsManager (a newer one replaced it, or the scene went) releases its
// banner and ads, and any callback still on its way is dropped.
#include <functional>
#include <memory>
#include <string>

#include "platform/app/AdSdk.h"
#include "platform/core/Engine.h"
#include "platform/core/Event.h"

class AdsManager : public hb::Component {
 public:
  std::string _interstitialAdKey;
  std::string _rewardedAdKey;
  // Raised after every successful rewarded load.
  hb::Event OnRewardedAdLoaded;
  std::string _adUnitId;
  std::shared_ptr<hb::ads::BannerView> _bannerView;
  std::shared_ptr<hb::ads::InterstitialAd> _interstitialAd;
  std::shared_ptr<hb::ads::RewardedAd> _rewardedAd;
  // The newest instance; a newer one destroys the older.
  static inline hb::Ref<AdsManager> Instance;

  AdsManager();

  bool IsRewardedAdReady() const;
  bool IsInterstitialAdReady() const;
  // Shows the ready rewarded ad; `action` runs when the reward is earned. With
  // no ad ready nothing at all happens.
  void ShowRewardedAd(std::function<void()> action);
  // Shows the ready interstitial, or logs that none is ready.
  void ShowInterstitialAd();

  void LoadBannerAd();
  void LoadInterstitialAd();
  void LoadRewardedAd();
  void RegisterReloadHandler(const std::shared_ptr<hb::ads::InterstitialAd>& ad);
  void RegisterReloadHandler(const std::shared_ptr<hb::ads::RewardedAd>& ad);
  // Diagnostics: the rewarded readiness once a second, 15 lines.
  hb::Routine DebugAdStatus();

  void OnCreate() override;
  void Start() override;
  void OnDestroy() override;

 private:
  // Destroys the banner and both ads through the SDK and drops their handlers.
  void ReleaseAds();
  bool released_ = false;
};
