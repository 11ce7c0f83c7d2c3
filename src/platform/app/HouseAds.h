#pragma once
// House ads: the advertising SDK of this build. There is no ad network; ads
// are cards of our own (a tip about the game with art), so every path of an
// ad service can be played and tested.
//
// Loading: a load is a job for a worker thread that "fetches" the ad (checks
// the mode and the network snapshot, picks a creative, waits a little real
// network latency) while the frame loop goes on. The result is handed back
// through a queue that the frame loop drains at the start of each frame
// (OnInput). A result is due `loadDelay` seconds of unscaled engine time after
// the request; if the worker has not finished by then the drain waits for it,
// so a headless run delivers every callback on the same frame every time.
//
// Showing: with `presentCards` (the window) a shown ad is a full-screen card
// with a countdown and a close button, and the game's time stands still
// under it. An interstitial's close button wakes when its countdown ends; a
// rewarded card can be closed at any time but pays only when its countdown
// completes. Without `presentCards` (headless) the card is skipped at once: a
// rewarded ad counts as watched to the end. The banner is a strip at the
// bottom of the screen.
//
// Modes (the "ads" setting, or --ads, which wins): "fill" serves every load;
// "no-fill" fails every load with a no-fill error; "fail-show" serves loads
// whose show fails to open; "offline" never completes initialisation, so
// nothing loads. Independently, a load made while the platform reports no
// network fails with a network error.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/app/AdSdk.h"
#include "platform/core/Engine.h"
#include "platform/ui/Text.h"

namespace hb {
class Button;
class Image;
}  // namespace hb

namespace hb::ads {

enum class HouseAdsMode { Fill, NoFill, FailShow, Offline };
std::optional<HouseAdsMode> ParseHouseAdsMode(std::string_view text);
const char* ToString(HouseAdsMode mode);

// One house ad: what the card and the banner show.
struct HouseAdCreative {
  std::string id;      // "tip-1"; reported in the response information
  std::string title;   // one line
  std::string body;    // up to two lines, split at '\n'
  std::string sprite;  // atlas picture for the art; empty: a plain disc
  Color accent{0.25f, 0.6f, 0.95f, 1};
};

// Every word a card or a banner shows, in the player's language. The defaults
// are English; `HouseAds::localise` fills them in the language in use.
struct HouseAdWords {
  std::string title, body;  // the creative's own
  std::string ad = "AD";
  std::string close = "Close";
  std::string closeIn = "Close in {0}";  // {0}: the seconds left
  std::string collect = "Collect";
  std::string watchToEnd = "Watch to the end to earn the reward";
  std::string rewardEarned = "Reward earned!";
  std::string continues = "The game continues in a moment";
  FontPtr font;  // none: the default face
};

struct HouseAdsStats {
  int32_t interstitialShown = 0;  // cards presented (or skipped headless)
  int32_t rewardedShown = 0;
  int32_t rewardsEarned = 0;
  int32_t bannersLoaded = 0;
  int32_t loadsFilled = 0;
  int32_t loadsFailed = 0;
  int32_t failedToOpen = 0;
};

// Height of the banner strip in reference pixels (a 1080-wide portrait
// canvas); HUD elements at the bottom of the screen keep clear of it.
constexpr float kBannerHeight = 150;

class HouseAds : public EngineSystem, public AdSdk {
 public:
  HouseAds();
  ~HouseAds() override;
  static HouseAds& Get() { return Engine::Get().System<HouseAds>(); }

  // ---- settings -------------------------------------------------------------
  // --ads: wins over the "ads" setting. None: the setting decides.
  static void SetModeOverride(std::optional<HouseAdsMode> mode);
  // Wins over networkLatencySeconds. A run that plays faster than the clock
  // sets 0: a load's result comes loadDelay game seconds later either way,
  // and the frame loop would only stand waiting for the worker's nap.
  static void SetLatencyOverride(std::optional<float> seconds);
  // The mode now: the override, else the "ads" setting, else fill. A setting
  // that names no mode is logged once and read as fill.
  HouseAdsMode mode() const;

  float initDelay = 0.5f;               // unscaled seconds until initialisation completes
  float loadDelay = 1.5f;               // unscaled seconds from a load request to its result
  float networkLatencySeconds = 0.02f;  // real time the worker spends on a load
  float cardSeconds = 5;                // the card's countdown
  float expirySeconds = 3600;           // a loaded ad can no longer be shown after this long
  bool presentCards = false;            // false: shown ads are skipped at once
  std::vector<HouseAdCreative> creatives;
  // Puts the words of a card or a banner into the player's language; asked
  // each time one is made, so a language switch shows on the next ad. Unset:
  // the creative's own words and English.
  std::function<void(const HouseAdCreative&, HouseAdWords&)> localise;
  HouseAdWords WordsFor(const HouseAdCreative& creative) const;
  // Builds the banner strip again in the words `localise` gives now (after a
  // language switch); a card on screen keeps its words until it closes.
  void RefreshWords();

