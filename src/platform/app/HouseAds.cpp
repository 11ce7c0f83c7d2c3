/*
 * Serves banner, interstitial and rewarded ads from the game's own creatives. A load hands a job
 * to the worker thread through Submit and queues its delivery with Enqueue; Drain, on the frame
 * loop, runs the delivery once it is due and the job is done. Showing a full-screen ad puts up a
 * card that OnUpdate counts down and DismissCard removes, and its callbacks go back through Post,
 * so they too need Drain to run. mutex_ guards the queue, the job list and the results the worker
 * writes; handles, card and banners are used without it and belong to the frame loop.
 */
#include "platform/app/HouseAds.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/app/Application.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/UiBuild.h"

namespace hb::ads {

namespace {

constexpr const char* kDomain = "com.haybrook.houseads";
// Both overrides hold for the whole process: the mode wins over the stored setting, the latency
// over networkLatencySeconds.
std::optional<HouseAdsMode> modeOverride;
std::optional<float> latencyOverride;

AdError MakeError(int code, std::string message) { return AdError{code, kDomain, std::move(message)}; }

// Stands in when the creatives list is empty, so that Creative always has something to refer to.
const HouseAdCreative& FallbackCreative() {
  static const HouseAdCreative c{
      "house-0", Application::productName(), "Thanks for playing!", "", {0.25f, 0.6f, 0.95f, 1}};
  return c;
}

}  // namespace

std::string AdError::ToString() const {
  return "Code: " + std::to_string(code) + ", Domain: " + domain + ", Message: " + message;
}

std::string ResponseInfo::ToString() const {
  return "Response ID: " + responseId + ", Adapter: " + adapter + ", Creative: " + creative;
}

std::string LoadAdError::ToString() const {
  std::string s = AdError::ToString();
  if (response) s += ", Response: {" + response->ToString() + "}";
  return s;
}

AdSdk& Sdk() { return HouseAds::Get(); }

std::optional<HouseAdsMode> ParseHouseAdsMode(std::string_view t) {
  if (t == "fill") return HouseAdsMode::Fill;
  if (t == "no-fill") return HouseAdsMode::NoFill;
  if (t == "fail-show") return HouseAdsMode::FailShow;
  if (t == "offline") return HouseAdsMode::Offline;
  return std::nullopt;
}

const char* ToString(HouseAdsMode m) {
  switch (m) {
    case HouseAdsMode::Fill:
      return "fill";
    case HouseAdsMode::NoFill:
      return "no-fill";
    case HouseAdsMode::FailShow:
      return "fail-show";
    case HouseAdsMode::Offline:
      return "offline";
  }
  // Reached only by a value outside the enumerators.
  return "fill";
}

// ---- handles ---------------------------------------------------------------------

// An interstitial or rewarded ad served by the house ads.
class HouseAds::FullScreen : public std::enable_shared_from_this<HouseAds::FullScreen> {
 public:
  FullScreen(HouseAds& sdk, bool rewarded, int creative, ResponseInfo info)
      : sdk_(&sdk),
        alive_(sdk.aliveToken()),
        rewarded_(rewarded),
        creative_(creative),
        info_(std::move(info)),
        loadedAt_(sdk.Now()) {}

  // A handle can outlive the system. ~HouseAds drops the token that alive_ watches, and from then
  // on this returns null; every use of the system has to go through here and test the result.
  HouseAds* sdk() const { return alive_.expired() ? nullptr : sdk_; }
  bool rewarded() const { return rewarded_; }
  int creative() const { return creative_; }
  bool destroyed() const { return destroyed_; }
  const ResponseInfo& info() const { return info_; }

  bool CanShow() const {
    HouseAds* s = sdk();
    // An age equal to expirySeconds already counts as expired. Both times come from Now, so time
    // spent under a card counts too.
    return s && !destroyed_ && !shown_ && s->Now() - loadedAt_ < double(s->expirySeconds);
  }

