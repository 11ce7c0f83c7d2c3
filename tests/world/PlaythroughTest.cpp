// The whole game as the bot plays it, on the real gameplay scene, headless,
// with a fixed step and one seed: a new game up to the tenth pad of the money
// order with the game's invariants checked all the way, and the newcomer's
// hints, which are seen through once and never come back after a restart.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <map>

#include "app/Autoplay.h"
#include "game/checkout/Cashier.h"
#include "game/core/GameManager.h"
#include "game/goods/Cart.h"
#include "game/goods/Shelf.h"
#include "game/goods/Stack.h"
#include "game/npc/AIController.h"
#include "game/rewards/FortuneWheelManager.h"
#include "game/ui/NewcomerHints.h"
#include "game/ui/UIManager.h"
#include "game/ui/arrow_waypoints.h"
#include "platform/app/HouseAds.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/nav/NavAgent.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Text.h"
#include "world/Sections.h"
#include "world/Texts.h"

namespace {

constexpr double kStep = 1.0 / 60.0;

void OpenHaybrook(hb::Engine& e, uint64_t seed) {
  hb::Random::Seed(seed);
  e.System<hb::AudioSystem>();
  e.System<hb::Input>();
  world::RegisterScenes(e);
  e.LoadScene("Haybrook");
  e.Frame(kStep);
}

// A data folder of this process's own, removed at the end.
struct TempStore {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("hb-playthrough-" + std::to_string(::getpid()));
  TempStore() {
    std::filesystem::remove_all(dir);
    EXPECT_TRUE(hb::SettingsStore::Get().Open(dir.string()));
  }
  ~TempStore() {
    hb::SettingsStore::Get().OpenInMemory();
    std::filesystem::remove_all(dir);
  }
};

// Characters that want to walk somewhere and have not got anywhere for a
// minute. Sleeping workers and people waiting in line stand still on purpose;
// they have no path to follow.
class StuckWatch {
 public:
  static constexpr double kStuckSeconds = 60;
  void Look(double now) {
    std::map<const AIController*, Seen> next;
    for (AIController* a : hb::FindAll<AIController>()) {
      hb::NavAgent* agent = a->agent.get();
      const hb::Vec3 p = a->transform().position();
      const bool walking = agent && agent->enabled() && !agent->isStopped && agent->hasPath() &&
                           agent->remainingDistance() > agent->stoppingDistance + 1.0f;
      Seen s{p, now};
      if (auto it = seen_.find(a); it != seen_.end() && walking) {
        const float dx = p.x - it->second.at.x, dz = p.z - it->second.at.z;
        if (dx * dx + dz * dz < 0.25f) s = it->second;  // still where it was
      }
      if (walking && now - s.since > kStuckSeconds) worst = std::max(worst, now - s.since), who = a->object()->name;
      next[a] = s;
    }
    seen_ = std::move(next);
  }
  double worst = 0;
  std::string who;

