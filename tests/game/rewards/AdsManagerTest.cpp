#include <thread>

#include "AdsFixture.h"
#include "game/rewards/CheckInternet.h"
#include "platform/ui/Button.h"

using namespace ads_test;
using hb::ads::HouseAdsMode;

namespace {

class AdsManagerTest : public AdsFixture {};

TEST_F(AdsManagerTest, StartUpLoadsAllThreeFormatsAndLogsEachStep) {
  AdsManager* ads = MakeAds();
  int loaded = 0;
  ads->OnRewardedAdLoaded.Subscribe([&] { ++loaded; });
  Frames(1);
  EXPECT_FALSE(ads->IsRewardedAdReady());
  EXPECT_FALSE(ads->IsInterstitialAdReady());
  Seconds(1);
  EXPECT_TRUE(ads->IsRewardedAdReady());
  EXPECT_TRUE(ads->IsInterstitialAdReady());
  EXPECT_TRUE(house->bannerShown());
  EXPECT_EQ(loaded, 1);
  EXPECT_EQ(CountLines("Creating banner view"), 1);
  EXPECT_EQ(CountLines("Loading banner ad."), 1);
  EXPECT_EQ(CountLines("Interstitial ad loaded with response : Response ID: house-"), 1);
  EXPECT_EQ(CountLines("Rewarded ad loaded with response : Response ID: house-"), 1);
  EXPECT_EQ(CountErrors(""), 0);
}

TEST_F(AdsManagerTest, RewardedCycleShowsOncePaysOnceAndReloads) {
  AdsManager* ads = MakeAds();
  int loaded = 0, paid = 0;
  ads->OnRewardedAdLoaded.Subscribe([&] { ++loaded; });
  Seconds(1);
  ASSERT_TRUE(ads->IsRewardedAdReady());

  ads->ShowRewardedAd([&] { ++paid; });
  // The reward arrives through the frame loop, never inside the call.
  EXPECT_EQ(paid, 0);
  // Shown: the second call finds nothing showable and does nothing.
  EXPECT_FALSE(ads->IsRewardedAdReady());
  ads->ShowRewardedAd([&] { paid += 100; });
  Frames(1);
  EXPECT_EQ(paid, 1);
  EXPECT_EQ(house->stats.rewardedShown, 1);
  // Closed → a new load at once, ready again after the load delay.
  EXPECT_FALSE(ads->IsRewardedAdReady());
  Seconds(0.6);
  EXPECT_TRUE(ads->IsRewardedAdReady());
  EXPECT_EQ(loaded, 2);  // raised on every successful load
  // An empty action is allowed.
  ads->ShowRewardedAd(nullptr);
  Seconds(0.6);
  EXPECT_EQ(loaded, 3);
  EXPECT_EQ(house->stats.rewardsEarned, 2);
}

TEST_F(AdsManagerTest, InterstitialNotReadyLogsAndRewardedNotReadyIsSilent) {
  AdsManager* ads = MakeAds();
  Frames(1);
  size_t before = logLines.size();
  int paid = 0;
  ads->ShowRewardedAd([&] { ++paid; });
  EXPECT_EQ(logLines.size(), before);
  ads->ShowInterstitialAd();
  EXPECT_EQ(CountErrors("Interstitial ad is not ready yet."), 1);
  Seconds(1);
  EXPECT_EQ(paid, 0);
  // Ready now: shown, and reloaded after it closes.
  ads->ShowInterstitialAd();
  EXPECT_EQ(house->stats.interstitialShown, 1);
  Seconds(0.6);
  EXPECT_TRUE(ads->IsInterstitialAdReady());
  EXPECT_EQ(CountLines("Interstitial ad loaded with response : "), 2);
}

// Start-up without a network, and the two modes whose loads fail: each load
// fails once with its error and is never tried again, even once it could work.
TEST_F(AdsManagerTest, FailedLoadsAreLoggedOnceAndNeverRetried) {
  struct Case {
    const char* name;
    bool offlineNetwork;
    HouseAdsMode mode;
    const char* message;
  };
  const Case cases[] = {
      {"no network", true, HouseAdsMode::Fill, "Network error"},
      {"no fill", false, HouseAdsMode::NoFill, "No fill."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    logLines.clear();
    hb::Application::SetOfflineOverride(c.offlineNetwork ? 1 : 0);
    hb::ads::HouseAds::SetModeOverride(c.mode);
    AdsManager* ads = MakeAds();
    Seconds(1);
    EXPECT_FALSE(ads->IsRewardedAdReady());
    EXPECT_FALSE(ads->IsInterstitialAdReady());
    EXPECT_FALSE(house->bannerShown());
    // The network (or the fill) comes back: still nothing, for good.
    hb::Application::SetOfflineOverride(0);
    hb::ads::HouseAds::SetModeOverride(HouseAdsMode::Fill);
    Seconds(20);
    EXPECT_FALSE(ads->IsRewardedAdReady());
    EXPECT_FALSE(ads->IsInterstitialAdReady());
    EXPECT_EQ(CountErrors("interstitial ad failed to load an ad with error : Code: "), 1);
    EXPECT_EQ(CountErrors("Rewarded ad failed to load an ad with error : Code: "), 1);
    int withMessage = 0;
    for (const auto& l : logLines)
      if (l.second.find(c.message) != std::string::npos) ++withMessage;
    EXPECT_EQ(withMessage, 2);
    EXPECT_EQ(CountLines("Interstitial ad loaded"), 0);
    e.DestroyImmediate(ads->object());
  }
}

TEST_F(AdsManagerTest, OfflineSdkNeverInitialises) {
  hb::ads::HouseAds::SetModeOverride(HouseAdsMode::Offline);
  AdsManager* ads = MakeAds();
  Seconds(5);
  EXPECT_FALSE(ads->IsRewardedAdReady());
  EXPECT_FALSE(ads->IsInterstitialAdReady());
  EXPECT_FALSE(house->bannerShown());
  EXPECT_EQ(CountLines("Creating banner view"), 0);
  EXPECT_EQ(CountErrors(""), 0);
}

TEST_F(AdsManagerTest, FailingToOpenLogsReloadsAndNeverPays) {
  hb::ads::HouseAds::SetModeOverride(HouseAdsMode::FailShow);
  AdsManager* ads = MakeAds();
  Seconds(1);
  ASSERT_TRUE(ads->IsRewardedAdReady());
  ASSERT_TRUE(ads->IsInterstitialAdReady());
  int paid = 0;
  ads->ShowRewardedAd([&] { ++paid; });
  ads->ShowInterstitialAd();
  Frames(1);
  EXPECT_EQ(CountErrors("Rewarded ad failed to open full screen content with error : Code: 7"), 1);
  EXPECT_EQ(CountErrors("Interstitial ad failed to open full screen content with error : Code: 7"), 1);
  Seconds(0.6);
  EXPECT_TRUE(ads->IsRewardedAdReady());
  EXPECT_TRUE(ads->IsInterstitialAdReady());
  EXPECT_EQ(paid, 0);
  EXPECT_EQ(house->stats.rewardedShown, 0);
}

// With cards on screen: closing a rewarded card early pays nothing and reloads
// at once; watching it to the end pays, before it closes.
TEST_F(AdsManagerTest, RewardedCardPaysOnlyWhenItsCountdownCompletes) {
  house->presentCards = true;
  AdsManager* ads = MakeAds();
  Seconds(1);
  int paid = 0;
  ads->ShowRewardedAd([&] { ++paid; });
  ASSERT_TRUE(house->cardShowing());
  EXPECT_EQ(hb::Time::timeScale(), 0.0f);  // the game stands still under the card
  Seconds(2);
  ASSERT_TRUE(house->cardCloseButton()->interactable);
  house->cardCloseButton()->Click();
  EXPECT_FALSE(house->cardShowing());
  EXPECT_EQ(hb::Time::timeScale(), 1.0f);
  Seconds(0.6);
  EXPECT_EQ(paid, 0);
  EXPECT_TRUE(ads->IsRewardedAdReady());  // reloaded at once after the close

  ads->ShowRewardedAd([&] { ++paid; });
  Seconds(4.9);
  EXPECT_EQ(paid, 0);
  Seconds(0.2);
  EXPECT_EQ(paid, 1);
  EXPECT_TRUE(house->cardRewardGranted());
  house->cardCloseButton()->Click();
  Seconds(0.6);
  EXPECT_EQ(paid, 1);
  EXPECT_EQ(house->stats.rewardsEarned, 1);
  EXPECT_TRUE(ads->IsRewardedAdReady());
}

TEST_F(AdsManagerTest, InterstitialCardClosesOnlyAfterItsCountdown) {
  house->presentCards = true;
  AdsManager* ads = MakeAds();
  Seconds(1);
  ads->ShowInterstitialAd();
  ASSERT_TRUE(house->cardShowing());
  EXPECT_FALSE(house->cardCloseButton()->Click());
  Seconds(5.1);
  EXPECT_TRUE(house->cardCloseButton()->Click());
  EXPECT_FALSE(house->cardShowing());
  Seconds(0.6);
  EXPECT_TRUE(ads->IsInterstitialAdReady());
}

TEST_F(AdsManagerTest, CallbacksRunOnTheFrameLoopOnly) {
  AdsManager* ads = MakeAds();
  std::vector<std::thread::id> threads;
  bool inFrame = false;
  int outside = 0;
  ads->OnRewardedAdLoaded.Subscribe([&] {
    threads.push_back(std::this_thread::get_id());
    if (!inFrame) ++outside;
  });
  house->networkLatencySeconds = 0.005f;  // the worker really is behind
  for (int i = 0; i < 240; ++i) {
    inFrame = true;
    e.Frame(kDt);
    inFrame = false;
    if (i == 90 && ads->IsRewardedAdReady()) ads->ShowRewardedAd(nullptr);
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  ASSERT_EQ(threads.size(), 2u);
  for (auto id : threads) EXPECT_EQ(id, std::this_thread::get_id());
  EXPECT_EQ(outside, 0);
}

TEST_F(AdsManagerTest, ResultsArriveOnTheSameFrameWhateverTheWorkerTakes) {
  // The frame of each delivery depends on the engine's clock only.
  auto frameOfReady = [&](float latency) {
    hb::Engine engine;
    auto& h = hb::ads::HouseAds::Get();
    h.initDelay = 0.1f;
    h.loadDelay = 0.5f;
    h.networkLatencySeconds = latency;
    AdsManager* ads = engine.CreateObject("Ads")->AddComponent<AdsManager>();
    for (int f = 1; f < 200; ++f) {
      engine.Frame(kDt);
      if (ads->IsRewardedAdReady()) return f;
    }
    return -1;
  };
  int fast = frameOfReady(0);
  EXPECT_GT(fast, 0);
  EXPECT_EQ(frameOfReady(0.05f), fast);
}

TEST_F(AdsManagerTest, DebugAdStatusWritesFifteenLinesOneSecondApart) {
  MakeAds();
  std::vector<double> times;
  int hook = hb::Log::AddHook([&](hb::LogLevel, std::string_view t) {
    if (t.rfind("IsRewardedAdReady: ", 0) == 0) times.push_back(hb::Time::time());
  });
  Seconds(20);
  hb::Log::RemoveHook(hook);
  ASSERT_EQ(times.size(), 15u);
  for (size_t i = 1; i < times.size(); ++i) EXPECT_NEAR(times[i] - times[i - 1], 1.0, 0.02);
  EXPECT_EQ(logLines.front().second.rfind("IsRewardedAdReady: False", 0), 0u);
  EXPECT_EQ(CountLines("IsRewardedAdReady: True"), 14);
}

// A newer AdsManager wins: the older one is destroyed with its banner and ads.
TEST_F(AdsManagerTest, SecondInstanceReplacesTheFirst) {
  AdsManager* first = MakeAds("First");
  hb::Ref<AdsManager> firstRef(first);
  Seconds(1);
  ASSERT_TRUE(first->IsRewardedAdReady());
  EXPECT_EQ(house->liveAds(), 2);
  AdsManager* second = MakeAds("Second");
  EXPECT_EQ(AdsManager::Instance.get(), second);
  Frames(1);
  EXPECT_FALSE(firstRef);
  EXPECT_EQ(house->liveAds(), 0);
  EXPECT_EQ(house->liveBanners(), 0);
  Seconds(1);
  EXPECT_EQ(house->liveAds(), 2);
  EXPECT_EQ(house->liveBanners(), 1);
  int paid = 0;
  AdsManager::Instance->ShowRewardedAd([&] { ++paid; });
  Frames(1);
  EXPECT_EQ(paid, 1);
}

// Each scene reload made a new AdsManager while the old one's banner and ads
// lived on; late load results then reached the dead component.
TEST_F(AdsManagerTest, ReloadsReleaseTheirAdsAndDropLateCallbacks) {
  for (int reload = 0; reload < 3; ++reload) {
    AdsManager* ads = MakeAds();
    Seconds(1);
    ASSERT_TRUE(ads->IsRewardedAdReady());
    e.DestroyImmediate(ads->object());
    EXPECT_EQ(house->liveAds(), 0) << "reload " << reload;
    EXPECT_EQ(house->liveBanners(), 0) << "reload " << reload;
    EXPECT_FALSE(house->bannerShown());
  }
  // Destroyed while its loads are on their way: the results are released, not kept.
  AdsManager* ads = MakeAds();
  Seconds(0.2);  // initialised, loads requested
  int loadedLines = CountLines("Rewarded ad loaded");
  e.DestroyImmediate(ads->object());
  Seconds(1);
  EXPECT_EQ(CountLines("Rewarded ad loaded"), loadedLines);
  EXPECT_EQ(house->liveAds(), 0);
  EXPECT_EQ(house->liveBanners(), 0);
}

TEST(CheckInternetTest, NoticeFollowsTheNetworkWithinOneInterval) {
  hb::Engine e;
  hb::SettingsStore::Get().OpenInMemory();
  hb::Application::SetOfflineOverride(1);
  hb::SceneObject* notice = e.CreateObject("NoInternet");
  auto* check = e.CreateObject("CheckInternet")->AddComponent<CheckInternet>();
  check->noInternetUI = notice;
  e.Frame(1.0 / 60);
  EXPECT_TRUE(notice->activeSelf());  // the first check is at once
  hb::Application::SetOfflineOverride(0);
  int frames = 0;
  while (notice->activeSelf() && frames < 600) {
    e.Frame(1.0 / 60);
    ++frames;
  }
  EXPECT_FALSE(notice->activeSelf());
  EXPECT_LE(frames, 5 * 60 + 1);
  hb::Application::SetOfflineOverride(1);
  e.RunFor(5.1);
  EXPECT_TRUE(notice->activeSelf());
  hb::Application::SetOfflineOverride(-1);
}

}  // namespace