  // Runs the checks in a fixed order, so each refusal has its own error: already used, expired,
  // refused by the mode, another card open. After Destroy, or once the system is gone, it does
  // nothing and reports nothing.
  void Show(FullScreenAd& owner, std::function<void(const Reward&)> onReward) {
    HouseAds* s = sdk();
    if (!s || destroyed_) return;
    onReward_ = std::move(onReward);
    if (shown_) return Fail(owner, MakeError(kAdAlreadyUsed, "The ad has already been shown."));
    // The system, destroyed_ and shown_ have been tested above, so age is the only reason left for
    // CanShow to refuse.
    if (!CanShow()) return Fail(owner, MakeError(kAdNotReady, "The ad has expired."));
    // Set before the remaining checks, so an attempt refused by fail-show or by an open card also
    // uses the ad up; the next Show reports kAdAlreadyUsed.
    shown_ = true;
    if (s->mode() == HouseAdsMode::FailShow)
      return Fail(owner, MakeError(kPresentationFailed, "The ad could not be presented (fail-show mode)."));
    if (s->cardShowing()) return Fail(owner, MakeError(kAppNotForeground, "Another full-screen ad is showing."));
    (rewarded_ ? s->stats.rewardedShown : s->stats.interstitialShown)++;
    if (!s->presentCards) {
      // Skipped at once: watched to the end.
      if (rewarded_) GrantReward();
      NotifyClosed();
      return;
    }
    s->ShowCard(shared_from_this());
  }

  // Posts the reward-earned callback (once per show).
  void GrantReward() {
    HouseAds* s = sdk();
    if (!s || rewardGranted_) return;
    rewardGranted_ = true;
    s->stats.rewardsEarned++;
    // The queued callback holds only a weak reference: it neither keeps the ad alive nor runs for
    // one that has gone or been destroyed by then.
    std::weak_ptr<FullScreen> self = weak_from_this();
    s->Post([self] {
      auto ad = self.lock();
      if (!ad || ad->destroyed_ || !ad->onReward_) return;
      ad->onReward_(Reward{});
    });
  }

  // Posts the closed callback. Whether a handler is subscribed is looked up when the entry runs,
  // so one set after Show still counts.
  void NotifyClosed() {
    HouseAds* s = sdk();
    if (!s) return;
    std::weak_ptr<FullScreen> self = weak_from_this();
    s->Post([self] {
      auto ad = self.lock();
      if (!ad || ad->destroyed_ || !ad->owner_ || !ad->owner_->OnAdFullScreenContentClosed) return;
      // Copied: the handler may replace the subscription (a reload does).
      auto fn = ad->owner_->OnAdFullScreenContentClosed;
      fn();
    });
  }

  // Counts the failure and posts it, because the caller is still inside Show and callbacks must
  // not run within the call that caused them.
  void Fail(FullScreenAd& owner, AdError error) {
    (void)owner;
    HouseAds* s = sdk();
    if (!s) return;
    s->stats.failedToOpen++;
    std::weak_ptr<FullScreen> self = weak_from_this();
    s->Post([self, error] {
      auto ad = self.lock();
      if (!ad || ad->destroyed_ || !ad->owner_ || !ad->owner_->OnAdFullScreenContentFailed) return;
      auto fn = ad->owner_->OnAdFullScreenContentFailed;
      fn(error);
    });
  }

  void Destroy() {
    if (destroyed_) return;
    // Set first: callbacks already queued test this flag and then do nothing.
    destroyed_ = true;
    onReward_ = nullptr;
    if (HouseAds* s = sdk()) {
      // Only the ad that is on the card may take it down; destroying another ad leaves the card
      // up. False means that no closed notice follows.
      if (s->cardShowing() && s->card_.ad.lock().get() == this) s->DismissCard(false);
      s->Unregister(this);
    }
  }

  FullScreenAd* owner_ = nullptr;  // the public handle that wraps this one

 private:
  HouseAds* sdk_;
  std::weak_ptr<bool> alive_;
  bool rewarded_;
  int creative_;
  ResponseInfo info_;
  double loadedAt_;
  bool shown_ = false, destroyed_ = false, rewardGranted_ = false;
  std::function<void(const Reward&)> onReward_;
};

namespace {

// The handle a caller holds for an interstitial: subscriptions live here, state lives in the
// shared FullScreen. Destroy marks that state first and then drops the subscriptions, which
// releases whatever they captured.
class HouseInterstitial : public InterstitialAd {
 public:
  explicit HouseInterstitial(std::shared_ptr<HouseAds::FullScreen> impl) : impl_(std::move(impl)) {
    impl_->owner_ = this;
  }
  bool CanShowAd() const override { return impl_->CanShow(); }
  void Destroy() override {
    impl_->Destroy();
    OnAdFullScreenContentClosed = nullptr;
    OnAdFullScreenContentFailed = nullptr;
  }
  std::optional<ResponseInfo> GetResponseInfo() const override { return impl_->info(); }
  void Show() override { impl_->Show(*this, nullptr); }

