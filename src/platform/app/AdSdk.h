#pragma once
// The advertising SDK as the game sees it: initialise, a bottom banner,
// interstitial and rewarded ads that are loaded, asked whether they can be
// shown, shown, and destroyed, with readable texts for every error.
//
// Threading: an SDK may finish its work on any thread, but every callback
// passed in here (initialisation complete, load results, closed, failed to
// open, reward earned) runs on the frame loop, between frames' input and
// fixed steps, never inside the call that asked for it.
//
// Lifetime: handles are shared pointers owned by the caller. Destroy()
// releases an ad: it can no longer be shown, its card (if up) goes away and
// no callback of it runs after that, including ones already on their way.
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace hb::ads {

// A failure as the SDK reports it.
struct AdError {
  int code = 0;
  std::string domain;
  std::string message;
  // "Code: 3, Domain: com.haybrook.houseads, Message: No fill."
  std::string ToString() const;
};

// What served an ad: the ad network's response.
struct ResponseInfo {
  std::string responseId;
  std::string adapter;
  std::string creative;
  // "Response ID: house-7, Adapter: HouseAds, Creative: tip-2"
  std::string ToString() const;
};

struct LoadAdError : AdError {
  std::optional<ResponseInfo> response;
  // The error's text, followed by the response when there was one.
  std::string ToString() const;
};

// Error codes of the house ads (the numbers follow the usual SDK meanings).
enum AdErrorCode : int {
  kInternalError = 0,
  kInvalidRequest = 1,
  kNetworkError = 2,
  kNoFill = 3,
  kAdAlreadyUsed = 4,
  kAdNotReady = 5,
  kAppNotForeground = 6,
  kPresentationFailed = 7,
};

// An ad request. The game asks without keywords or extras.
struct AdRequest {};

// The reward a rewarded ad grants; the game ignores type and amount.
struct Reward {
  std::string type = "coins";
  double amount = 1;
};

enum class AdSize { Banner };  // the standard 320 × 50 banner
enum class AdPosition { Bottom, Top };

class BannerView {
 public:
  virtual ~BannerView() = default;
  // Loads and shows the banner once loaded. No callback.
  virtual void LoadAd(const AdRequest& request) = 0;
  virtual void Destroy() = 0;
  // Loaded, on screen and not destroyed.
  virtual bool isShown() const = 0;
};

// An interstitial or rewarded ad once loaded.
class FullScreenAd {
 public:
  virtual ~FullScreenAd() = default;
  // Subscriptions: exactly one of the two fires after each show attempt.
  std::function<void()> OnAdFullScreenContentClosed;
  std::function<void(const AdError&)> OnAdFullScreenContentFailed;

  // False once the ad has been shown, has expired or was destroyed.
  virtual bool CanShowAd() const = 0;
  virtual void Destroy() = 0;
  virtual std::optional<ResponseInfo> GetResponseInfo() const = 0;
};

class InterstitialAd : public FullScreenAd {
 public:
  virtual void Show() = 0;
};

class RewardedAd : public FullScreenAd {
 public:
  // `onReward` runs when the viewer has earned the reward (before closed).
  virtual void Show(std::function<void(const Reward&)> onReward) = 0;
};

using InterstitialLoadCallback =
    std::function<void(std::shared_ptr<InterstitialAd> ad, std::optional<LoadAdError> error)>;
using RewardedLoadCallback = std::function<void(std::shared_ptr<RewardedAd> ad, std::optional<LoadAdError> error)>;

class AdSdk {
 public:
  virtual ~AdSdk() = default;
  // `onComplete` runs once, when the SDK is ready (it may never come).
  virtual void Initialize(std::function<void()> onComplete) = 0;
  virtual std::shared_ptr<BannerView> CreateBannerView(const std::string& adUnitId, AdSize size,
                                                       AdPosition position) = 0;
  // Exactly one callback per load: an ad, or none with an error.
  virtual void LoadInterstitial(const std::string& adUnitId, const AdRequest& request,
                                InterstitialLoadCallback onLoaded) = 0;
  virtual void LoadRewarded(const std::string& adUnitId, const AdRequest& request, RewardedLoadCallback onLoaded) = 0;
};

// The SDK of the running engine (the house ads).
AdSdk& Sdk();

}  // namespace hb::ads
