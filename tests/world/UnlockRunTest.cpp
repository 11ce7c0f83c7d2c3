// The unlock order on the real gameplay scene: its shape, a new game that the
// bot opens pad by pad in order, and the next run picking up where it stopped.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "OpenedWorld.h"
#include "app/Autoplay.h"
#include "app/StateSummary.h"
#include "game/core/DataManager.h"
#include "game/core/FocusCamera.h"
#include "game/core/GameManager.h"
#include "game/core/Unlock.h"
#include "game/farm/FarmSlot.h"
#include "game/goods/Goods.h"
#include "game/goods/Shelf.h"
#include "game/goods/Stack.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/render/MeshRenderer.h"
#include "platform/store/SettingsStore.h"
#include "world/Sections.h"
#include "world/UnlockOrder.h"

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

Unlock* PadOf(hb::SceneObject* entry) { return entry->child(1)->GetComponent<Unlock>(); }

TEST(UnlockRunTest, TheWorldIsOneOrderOfEntriesWithTheirPads) {
  hb::SettingsStore::Get().OpenInMemory();
  hb::Engine e;
  OpenHaybrook(e, 1);
  ASSERT_TRUE(GameManager::instance);
  GameManager& gm = *GameManager::instance;
  ASSERT_GE(gm.unlockOrder.size(), 25u);
  ASSERT_GE(gm.videoAdUnlockOrder.size(), 3u);
  float last = 0;
  for (size_t i = 0; i < gm.unlockOrder.size(); ++i) {
    SCOPED_TRACE("entry " + std::to_string(i));
    hb::SceneObject* entry = gm.unlockOrder[i].get();
    ASSERT_GE(entry->childCount(), 2);
    ASSERT_TRUE(entry->child(1)->CompareTag("Unlock"));
    Unlock* u = PadOf(entry);
    ASSERT_NE(u, nullptr);
    EXPECT_FALSE(u->unlockByRewardAd);
    EXPECT_EQ(u->unlock.get(), entry->child(0));
    EXPECT_GT(u->price, last);
    // Past the plan's twenty entries, each costs 20–40 % more than the one
    // before.
    if (i >= 20) {
      EXPECT_GE(u->price, last * 1.2f);
      EXPECT_LE(u->price, last * 1.4f);
    }
    last = u->price;
  }
  for (auto& entry : gm.videoAdUnlockOrder) EXPECT_TRUE(PadOf(entry.get())->unlockByRewardAd) << entry->name;
  // What the goods and shop sections built sits inside its entry's content.
  auto inside = [&](const char* name, size_t index) {
    hb::SceneObject* content = gm.unlockOrder[index]->child(0);
    hb::SceneObject* found = nullptr;
    e.ForEachObject([&](hb::SceneObject* o) {
      if (!found && o->name == name) found = o;
    });
    for (hb::SceneObject* p = found; p; p = p->parent())
      if (p == content) return true;
    return false;
  };
  EXPECT_TRUE(inside("CornPile", 0));
  EXPECT_TRUE(inside("CornShelf", 1));
  EXPECT_TRUE(inside("Checkout1", 1));
  EXPECT_TRUE(inside("MoneyPile", 1));
  EXPECT_TRUE(inside("TomatoShelf", 2));
  EXPECT_TRUE(inside("TomatoPile", 3));
  // Every entry opens what its row names: nothing is missing from the scene.
  const auto& order = world::MoneyUnlockOrder();
  for (size_t i = 0; i < order.size(); ++i)
    for (const std::string& name : order[i].content) EXPECT_TRUE(inside(name.c_str(), i)) << name << " in entry " << i;
  // Once the shop is open, nothing makes goods that nothing takes: the shelf
  // or the place that eats a good opens before or with the place that makes
  // it. The player's stack fills at a touch of a pile, and goods with no
  // shelf and no taker would stay on it for good.
  std::set<int32_t> taken, made;
  for (size_t i = 0; i < gm.unlockOrder.size(); ++i) {
    hb::SceneObject* content = gm.unlockOrder[i]->child(0);
    for (Shelf* s : content->GetComponentsInChildren<Shelf>(true)) taken.insert(s->productNeeded);
    for (FarmSlot* f : content->GetComponentsInChildren<FarmSlot>(true)) {
      ASSERT_TRUE(f->stack && f->stack->productToShow) << f->object()->name;  // what it makes goes on its pile
      made.insert(f->stack->productToShow->id);
      taken.insert(f->materialsNeeded.begin(), f->materialsNeeded.end());
    }
    if (i == 0) continue;  // the first field comes before the shop: corn is all there is
    for (int32_t id : made) EXPECT_TRUE(taken.count(id)) << "goods " << id << " have no taker at entry " << i;
  }

  // A new game: entry 0 on offer at 50, its area and every later entry hidden.
  e.RunFor(0.5, kStep);
  EXPECT_EQ(gm.currentUnlocked, 0);
  EXPECT_FALSE(gm.unlockOrder[0]->child(0)->activeSelf());
  EXPECT_TRUE(gm.unlockOrder[0]->child(1)->activeSelf());
  EXPECT_FLOAT_EQ(PadOf(gm.unlockOrder[0].get())->remain, 50);
  for (size_t i = 1; i < gm.unlockOrder.size(); ++i) EXPECT_FALSE(gm.unlockOrder[i]->activeSelf()) << i;
}