 private:
  std::shared_ptr<HouseAds::FullScreen> impl_;
};

// Works like HouseInterstitial, but passes the reward callback on to FullScreen, which keeps it
// until GrantReward's queued entry runs.
class HouseRewarded : public RewardedAd {
 public:
  explicit HouseRewarded(std::shared_ptr<HouseAds::FullScreen> impl) : impl_(std::move(impl)) { impl_->owner_ = this; }
  bool CanShowAd() const override { return impl_->CanShow(); }
  void Destroy() override {
    impl_->Destroy();
    OnAdFullScreenContentClosed = nullptr;
    OnAdFullScreenContentFailed = nullptr;
  }
  std::optional<ResponseInfo> GetResponseInfo() const override { return impl_->info(); }
  void Show(std::function<void(const Reward&)> onReward) override { impl_->Show(*this, std::move(onReward)); }

 private:
  std::shared_ptr<HouseAds::FullScreen> impl_;
};

}  // namespace

// A banner whose strip is built when its load is delivered. It keeps the index of its creative so
// that RefreshWords can rebuild the same ad with new words.
class HouseAds::Banner : public BannerView, public std::enable_shared_from_this<HouseAds::Banner> {
 public:
  Banner(HouseAds& sdk, std::string unit) : sdk_(&sdk), alive_(sdk.aliveToken()), unit_(std::move(unit)) {}

  HouseAds* sdk() const { return alive_.expired() ? nullptr : sdk_; }

  void LoadAd(const AdRequest&) override {
    HouseAds* s = sdk();
    if (!s || destroyed_) return;
    // A load without fill shows nothing and reports nothing, as a banner has no callback. The weak
    // reference lets a banner destroyed before delivery stay gone.
    auto job = s->Submit(Job::Load, unit_);
    std::weak_ptr<Banner> self = weak_from_this();
    s->Enqueue(
        s->Now() + double(s->loadDelay),
        [self, job] {
          auto b = self.lock();
          if (!b || b->destroyed_ || !job->filled) return;
          if (HouseAds* sdk = b->sdk()) sdk->ShowBannerStrip(b.get(), job->creative);
        },
        job);
  }

  void Destroy() override {
    if (destroyed_) return;
    destroyed_ = true;
    if (HouseAds* s = sdk()) {
      s->HideBannerStrip(this);
      s->Unregister(this);
    }
  }

  bool isShown() const override { return !destroyed_ && strip.get() != nullptr; }
  bool destroyed() const { return destroyed_; }

  Ref<SceneObject> strip;
  int creative = 0;  // what the strip shows