  HouseAdsStats stats;
  bool bannerShown() const;
  // Ads and banners not yet destroyed. As with a real SDK, dropping a handle
  // does not release what it stands for: only Destroy() does.
  int32_t liveAds() const { return int32_t(ads_.size()); }
  int32_t liveBanners() const;
  bool cardShowing() const { return card_.active; }
  // While a card is up: its objects, its state.
  SceneObject* cardObject() const { return card_.root.get(); }
  Button* cardCloseButton() const;
  bool cardRewarded() const { return card_.rewarded; }
  bool cardRewardGranted() const { return card_.rewardGranted; }
  float cardRemaining() const { return card_.remaining; }

  // ---- the SDK ----------------------------------------------------------------
  void Initialize(std::function<void()> onComplete) override;
  std::shared_ptr<BannerView> CreateBannerView(const std::string& adUnitId, AdSize size, AdPosition position) override;
  void LoadInterstitial(const std::string& adUnitId, const AdRequest& request,
                        InterstitialLoadCallback onLoaded) override;
  void LoadRewarded(const std::string& adUnitId, const AdRequest& request, RewardedLoadCallback onLoaded) override;

  // ---- the frame loop's side -------------------------------------------------
  // Runs `fn` on the frame loop at the first drain at or after `due` seconds
  // of unscaled engine time (0: the next drain). Safe from any thread.
  void Post(std::function<void()> fn, double due = 0);
  // Delivers every callback that is due, in due-time then posting order;
  // callbacks posted meanwhile wait for the next drain. Returns how many ran.
  size_t Drain();
  size_t queued() const;
  // Loads handed to the worker that it has not finished yet.
  size_t workerBacklog() const;

  void OnInput() override { Drain(); }
  void OnUpdate() override;

  // Internals shared with the handles (HouseAds.cpp).
  class FullScreen;
  class Banner;
  bool ShowCard(const std::shared_ptr<FullScreen>& ad);
  void DismissCard(bool notify);
  void ShowBannerStrip(Banner* banner, int creative);
  void BuildBannerStrip(Banner* banner);
  void HideBannerStrip(Banner* banner);
  const HouseAdCreative& Creative(int index) const;
  void Register(std::shared_ptr<FullScreen> ad) { ads_.push_back(std::move(ad)); }
  void Unregister(const FullScreen* ad);
  void Unregister(const Banner* banner);
  std::weak_ptr<bool> aliveToken() const { return alive_; }

 private:
  struct Job {
    enum Kind { Init, Load } kind = Load;
    uint64_t seq = 0;
    bool reachable = true;
    HouseAdsMode mode = HouseAdsMode::Fill;
    std::string adUnitId;
    int creativeCount = 1;
    float latency = 0;
    // Written by the worker:
    bool done = false;
    bool filled = false;
    int creative = 0;
    LoadAdError error;
  };
  struct Entry {
    double due = 0;
    uint64_t seq = 0;
    std::function<void()> fn;
    std::shared_ptr<Job> job;  // wait for the worker before running fn
  };
  struct Card {
    bool active = false;
    HouseAdWords words;
    Ref<SceneObject> root;
    Ref<Text> countdown, status;
    Ref<Image> ring;
    Ref<Button> close;
    std::weak_ptr<FullScreen> ad;
    bool rewarded = false;
    bool rewardGranted = false;
    float remaining = 0;
    float savedTimeScale = 1;
  };

  // A load request; its result reaches `onLoaded` as a `Handle`, or as none
  // and an error.
  template <class Handle, class Callback>
  void LoadFullScreen(const std::string& adUnitId, bool rewarded, Callback onLoaded);
  std::shared_ptr<Job> Submit(Job::Kind kind, const std::string& adUnitId);
  void Enqueue(double due, std::function<void()> fn, std::shared_ptr<Job> job);
  void WorkerLoop();
  void RefreshCard();
  double Now() const;

  mutable std::mutex mutex_;
  std::condition_variable jobReady_, jobDone_;
  std::vector<Entry> queue_;
  std::deque<std::shared_ptr<Job>> jobs_;
  bool stopping_ = false;
  std::thread worker_;
  uint64_t nextSeq_ = 1;
  uint64_t nextLoad_ = 0;

  Card card_;
  std::vector<std::shared_ptr<FullScreen>> ads_;
  std::vector<std::shared_ptr<Banner>> banners_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace hb::ads