 private:
  struct Seen {
    hb::Vec3 at;
    double since;
  };
  std::map<const AIController*, Seen> seen_;
};

TEST(PlaythroughTest, ANewGameReachesTheTenthPadInOrderWithTheInvariantsHeld) {
  TempStore store;
  hb::Engine e;
  OpenHaybrook(e, 1);
  StartAutoplay(e);
  GameManager& gm = *GameManager::instance;
  const size_t startObjects = e.objectCount();
  size_t mostObjects = startObjects;
  StuckWatch stuck;
  std::vector<double> openedAt;
  constexpr double kLimit = 45 * 60;
  while (e.time().time < kLimit && gm.currentUnlocked < 10) {
    e.RunFor(1.0, kStep);
    const double now = e.time().time;
    SCOPED_TRACE("at " + std::to_string(int(now)) + " s");
    ASSERT_TRUE(std::isfinite(gm.money));
    ASSERT_GE(gm.money, -1.0f);
    for (Cashier* c : hb::FindAll<Cashier>()) {
      ASSERT_GE(c->inLine, 0);
      ASSERT_LE(c->inLine, c->places());
    }
    for (Shelf* s : hb::FindAll<Shelf>()) ASSERT_GE(s->currentQuantity, 0) << s->object()->name;
    for (Stack* s : hb::FindAll<Stack>()) ASSERT_GE(s->currentQuantity, 0) << s->object()->name;
    for (Cart* c : hb::FindAll<Cart>()) ASSERT_GE(int(c->cart.size()), 0);
    mostObjects = std::max(mostObjects, e.objectCount());
    stuck.Look(now);
    while (openedAt.size() < gm.shopUnlocked.size()) openedAt.push_back(now);
  }
  ASSERT_GE(gm.currentUnlocked, 10) << "the bot opened " << gm.currentUnlocked << " pads in " << kLimit << " s";
  // In the order of the world, one after the other.
  for (size_t i = 0; i < gm.shopUnlocked.size(); ++i) EXPECT_EQ(gm.shopUnlocked[i], int32_t(i));
  EXPECT_LE(openedAt[0], 60) << "the first pad";
  EXPECT_LE(openedAt[9], 30 * 60) << "the tenth pad";
  // Opened areas add their objects; what comes and goes (customers, flying
  // goods and money, effects) must not pile up.
  EXPECT_LT(mostObjects, 2 * startObjects) << "objects at the start " << startObjects;
  EXPECT_EQ(stuck.worst, 0) << stuck.who << " made no headway for " << stuck.worst << " s";
  AutoplayBot* bot = AutoplayBot::instance.get();
  ASSERT_TRUE(bot);
  EXPECT_LE(bot->longestIdle, AutoplayBot::kIdleWarning) << "the bot stood without a goal";
}

// Where the hints lead, in the order they were first shown.
std::vector<int32_t> Watch(hb::Engine& e, NewcomerHints& h, double seconds, std::vector<int32_t> seen = {}) {
  for (double t = 0; t < seconds; t += 0.25) {
    e.RunFor(0.25, kStep);
    if (h.showing && (seen.empty() || seen.back() != h.shownText)) seen.push_back(h.shownText);
  }
  return seen;
}

TEST(PlaythroughTest, HintsLeadThroughTheFirstStepsOnceAndNeverReturnAfterARestart) {
  TempStore store;
  std::vector<int32_t> seen;
  {
    hb::Engine e;
    OpenHaybrook(e, 2);
    NewcomerHints* h = hb::FindAll<NewcomerHints>().front();
    ASSERT_TRUE(h);
    seen = Watch(e, *h, 3);
    EXPECT_TRUE(seen.empty()) << "no hint while the first-run wheel is up";
    // A newcomer spins and stands still: the line, the ring and the arrow
    // name the pad on offer.
    UIManager* ui = UIManager::instance.get();
    FortuneWheelManager* wheel = ui->FirstSpinWheel->GetComponent<FortuneWheelManager>();
    ASSERT_TRUE(wheel && wheel->FreeTurnButton->Click());
    seen = Watch(e, *h, 12);
    GameManager& gm = *GameManager::instance;
    ASSERT_EQ(seen, std::vector<int32_t>{world::TextId::kHintPad});
    const hb::Vec3 pad = gm.unlockOrder[0]->child(1)->transform.position();
    EXPECT_NEAR(h->ring->transform.position().x, pad.x, 0.01f);
    EXPECT_NEAR(h->ring->transform.position().z, pad.z, 0.01f);
    EXPECT_TRUE(h->arrow->hasGoal);
    EXPECT_EQ(h->text->text, "Stand on the pad to open it");
    StartAutoplay(e);
    while (e.time().time < 240 && h->done != NewcomerHints::kAllDone) seen = Watch(e, *h, 1, seen);
    ASSERT_EQ(h->done, NewcomerHints::kAllDone);
    EXPECT_FALSE(h->showing);
    EXPECT_FALSE(h->text->object()->activeSelf());
    EXPECT_FALSE(h->ring->activeSelf());
    EXPECT_FALSE(h->arrow->hasGoal);
  }
  // After the pad, the field. A step the bot got done before its turn (the
  // shop opens with corn on its shelf, so a sale may come before the first
  // harvest) is never shown afterwards.
  ASSERT_GE(seen.size(), 2u);
  EXPECT_TRUE(seen[1] == world::TextId::kHintPlant || seen[1] == world::TextId::kHintHarvest) << seen[1];

  // The restart: the store is read back from disk, as the next start would.
  ASSERT_TRUE(hb::SettingsStore::Get().Open(store.dir.string()));
  EXPECT_EQ(hb::SettingsStore::Get().GetInt(NewcomerHints::kDoneKey), NewcomerHints::kAllDone);
  hb::SettingsStore::Get().DeleteKey("GameData");  // even a new game shows none
  hb::Engine e;
  OpenHaybrook(e, 2);
  NewcomerHints* h = hb::FindAll<NewcomerHints>().front();
  StartAutoplay(e);
  EXPECT_TRUE(Watch(e, *h, 40).empty());
  EXPECT_FALSE(h->text->object()->activeSelf());
}

}  // namespace