 private:
  HouseAds* sdk_;
  std::weak_ptr<bool> alive_;
  std::string unit_;
  bool destroyed_ = false;
};

// ---- the system ---------------------------------------------------------------------

HouseAds::HouseAds() {
  // Last step of construction; the thread starts waiting for jobs at once.
  worker_ = std::thread([this] { WorkerLoop(); });
}

HouseAds::~HouseAds() {
  *alive_ = false;
  // Handles lose their way back to the system before the worker is stopped.
  alive_.reset();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  jobReady_.notify_all();
  // A fetch that is sleeping finishes first, so this can take as long as that job's latency; jobs
  // behind it are dropped.
  if (worker_.joinable()) worker_.join();
}

void HouseAds::SetModeOverride(std::optional<HouseAdsMode> mode) { modeOverride = mode; }
void HouseAds::SetLatencyOverride(std::optional<float> seconds) { latencyOverride = seconds; }

HouseAdsMode HouseAds::mode() const {
  if (modeOverride) return *modeOverride;
  SettingsStore& store = SettingsStore::Get();
  if (!store.HasKey("ads")) return HouseAdsMode::Fill;
  std::string text = store.GetString("ads");
  if (auto m = ParseHouseAdsMode(text)) return *m;
  // mode is asked on every load and show, so the same bad text is reported once and not each time.
  static std::string warned;
  if (warned != text) {
    warned = text;
    Log::Warning("House ads: the setting \"ads\" is \"" + text.substr(0, 40) +
                 "\", not one of fill, no-fill, fail-show, offline; using fill");
  }
  return HouseAdsMode::Fill;
}

// Unscaled time, because a card sets the time scale to 0 while due times and ad expiry must run
// on. Without an engine the clock stands at 0.
double HouseAds::Now() const { return Engine::TryGet() ? Engine::Get().time().unscaledTime : 0.0; }

bool HouseAds::bannerShown() const {
  for (const auto& b : banners_)
    if (b->isShown()) return true;
  return false;
}

// Counts banners from creation until Destroy, whether or not a strip is on screen.
int32_t HouseAds::liveBanners() const { return int32_t(banners_.size()); }

// Drops the list's reference only. The public handle still has its own, so the object survives the
// Destroy call that leads here.
void HouseAds::Unregister(const FullScreen* ad) {
  ads_.erase(std::remove_if(ads_.begin(), ads_.end(), [&](auto& a) { return a.get() == ad; }), ads_.end());
}

void HouseAds::Unregister(const Banner* banner) {
  banners_.erase(std::remove_if(banners_.begin(), banners_.end(), [&](auto& b) { return b.get() == banner; }),
                 banners_.end());
}

Button* HouseAds::cardCloseButton() const { return card_.close.get(); }

HouseAdWords HouseAds::WordsFor(const HouseAdCreative& creative) const {
  HouseAdWords w;
  w.title = creative.title;
  w.body = creative.body;
  // The creative's own title and body are filled in first, so a localiser that leaves them alone
  // keeps them.
  if (localise) localise(creative, w);
  return w;
}

const HouseAdCreative& HouseAds::Creative(int index) const {
  if (creatives.empty()) return FallbackCreative();
  // Wraps the index, as the list may have changed since the load: index 5 with 3 creatives gives
  // creative 2.
  return creatives[size_t(index) % creatives.size()];
}

// ---- queue and worker ----------------------------------------------------------------

void HouseAds::Enqueue(double due, std::function<void()> fn, std::shared_ptr<Job> job) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The sequence number is given under the lock and breaks ties in Drain between entries with the
  // same due time.
  queue_.push_back(Entry{due, nextSeq_++, std::move(fn), std::move(job)});
}

void HouseAds::Post(std::function<void()> fn, double due) { Enqueue(due, std::move(fn), nullptr); }

size_t HouseAds::queued() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return queue_.size();
}

size_t HouseAds::workerBacklog() const {
  // Includes the job in progress, which stays at the front of the list until its result is
  // written.
  std::lock_guard<std::mutex> lock(mutex_);
  return jobs_.size();
}

// Builds a job on the frame loop with copies of everything the fetch needs, so the worker never
// reads settings or the creatives list.
std::shared_ptr<HouseAds::Job> HouseAds::Submit(Job::Kind kind, const std::string& adUnitId) {
  auto job = std::make_shared<Job>();
  job->kind = kind;
  job->adUnitId = adUnitId;
  job->mode = mode();
  // The snapshot is taken here: the platform's reachability reads settings
  // that belong to the frame loop.
  job->reachable = Application::internetReachability() != NetworkReachability::NotReachable;
  // At least 1, because the worker takes a remainder by this count.
  job->creativeCount = std::max<int>(1, int(creatives.size()));
  job->latency = latencyOverride ? *latencyOverride : networkLatencySeconds;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    job->seq = nextLoad_++;
    jobs_.push_back(job);
  }
  jobReady_.notify_one();
  return job;
}