// Each hired hand's hut wears the colour of its place in the order however
// often the scene has been built in the process (tests and benchmarks build
// it many times).
TEST(UnlockRunTest, EveryBuildPaintsEachHutAlike) {
  auto roofs = [] {
    hb::SettingsStore::Get().OpenInMemory();
    hb::Engine e;
    OpenHaybrook(e, 1);
    std::map<std::string, std::vector<uint32_t>> colours;
    e.ForEachObject([&](hb::SceneObject* o) {
      if (o->name.size() < 5 || o->name.compare(o->name.size() - 5, 5, "Place") != 0) return;
      const auto* mr = o->GetComponent<hb::MeshRenderer>();
      if (!mr || !mr->mesh) return;
      for (const hb::MeshVertex& v : mr->mesh->vertices)
        colours[o->name].push_back(uint32_t(v.color.r * 255) << 16 | uint32_t(v.color.g * 255) << 8 |
                                   uint32_t(v.color.b * 255));
    });
    return colours;
  };
  const auto first = roofs();
  ASSERT_TRUE(first.count("FieldWorkerPlace"));
  ASSERT_TRUE(first.count("Shipper2Place"));
  EXPECT_EQ(roofs(), first);
}

TEST(UnlockRunTest, ANewGameOpensItsPadsInOrderAndTheNextRunContinues) {
  const auto dir = std::filesystem::temp_directory_path() / ("hb-unlock-run-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  auto& store = hb::SettingsStore::Get();
  ASSERT_TRUE(store.Open(dir.string()));
  std::vector<int32_t> opened;
  float owed = 0;
  {
    hb::Engine e;
    OpenHaybrook(e, 5);
    StartAutoplay(e);
    GameManager& gm = *GameManager::instance;
    bool focused = false;
    double firstOpen = -1;
    for (int s = 0; s < 90 * 4; ++s) {
      e.RunFor(0.25, kStep);
      if (firstOpen < 0 && !gm.shopUnlocked.empty()) firstOpen = e.time().time;
      // The view turns once no level-up waits for its reward; until then the
      // focus is held, still requested.
      focused |= FocusCamera::instance && (FocusCamera::instance->focusing() || FocusCamera::instance->focusRoutine);
      if (gm.shopUnlocked.size() >= 2) break;
    }
    ASSERT_GE(gm.shopUnlocked.size(), 2u) << "the bot did not open the first two pads";
    EXPECT_EQ(gm.shopUnlocked[0], 0);
    EXPECT_EQ(gm.shopUnlocked[1], 1);
    EXPECT_EQ(gm.currentUnlocked, 2);
    // Entry 1 (the shop) is no plain area: the camera turned to its pad.
    e.RunFor(1.5, kStep);
    focused |= FocusCamera::instance->focusing() || FocusCamera::instance->focusRoutine;
    EXPECT_TRUE(focused);
    EXPECT_TRUE(gm.unlockOrder[1]->child(0)->activeSelf());
    // The record already holds both areas.
    nlohmann::json saved = nlohmann::json::parse(store.GetString("GameData"));
    EXPECT_EQ(saved["currentUnlocked"], 2);
    // Pay a part of the next pad by hand, then quit.
    Unlock* next = PadOf(gm.unlockOrder[2].get());
    next->remain = next->price - 30;
    nlohmann::json state = BuildStateSummary(e, true);
    bool sawOffered = false;
    for (auto& p : state["pads"])
      if (p["order"] == "money" && p["index"] == 2) {
        sawOffered = p["offered"];
        EXPECT_EQ(p["remain"], next->price - 30);
      }
    EXPECT_TRUE(sawOffered);
    opened = gm.shopUnlocked;
    owed = next->remain;
    e.SendAppQuit();
  }
  {
    hb::Engine e;
    OpenHaybrook(e, 6);
    e.RunFor(1.0, kStep);
    GameManager& gm = *GameManager::instance;
    EXPECT_EQ(gm.shopUnlocked, opened);
    EXPECT_EQ(gm.currentUnlocked, 2);
    EXPECT_TRUE(gm.unlockOrder[0]->child(0)->activeSelf());
    EXPECT_TRUE(gm.unlockOrder[1]->child(0)->activeSelf());
    EXPECT_FALSE(gm.unlockOrder[1]->child(1)->activeSelf());
    EXPECT_FLOAT_EQ(PadOf(gm.unlockOrder[2].get())->remain, owed);
    EXPECT_FALSE(gm.unlockOrder[3]->activeSelf());
  }
  store.OpenInMemory();
  std::filesystem::remove_all(dir);
}

// Reloading the game in the same run (the pause menu's reload, a reset) builds
// the scene again while the old one is still alive: the new scene must take
// its own objects, so the returning player sees the world as saved rather
// than every area and pad of the order at once.
TEST(UnlockRunTest, TheSceneLoadedAgainInTheSameRunShowsTheSavedWorld) {
  hb::SettingsStore::Get().OpenInMemory();
  world_test::StoreOpenedWorld(2, 40, {}, {});
  hb::Engine e;
  OpenHaybrook(e, 3);
  struct Look {
    size_t entries = 0;
    std::vector<bool> shown, open;
    size_t shelves = 0, players = 0;
    bool operator==(const Look&) const = default;
  };
  auto look = [&] {
    Look l;
    const GameManager& gm = *GameManager::instance;
    l.entries = gm.unlockOrder.size();
    for (auto& entry : gm.unlockOrder) {
      l.shown.push_back(entry->activeInHierarchy());
      l.open.push_back(entry->child(0)->activeInHierarchy());
    }
    l.shelves = hb::FindAll<Shelf>().size();
    l.players = hb::FindAllWithTag("Player").size();
    return l;
  };
  e.RunFor(1.0, kStep);
  const Look first = look();
  ASSERT_EQ(first.entries, world::MoneyUnlockOrder().size());
  ASSERT_TRUE(first.open[1]);
  ASSERT_FALSE(first.shown[3]);
  DataManager::SaveNow();
  e.LoadScene("Haybrook");
  e.Frame(kStep);
  e.RunFor(1.0, kStep);
  const Look again = look();
  EXPECT_EQ(again.entries, first.entries);
  EXPECT_EQ(again.shown, first.shown);
  EXPECT_EQ(again.open, first.open);
  EXPECT_EQ(again.shelves, first.shelves);
  EXPECT_EQ(again.players, 1u);
}

}  // namespace
