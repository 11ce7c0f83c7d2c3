// The rewards on the real gameplay scene, headless: a new game opens on the
// first-run wheel, its spin pays and it hands over to the first pad; the ads
// load, a boost is watched for, and a scene reload leaves one banner and two
// ads, not a pile of them.
#include <gtest/gtest.h>

#include <cmath>

#include "app/Autoplay.h"
#include "game/core/GameManager.h"
#include "game/core/Unlock.h"
#include "game/rewards/AdsManager.h"
#include "game/rewards/FortuneWheelManager.h"
#include "game/rewards/SpinRewardControler.h"
#include "game/ui/UIManager.h"
#include "platform/app/Application.h"
#include "platform/app/HouseAds.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"
#include "world/Sections.h"

namespace {

constexpr double kStep = 1.0 / 60.0;

FortuneWheelManager* Wheel(bool first) {
  for (FortuneWheelManager* w : hb::FindAll<FortuneWheelManager>(true))
    if (w->spinReward && w->spinReward->first == first) return w;
  return nullptr;
}

class RewardsRunTest : public ::testing::Test {
 protected:
  hb::Engine e;
  int offered = 0;  // "1 is unlocked": the first pad offered
  int hook = 0;
  void SetUp() override {
    hook = hb::Log::AddHook([this](hb::LogLevel, std::string_view t) { offered += t == "1 is unlocked"; });
    hb::SettingsStore::Get().OpenInMemory();
    hb::Application::SetOfflineOverride(0);
    hb::Random::Seed(3);
    e.System<hb::AudioSystem>();
    e.System<hb::Input>();
    world::RegisterScenes(e);
    e.LoadScene("Haybrook");
    e.Frame(kStep);
  }
  void TearDown() override {
    hb::Log::RemoveHook(hook);
    hb::Application::SetOfflineOverride(-1);
  }
};

TEST_F(RewardsRunTest, NewGameOpensOnTheFirstRunWheelWhichHandsOverToTheFirstPad) {
  UIManager* ui = UIManager::instance.get();
  GameManager* gm = GameManager::instance.get();
  FortuneWheelManager* first = Wheel(true);
  ASSERT_TRUE(ui && gm && first && Wheel(false));
  EXPECT_EQ(ui->FirstSpinWheel.get(), first->object());
  e.RunFor(1.0, kStep);
  EXPECT_FALSE(first->object()->activeSelf());
  EXPECT_FALSE(ui->BottomUI->activeSelf());
  EXPECT_EQ(offered, 0) << "no pad before the wheel closes";
  // It rises from below the screen as the other popups do, and settles.
  auto* panel = first->object()->FindChild("Panel")->GetComponent<hb::RectTransform>();
  const hb::Vec2 place = panel->anchoredPosition;
  e.RunFor(0.6, kStep);
  ASSERT_TRUE(first->object()->activeInHierarchy());
  EXPECT_FALSE(first->btnClose->interactable);
  EXPECT_FLOAT_EQ(panel->anchoredPosition.y, place.y - hb::UiSystem::Get().screenHeight());
  e.RunFor(0.95, kStep);
  EXPECT_GT(panel->anchoredPosition.y, place.y);  // the overshoot
  e.RunFor(0.6, kStep);
  EXPECT_EQ(panel->anchoredPosition, place);

  // Prize 2 of the first-run wheel pays 120 whatever its label says.
  for (size_t i = 0; i < first->Sectors.size(); ++i) first->Sectors[i].Probability = i == 1 ? 100.0f : 0.0f;
  const float before = gm->money;
  ASSERT_TRUE(first->FreeTurnButton->Click());
  EXPECT_EQ(gm->freeSpinTimer, 600);
  e.RunFor(4.1, kStep);
  EXPECT_EQ(first->spinsFinished, 1);
  e.RunFor(2.0, kStep);
  EXPECT_FLOAT_EQ(gm->money - before, 120);
  EXPECT_TRUE(first->object()->activeSelf());
  e.RunFor(1.2, kStep);
  EXPECT_FALSE(first->object()->activeSelf());
  EXPECT_TRUE(ui->BottomUI->activeSelf());
  EXPECT_EQ(offered, 1);
  EXPECT_TRUE(gm->unlockOrder[0]->activeSelf());
}

// Each wheel's prize names lie along their sectors between the hub and the
// rim, so a long name (the free spin's, in Vietnamese) shrinks to fit there
// instead of running under the hub.
TEST_F(RewardsRunTest, PrizeNamesLieBetweenTheHubAndTheRim) {
  for (bool first : {true, false}) {
    SCOPED_TRACE(first ? "first-run wheel" : "regular wheel");
    FortuneWheelManager* w = Wheel(first);
    ASSERT_TRUE(w);
    hb::SceneObject* disc = w->object()->FindChild("Circle");
    ASSERT_TRUE(disc && disc->FindChild("Hub"));
    const float discRadius = disc->GetComponent<hb::RectTransform>()->sizeDelta.x / 2;
    const float hubRadius = disc->FindChild("Hub")->GetComponent<hb::RectTransform>()->sizeDelta.x / 2;
    int names = 0;
    for (hb::SceneObject* c : disc->children()) {
      if (c->name.rfind("Prize", 0) != 0) continue;
      ++names;
      const auto* rt = c->GetComponent<hb::RectTransform>();
      const hb::Vec2 at = rt->anchoredPosition;
      const float r = std::sqrt(at.x * at.x + at.y * at.y);
      EXPECT_GE(r - rt->sizeDelta.x / 2, hubRadius) << c->name << " runs under the hub";
      EXPECT_LE(r + rt->sizeDelta.x / 2, discRadius) << c->name << " runs past the disc";
      // Its width lies along the sector's middle, one way or the other.
      const hb::Vec3 along = c->transform.localRotation * hb::Vec3{1, 0, 0};
      EXPECT_NEAR(std::fabs(along.x * at.x + along.y * at.y) / r, 1.0f, 1e-3f) << c->name;
    }
    EXPECT_EQ(names, 8);
  }
}

TEST_F(RewardsRunTest, AdsLoadAndABoostButtonWatchesOne) {
  e.RunFor(2.5, kStep);
  // The bottom bar comes back when the first-run wheel goes.
  Wheel(true)->object()->SetActive(false);
  e.Frame(kStep);
  AdsManager* ads = AdsManager::Instance.get();
  ASSERT_TRUE(ads);
  EXPECT_TRUE(ads->IsRewardedAdReady());
  EXPECT_TRUE(ads->IsInterstitialAdReady());
  auto& house = hb::ads::HouseAds::Get();
  EXPECT_TRUE(house.bannerShown());
  UIManager* ui = UIManager::instance.get();
  ASSERT_TRUE(ui->speedRemain);
  auto* speed = ui->speedRemain->object()->parent()->GetComponent<hb::Button>();
  ASSERT_TRUE(speed);
  speed->Click();
  e.RunFor(0.1, kStep);
  EXPECT_EQ(house.stats.rewardsEarned, 1);
  EXPECT_GT(GameManager::instance->speedBoostTime, 149);
  EXPECT_EQ(ui->speedRemain->text, "02:29");
}

float PadPrice(GameManager* gm, size_t i) { return gm->unlockOrder[i]->child(1)->GetComponent<Unlock>()->price; }

// A new game on an engine of its own, with ads that never fill.
class NoFillRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hb::Application::SetOfflineOverride(0);
    hb::ads::HouseAds::SetModeOverride(hb::ads::HouseAdsMode::NoFill);
  }
  void TearDown() override {
    hb::ads::HouseAds::SetModeOverride(std::nullopt);
    hb::Application::SetOfflineOverride(-1);
  }
  static void NewGame(hb::Engine& e, uint64_t seed) {
    hb::SettingsStore::Get().OpenInMemory();
    hb::Random::Seed(seed);
    e.System<hb::AudioSystem>();
    e.System<hb::Input>();
    world::RegisterScenes(e);
    e.LoadScene("Haybrook");
    e.Frame(kStep);
  }
};