// Takes one job at a time in the order submitted. The lock is held to pick a job and to write its
// result, not during the sleep between them.
void HouseAds::WorkerLoop() {
  for (;;) {
    std::shared_ptr<Job> job;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      jobReady_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
      if (stopping_) return;
      job = jobs_.front();
    }
    // The fetch: nothing here touches the engine.
    if (job->latency > 0) std::this_thread::sleep_for(std::chrono::duration<float>(job->latency));
    bool filled = false;
    LoadAdError error;
    // The first test that applies decides: initialisation always succeeds, and an empty identifier
    // is reported as an invalid request even when the device is offline.
    if (job->kind == Job::Init) {
      filled = true;
    } else if (job->adUnitId.empty()) {
      error.code = kInvalidRequest;
      error.domain = kDomain;
      error.message = "Invalid request: the ad unit identifier is empty.";
    } else if (!job->reachable) {
      error.code = kNetworkError;
      error.domain = kDomain;
      error.message = "Network error: the device is offline.";
    } else if (job->mode == HouseAdsMode::NoFill) {
      error.code = kNoFill;
      error.domain = kDomain;
      error.message = "No fill.";
      error.response = ResponseInfo{"house-" + std::to_string(job->seq), "HouseAds", "none"};
    } else {
      filled = true;
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      job->filled = filled;
      // Varies the creative with the job number yet repeats from run to run: with 4 creatives,
      // numbers 1, 2, 3 and 4 give 10, 17, 24 and 31, hence indices 2, 1, 0 and 3.
      job->creative = int((job->seq * 7 + 3) % uint64_t(job->creativeCount));
      job->error = std::move(error);
      // Written under the same lock as the results, so whoever sees done also sees them complete.
      job->done = true;
      // New jobs join at the back and only this thread removes any, so the front is still the job
      // just finished.
      jobs_.pop_front();
    }
    jobDone_.notify_all();
  }
}

// Runs every entry that is due and returns how many there were. Due entries are first moved out of
// the queue, so callbacks run without the lock and may post or load again; what they add waits for
// the next call.
size_t HouseAds::Drain() {
  std::vector<Entry> ready;
  const double now = Now();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (queue_.empty()) return 0;
    // Entries not yet due move to the front and stay queued; those from split onward are taken.
    auto split = std::stable_partition(queue_.begin(), queue_.end(), [&](const Entry& e) { return e.due > now; });
    ready.assign(std::make_move_iterator(split), std::make_move_iterator(queue_.end()));
    queue_.erase(split, queue_.end());
  }
  // By due time, then by order of queuing: due times 2, 1, 1 with sequence numbers 5, 6, 7 run as
  // 6, 7, 5.
  std::stable_sort(ready.begin(), ready.end(),
                   [](const Entry& a, const Entry& b) { return a.due != b.due ? a.due < b.due : a.seq < b.seq; });
  for (Entry& e : ready) {
    if (e.job) {
      std::unique_lock<std::mutex> lock(mutex_);
      // A delivery reads its job's results, so it cannot run earlier. If the latency is longer
      // than the load delay, the frame loop waits here for the difference.
      jobDone_.wait(lock, [&] { return e.job->done || stopping_; });
    }
    if (e.fn) e.fn();
  }
  return ready.size();
}

// ---- the SDK ------------------------------------------------------------------------

void HouseAds::Initialize(std::function<void()> onComplete) {
  if (mode() == HouseAdsMode::Offline) {
    Log::Info("House ads: offline mode, initialisation will not complete");
    return;
  }
  // Initialisation passes through the worker like a load, so onComplete waits for both initDelay
  // and the simulated latency.
  auto job = Submit(Job::Init, "");
  Enqueue(
      Now() + double(initDelay),
      [fn = std::move(onComplete)] {
        if (fn) fn();
      },
      job);
}

std::shared_ptr<BannerView> HouseAds::CreateBannerView(const std::string& adUnitId, AdSize, AdPosition) {
  auto b = std::make_shared<Banner>(*this, adUnitId);
  // The list shares ownership: letting go of the returned handle does not remove the banner,
  // Destroy does.
  banners_.push_back(b);
  return b;
}

namespace {
// A load's result as the caller gets it: an ad, or none and an error.
template <class Handle, class Callback>
void DeliverLoad(HouseAds& sdk, bool rewarded, bool filled, int creative, uint64_t seq, const LoadAdError& error,
                 const Callback& onLoaded) {
  // With nobody to receive the result, no ad is made and neither counter moves.
  if (!onLoaded) return;
  if (!filled) {
    sdk.stats.loadsFailed++;
    onLoaded(nullptr, error);
    return;
  }
  sdk.stats.loadsFilled++;
  ResponseInfo info{"house-" + std::to_string(seq), "HouseAds", sdk.Creative(creative).id};
  auto impl = std::make_shared<HouseAds::FullScreen>(sdk, rewarded, creative, info);
  sdk.Register(impl);
  onLoaded(std::make_shared<Handle>(impl), std::nullopt);
}
}  // namespace

