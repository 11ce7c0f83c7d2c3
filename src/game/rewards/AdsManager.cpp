/*
 * Keeps a banner, an interstitial and a rewarded ad loaded through the SDK and shows the two
 * full-screen ones on request. Start initializes the SDK, whose callback begins the three loads; a
 * full-screen load that succeeds stores its ad and hooks the closed and failed events to the next
 * load, which keeps the cycle turning. SDK callbacks hold a reference to the component and look it
 * up again when they run. ReleaseAds sets released_, which the loads and their callbacks test, so
 * no ad is requested or stored after teardown.
 */
#include "game/rewards/AdsManager.h"

#include "BuildInfo.h"

namespace {

// A template because both ad types offer GetResponseInfo; a missing ad or missing info is
// tolerated, so the log line can be built without checks.
template <class T>
std::string ResponseText(const std::shared_ptr<T>& ad) {
  if (!ad) return "";
  auto info = ad->GetResponseInfo();
  return info ? info->ToString() : "";
}

}  // namespace

AdsManager::AdsManager()
    : _interstitialAdKey(HB_AD_UNIT_INTERSTITIAL), _rewardedAdKey(HB_AD_UNIT_REWARDED), _adUnitId(HB_AD_UNIT_BANNER) {}

// Instance is switched here, before the replaced component's own OnDestroy runs, so that OnDestroy
// finds another owner and leaves Instance alone.
void AdsManager::OnCreate() {
  if (AdsManager* old = Instance.get(); old && old != this) {
    // Its banner and ads go at once, not at the end of the frame.
    old->ReleaseAds();
    hb::Destroy(old);
  }
  Instance = this;
}

void AdsManager::OnDestroy() {
  ReleaseAds();
  if (Instance.get() == this) Instance = nullptr;
}

// Runs twice on a replaced manager, from the newcomer's OnCreate and from its own OnDestroy; the
// pointers are empty the second time, so that pass destroys no ad. The flag goes up first so that
// a callback fired during the Destroy calls cannot start another load.
void AdsManager::ReleaseAds() {
  released_ = true;
  if (_bannerView) _bannerView->Destroy();
  if (_interstitialAd) _interstitialAd->Destroy();
  if (_rewardedAd) _rewardedAd->Destroy();
  _bannerView.reset();
  _interstitialAd.reset();
  _rewardedAd.reset();
  OnRewardedAdLoaded.Clear();
}

void AdsManager::Start() {
  StartRoutine(DebugAdStatus());
  hb::Ref<AdsManager> self(this);
  hb::ads::Sdk().Initialize([self] {
    AdsManager* m = self.get();
    if (!m || m->released_) return;
    m->LoadInterstitialAd();
    m->LoadRewardedAd();
    m->LoadBannerAd();
  });
}

void AdsManager::LoadBannerAd() {
  if (released_) return;
  hb::Log::Info("Creating banner view");
  _bannerView = hb::ads::Sdk().CreateBannerView(_adUnitId, hb::ads::AdSize::Banner, hb::ads::AdPosition::Bottom);
  hb::ads::AdRequest request;
  hb::Log::Info("Loading banner ad.");
  _bannerView->LoadAd(request);
}

void AdsManager::LoadInterstitialAd() {
  if (released_) return;
  // After a showing the used ad is still held here, so it is released before its successor is
  // requested; until that one arrives IsInterstitialAdReady is false.
  if (_interstitialAd) {
    _interstitialAd->Destroy();
    _interstitialAd.reset();
  }
  hb::ads::AdRequest request;
  hb::Ref<AdsManager> self(this);
  hb::ads::Sdk().LoadInterstitial(
      _interstitialAdKey, request,
      [self](std::shared_ptr<hb::ads::InterstitialAd> ad, std::optional<hb::ads::LoadAdError> error) {
        AdsManager* m = self.get();
        if (!m || m->released_) {
          // Nobody will ever show or release it.
          if (ad) ad->Destroy();
          return;
        }
        // An ad that comes together with an error counts as failed: it is destroyed and not
        // stored.
        if (!ad || error) {
          hb::Log::Error("interstitial ad failed to load an ad with error : " + (error ? error->ToString() : ""));
          if (ad) ad->Destroy();
          return;
        }
        hb::Log::Info("Interstitial ad loaded with response : " + ResponseText(ad));
        m->_interstitialAd = ad;
        m->RegisterReloadHandler(ad);
      });
}