// A new game has no money: the first-run wheel's prize must reach the shop,
// where earning starts, whatever it lands on and whether ads come or not.
// Experience, a boost or the 120 of prize 2 used to leave a game without ads
// standing at its first pads for good.
TEST_F(NoFillRunTest, TheFirstRunWheelPaysForTheFirstTwoPads) {
  for (uint64_t seed : {2, 3}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    hb::Engine e;
    NewGame(e, seed);
    GameManager* gm = GameManager::instance.get();
    FortuneWheelManager* first = Wheel(true);
    ASSERT_TRUE(gm && first);
    EXPECT_EQ(gm->money, 0);
    e.RunFor(1.6, kStep);
    ASSERT_TRUE(first->FreeTurnButton->Click());
    e.RunFor(7.5, kStep);  // the turn, the icons' flight, the wheel closing
    EXPECT_FALSE(first->object()->activeSelf());
    EXPECT_GE(gm->money, PadPrice(gm, 0) + PadPrice(gm, 1));
  }
}

// The bot on a game without ads: it spins the first-run wheel and walks on to
// open the corn field and the shop.
TEST_F(NoFillRunTest, TheBotOpensTheFirstPads) {
  hb::Engine e;
  NewGame(e, 1);
  StartAutoplay(e);
  GameManager* gm = GameManager::instance.get();
  for (int s = 0; s < 120 && gm->shopUnlocked.size() < 2; ++s) e.RunFor(0.5, kStep);
  EXPECT_EQ(gm->shopUnlocked, (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(hb::ads::HouseAds::Get().stats.rewardsEarned, 0);
}

// Left while the first-run wheel is still up (quit or killed after the first
// autosave): the next start has a record, so no wheel; the record must say
// the wheel was offered, so the game comes back with the money for its first
// pad. It used to come back with none, and no way to earn any without ads.
TEST_F(NoFillRunTest, AGameLeftBeforeItsFirstSpinComesBackWithMoneyForTheFirstPad) {
  {
    hb::Engine e;
    NewGame(e, 1);
    e.RunFor(3, kStep);
    ASSERT_TRUE(Wheel(true)->object()->activeSelf());
    e.SendAppQuit();
  }
  hb::Engine e;
  hb::Random::Seed(1);
  e.System<hb::AudioSystem>();
  e.System<hb::Input>();
  world::RegisterScenes(e);
  e.LoadScene("Haybrook");
  e.RunFor(0.5, kStep);
  GameManager* gm = GameManager::instance.get();
  EXPECT_FALSE(Wheel(true)->object()->activeSelf());
  EXPECT_EQ(gm->currentUnlocked, 0);
  EXPECT_GE(gm->money, PadPrice(gm, 0));
}

// Each reload used to leave the old banner on screen and two ads alive.
TEST_F(RewardsRunTest, SceneReloadsLeaveOneBannerAndTwoAds) {
  auto& house = hb::ads::HouseAds::Get();
  for (int reload = 0; reload < 2; ++reload) {
    e.RunFor(2.2, kStep);
    EXPECT_EQ(house.liveBanners(), 1) << "reload " << reload;
    EXPECT_EQ(house.liveAds(), 2) << "reload " << reload;
    e.LoadScene("Haybrook");
    e.Frame(kStep);
  }
}

}  // namespace