// The shared path of both full-screen kinds; Handle picks the public class that DeliverLoad wraps
// around the ad.
template <class Handle, class Callback>
void HouseAds::LoadFullScreen(const std::string& adUnitId, bool rewarded, Callback onLoaded) {
  auto job = Submit(Job::Load, adUnitId);
  std::weak_ptr<bool> alive = alive_;
  Enqueue(
      Now() + double(loadDelay),
      [this, alive, job, rewarded, cb = std::move(onLoaded)] {
        // The entry captures a plain pointer to the system, so the token is tested before that
        // pointer is used.
        if (alive.expired()) return;
        DeliverLoad<Handle>(*this, rewarded, job->filled, job->creative, job->seq, job->error, cb);
      },
      job);
}

void HouseAds::LoadInterstitial(const std::string& adUnitId, const AdRequest&, InterstitialLoadCallback onLoaded) {
  LoadFullScreen<HouseInterstitial>(adUnitId, false, std::move(onLoaded));
}

void HouseAds::LoadRewarded(const std::string& adUnitId, const AdRequest&, RewardedLoadCallback onLoaded) {
  LoadFullScreen<HouseRewarded>(adUnitId, true, std::move(onLoaded));
}

// ---- the card and the banner strip ------------------------------------------------------

namespace {
const Color kInk = Color::Hex(0x2B2F3A);
const Color kMuted = Color::Hex(0x6B7280);
const Color kPaper = Color::Hex(0xFFFBF2);

// "{0}" in `pattern` replaced by the number.
std::string WithSeconds(const std::string& pattern, int secs) {
  std::string out = pattern;
  // Replaces the first placeholder only; a pattern without one comes back unchanged.
  if (size_t at = out.find("{0}"); at != std::string::npos) out.replace(at, 3, std::to_string(secs));
  return out;
}
}  // namespace

// Builds the card, records it in card_ and stops game time. Countdown, status and ring are only
// placed here; RefreshCard gives them their content at the end and again as the time runs down.
bool HouseAds::ShowCard(const std::shared_ptr<FullScreen>& ad) {
  if (!Engine::TryGet()) return false;
  const HouseAdCreative& c = Creative(ad->creative());
  HouseAdWords w = WordsFor(c);
  Canvas* canvas = ui::MakeCanvas("HouseAdCard", 1000);
  SceneObject* root = canvas->object();
  // The backdrop takes every press, so nothing behind the card is touched.
  ui::MakeStretch(root, "Backdrop")->object()->AddComponent<Image>(Color{0.04f, 0.05f, 0.08f, 0.86f});

  Image* panel = ui::MakeImage(root, "Card", {0.5f, 0.5f}, {0, 10}, {820, 900}, kPaper, {}, 44);
  SceneObject* p = panel->object();
  ui::MakeImage(p, "Band", {0.5f, 1}, {0, -190}, {820, 380}, c.accent, {}, 44);
  ui::MakeImage(p, "BandEdge", {0.5f, 1}, {0, -350}, {820, 60}, c.accent);
  // Art: a soft disc behind the picture.
  Color halo{Lerp(c.accent.r, 1, 0.45f), Lerp(c.accent.g, 1, 0.45f), Lerp(c.accent.b, 1, 0.45f), 1};
  ui::MakeImage(p, "Halo", {0.5f, 1}, {0, -200}, {300, 300}, halo, "circle");
  ui::MakeImage(p, "Halo2", {0.5f, 1}, {-250, -110}, {90, 90}, Color{1, 1, 1, 0.25f}, "circle");
  ui::MakeImage(p, "Halo3", {0.5f, 1}, {270, -300}, {60, 60}, Color{1, 1, 1, 0.25f}, "circle");
  if (!c.sprite.empty()) {
    Image* art = ui::MakeImage(p, "Art", {0.5f, 1}, {0, -200}, {230, 230}, {1, 1, 1, 1}, c.sprite);
    art->preserveAspect = true;
  }
  // The "Ad" mark.
  Image* badge = ui::MakeImage(p, "AdBadge", {0, 1}, {80, -48}, {104, 52}, Color::Hex(0xFFD447), {}, 26);
  ui::MakeText(badge->object(), "Text", {0.5f, 0.5f}, {0, 0}, {90, 44}, w.ad, 32, kInk, w.font);
  // The countdown: a ring that empties and the seconds left.
  Image* ringBg = ui::MakeImage(p, "CountdownBg", {1, 1}, {-74, -58}, {92, 92}, Color{0, 0, 0, 0.28f}, "circle");
  Image* ring = ui::MakeImage(ringBg->object(), "Ring", {0.5f, 0.5f}, {0, 0}, {92, 92}, {1, 1, 1, 0.95f}, "circle");
  ring->fillMethod = ImageFill::Radial;
  ring->raycastTarget = false;
  ui::MakeImage(ringBg->object(), "Hole", {0.5f, 0.5f}, {0, 0}, {72, 72}, c.accent, "circle")->raycastTarget = false;
  Text* count = ui::MakeText(ringBg->object(), "Seconds", {0.5f, 0.5f}, {0, 0}, {70, 60}, "", 40, {1, 1, 1, 1});

  ui::MakeText(p, "Title", {0.5f, 1}, {0, -450}, {740, 80}, w.title, 58, kInk, w.font);
  std::string body = w.body, line2;
  // Splits at the first line break, since each text object shows one line: "a\nb" gives Body1 "a"
  // and Body2 "b".
  if (size_t nl = body.find('\n'); nl != std::string::npos) {
    line2 = body.substr(nl + 1);
    body = body.substr(0, nl);
  }
  ui::MakeText(p, "Body1", {0.5f, 1}, {0, -530}, {740, 56}, body, 38, kMuted, w.font);
  if (!line2.empty()) ui::MakeText(p, "Body2", {0.5f, 1}, {0, -584}, {740, 56}, line2, 38, kMuted, w.font);
  Text* status = ui::MakeText(p, "Status", {0.5f, 0}, {0, 220}, {740, 50}, "", 34, kMuted, w.font);
  Button* close =
      ui::MakeButton(p, "Close", {0.5f, 0}, {0, 110}, {420, 120}, Color::Hex(0x3BB273), w.close, 52, w.font);

  // A fresh value clears what the previous card left behind, above all rewardGranted.
  card_ = Card{};
  card_.active = true;
  // The words move into the card for RefreshCard, so w must not be read after this.
  card_.words = std::move(w);
  card_.root = root;
  card_.countdown = count;
  card_.status = status;
  card_.ring = ring;
  card_.close = close;
  card_.ad = ad;
  card_.rewarded = ad->rewarded();
  card_.remaining = cardSeconds;
  // The game stands still under a full-screen ad, as it does on a phone.
  card_.savedTimeScale = Time::timeScale();
  Time::SetTimeScale(0);
  // Closing early takes the same path as closing at the end; a rewarded ad then reports closed
  // without a reward.
  close->AddListener([this] { DismissCard(true); });
  RefreshCard();
  return true;
}