void AdsManager::LoadRewardedAd() {
  if (released_) return;
  if (_rewardedAd) {
    _rewardedAd->Destroy();
    _rewardedAd.reset();
  }
  hb::ads::AdRequest request;
  hb::Ref<AdsManager> self(this);
  hb::ads::Sdk().LoadRewarded(
      _rewardedAdKey, request,
      [self](std::shared_ptr<hb::ads::RewardedAd> ad, std::optional<hb::ads::LoadAdError> error) {
        AdsManager* m = self.get();
        if (!m || m->released_) {
          if (ad) ad->Destroy();
          return;
        }
        if (!ad || error) {
          hb::Log::Error("Rewarded ad failed to load an ad with error : " + (error ? error->ToString() : ""));
          if (ad) ad->Destroy();
          return;
        }
        hb::Log::Info("Rewarded ad loaded with response : " + ResponseText(ad));
        m->_rewardedAd = ad;
        m->RegisterReloadHandler(ad);
        // Raised after the ad is stored, so a subscriber that calls IsRewardedAdReady is asking
        // about the new ad.
        if (m->OnRewardedAdLoaded.HasSubscribers()) m->OnRewardedAdLoaded.Invoke();
      });
}

void AdsManager::RegisterReloadHandler(const std::shared_ptr<hb::ads::InterstitialAd>& ad) {
  if (!ad) return;
  hb::Ref<AdsManager> self(this);
  // The handler lives on the ad, so it captures the component and not the ad; a shared_ptr to the
  // ad in here would let the ad keep itself alive.
  ad->OnAdFullScreenContentClosed = [self] {
    if (AdsManager* m = self.get()) m->LoadInterstitialAd();
  };
  ad->OnAdFullScreenContentFailed = [self](const hb::ads::AdError& error) {
    AdsManager* m = self.get();
    if (!m) return;
    hb::Log::Error("Interstitial ad failed to open full screen content with error : " + error.ToString());
    m->LoadInterstitialAd();
  };
}

void AdsManager::RegisterReloadHandler(const std::shared_ptr<hb::ads::RewardedAd>& ad) {
  if (!ad) return;
  hb::Ref<AdsManager> self(this);
  ad->OnAdFullScreenContentClosed = [self] {
    if (AdsManager* m = self.get()) m->LoadRewardedAd();
  };
  ad->OnAdFullScreenContentFailed = [self](const hb::ads::AdError& error) {
    AdsManager* m = self.get();
    if (!m) return;
    hb::Log::Error("Rewarded ad failed to open full screen content with error : " + error.ToString());
    m->LoadRewardedAd();
  };
}

bool AdsManager::IsRewardedAdReady() const { return _rewardedAd && _rewardedAd->CanShowAd(); }

bool AdsManager::IsInterstitialAdReady() const { return _interstitialAd && _interstitialAd->CanShowAd(); }

void AdsManager::ShowRewardedAd(std::function<void()> action) {
  if (!IsRewardedAdReady()) return;
  _rewardedAd->Show([action = std::move(action)](const hb::ads::Reward&) {
    if (action) action();
  });
}

void AdsManager::ShowInterstitialAd() {
  if (IsInterstitialAdReady()) {
    _interstitialAd->Show();
    return;
  }
  hb::Log::Error("Interstitial ad is not ready yet.");
}

hb::Routine AdsManager::DebugAdStatus() {
  const int duration = 15;
  int counter = 0;
  // The lines fall at about 0, 1, … 14 s after the routine starts.
  while (counter < duration) {
    hb::Log::Info(std::string("IsRewardedAdReady: ") + (IsRewardedAdReady() ? "True" : "False"));
    ++counter;
    co_await hb::Wait(1.0f);
  }
}