void HouseAds::RefreshCard() {
  Card& c = card_;
  // Rounded up, so 4.2 s left shows 5 and 0 appears only when the time has really run out.
  const int secs = int(std::ceil(std::max(0.0f, c.remaining)));
  // The share of the time left: 2 of 5 seconds fill 0.4 of the ring. The test avoids dividing by a
  // zero duration.
  const float fill = cardSeconds > 0 ? std::clamp(c.remaining / cardSeconds, 0.0f, 1.0f) : 0.0f;
  if (c.ring) c.ring->fillAmount = fill;
  if (c.countdown) c.countdown->text = secs > 0 ? std::to_string(secs) : "";
  // The ring's parent is the countdown's background, so hiding it removes ring, hole and number
  // together.
  if (c.ring && secs == 0) c.ring->object()->parent()->SetActive(false);
  Button* close = c.close.get();
  Text* label = close && close->object()->childCount() > 0 ? close->object()->child(0)->GetComponent<Text>() : nullptr;
  const HouseAdWords& w = c.words;
  // A rewarded card may be closed at any moment and its texts follow the reward; an interstitial
  // keeps its button locked until the countdown reaches 0.
  if (c.rewarded) {
    if (c.status) c.status->text = c.rewardGranted ? w.rewardEarned : w.watchToEnd;
    if (c.status) c.status->color = c.rewardGranted ? Color::Hex(0x2E9D5B) : kMuted;
    if (close) close->interactable = true;
    if (label) label->text = c.rewardGranted ? w.collect : w.close;
  } else {
    if (c.status) c.status->text = secs > 0 ? w.continues : "";
    if (close) close->interactable = secs == 0;
    if (label) label->text = secs > 0 ? WithSeconds(w.closeIn, secs) : w.close;
  }
}

void HouseAds::OnUpdate() {
  if (!card_.active) return;
  // A scene change took the card away: the ad counts as closed.
  if (!card_.root) return DismissCard(true);
  // The card holds the ad weakly. If the ad is gone or destroyed, the card goes too, without a
  // closed notice.
  auto ad = card_.ad.lock();
  if (!ad || ad->destroyed()) return DismissCard(false);
  if (card_.remaining > 0) {
    // The scaled frame time is 0 while the card holds the game still, so the countdown needs the
    // unscaled one.
    card_.remaining -= Engine::Get().time().unscaledDeltaTime;
    if (card_.remaining <= 0) {
      card_.remaining = 0;
      if (card_.rewarded && !card_.rewardGranted) {
        // The reward is earned when the countdown ends, not on closing, and the flag also switches
        // the card's texts.
        card_.rewardGranted = true;
        ad->GrantReward();
      }
    }
    RefreshCard();
  }
}

// The one way a card ends; `notify` decides whether the ad reports closed. A second call finds no
// active card and returns.
void HouseAds::DismissCard(bool notify) {
  if (!card_.active) return;
  // Taken before card_ is reset, which drops the card's own link to the ad.
  auto ad = card_.ad.lock();
  if (card_.root) Engine::Get().Destroy(card_.root.get());
  // Restores the saved scale only if time still stands at 0; a scale set by someone else in the
  // meantime is kept.
  if (Time::timeScale() == 0) Time::SetTimeScale(card_.savedTimeScale);
  card_ = Card{};
  if (notify && ad) ad->NotifyClosed();
}

void HouseAds::ShowBannerStrip(Banner* banner, int creative) {
  // A banner that already has a strip keeps it, so loading again neither changes its creative nor
  // counts.
  if (!Engine::TryGet() || banner->strip) return;
  banner->creative = creative;
  BuildBannerStrip(banner);
  stats.bannersLoaded++;
}

// Rebuilds each visible strip so that it picks up newly localised words. It goes round
// ShowBannerStrip, so bannersLoaded does not grow; an open card keeps the words it was built with.
void HouseAds::RefreshWords() {
  if (!Engine::TryGet()) return;
  for (const auto& b : banners_)
    if (b->strip && !b->destroyed()) {
      HideBannerStrip(b.get());
      BuildBannerStrip(b.get());
    }
}

void HouseAds::BuildBannerStrip(Banner* banner) {
  const HouseAdCreative& c = Creative(banner->creative);
  const HouseAdWords w = WordsFor(c);
  Canvas* canvas = ui::MakeCanvas("HouseAdBanner", 900);
  SceneObject* root = canvas->object();
  Image* strip =
      ui::MakeImage(root, "Strip", {0.5f, 0}, {0, kBannerHeight * 0.5f}, {1000, kBannerHeight - 14}, kPaper, {}, 18);
  SceneObject* s = strip->object();
  ui::MakeImage(s, "Accent", {0, 0.5f}, {70, 0}, {100, 100}, c.accent, "circle");
  if (!c.sprite.empty()) ui::MakeImage(s, "Art", {0, 0.5f}, {70, 0}, {78, 78}, {1, 1, 1, 1}, c.sprite);
  Text* title = ui::MakeText(s, "Title", {0, 0.5f}, {480, 22}, {620, 52}, w.title, 38, kInk, w.font);
  title->align = TextAlign::Left;
  std::string body = w.body;
  // The strip has a single line for the body, so line breaks become spaces.
  std::replace(body.begin(), body.end(), '\n', ' ');
  Text* line = ui::MakeText(s, "Body", {0, 0.5f}, {480, -26}, {620, 40}, body, 28, kMuted, w.font);
  line->align = TextAlign::Left;
  Image* badge = ui::MakeImage(s, "AdBadge", {1, 0.5f}, {-60, 0}, {76, 40}, Color::Hex(0xFFD447), {}, 20);
  ui::MakeText(badge->object(), "Text", {0.5f, 0.5f}, {0, 0}, {70, 36}, w.ad, 26, kInk, w.font);
  // Storing the root makes isShown true and gives HideBannerStrip the object to destroy.
  banner->strip = root;
}

void HouseAds::HideBannerStrip(Banner* banner) {
  if (banner->strip && Engine::TryGet()) Engine::Get().Destroy(banner->strip.get());
  // Cleared at once, so isShown is false and a new strip can be built straight away.
  banner->strip.reset();
}

}  // namespace hb::ads
