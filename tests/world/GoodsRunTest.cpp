// The goods loop on the gameplay scene, played by the bot through the
// joystick: whatever is picked up from the piles ends up on the shelves.
// Customers are kept away so that nothing else takes from the shelves, and the
// pens and factories are closed so that nothing is carried off to be fed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "OpenedWorld.h"
#include "app/Autoplay.h"
#include "game/goods/Cart.h"
#include "game/goods/Goods.h"
#include "game/goods/Shelf.h"
#include "game/goods/Stack.h"
#include "game/npc/CustomerSpawner.h"
#include "game/player/CamFollow.h"
#include "game/player/PlayerControl.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/render/CameraRig.h"
#include "platform/store/SettingsStore.h"
#include "world/Sections.h"

namespace {

int32_t Total(const std::map<int32_t, int32_t>& m) {
  int32_t n = 0;
  for (auto& [id, count] : m) n += count;
  return n;
}

TEST(GoodsRunTest, TheBotMovesWhatThePilesLoseOntoTheShelves) {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("haybrook-goods-run-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  hb::SettingsStore::Get().Open(dir.string());
  // Corn and tomato, field and shelf, are open; the shelves and piles hold
  // what they held before.
  world_test::StoreOpenedWorld(4, 0, {6, 3}, {16, 16});
  {
    hb::Engine engine;
    hb::Random::Seed(3);
    engine.System<hb::AudioSystem>();
    engine.System<hb::Input>();
    world::RegisterScenes(engine);
    engine.LoadScene("Haybrook");
    engine.Frame(1.0 / 60);
    engine.Frame(1.0 / 60);  // the record is applied
    for (CustomerSpawner* s : engine.FindAll<CustomerSpawner>(true)) s->object()->SetActive(false);
    // The pens and factories that would take goods away stay closed behind
    // their pads.
    for (const char* place : {"ChickenPen", "CowPen", "Bakery", "Dairy", "JamKitchen"})
      EXPECT_EQ(engine.FindByName(place), nullptr) << place;
    std::map<int32_t, int32_t> shelves0;
    for (Shelf* s : engine.FindAll<Shelf>()) shelves0[s->productNeeded] += s->currentQuantity;
    ASSERT_GT(Total(shelves0), 0);
    StartAutoplay(engine);

    // The player view's follow target keeps up with the walking player.
    ASSERT_TRUE(CamFollow::instance);
    hb::SceneObject* rigObj = engine.FindByName("PlayerRig");
    ASSERT_NE(rigObj, nullptr);
    hb::SceneObject* target = rigObj->GetComponent<hb::CameraRig>()->follow.get();
    ASSERT_NE(target, nullptr);
    float drift = 0;
    for (int s = 0; s < 120; ++s) {
      engine.RunFor(1.0, 1.0 / 60);
      hb::SceneObject* p = engine.FindWithTag("Player");
      ASSERT_NE(p, nullptr);
      drift = std::max(drift, hb::Distance(p->transform.position(), target->transform.position()));
    }
    EXPECT_LT(drift, 0.01f);
    // The bot stops; the goods still in the air land.
    ASSERT_TRUE(AutoplayBot::instance);
    hb::Destroy(AutoplayBot::instance->object());
    engine.RunFor(2.0, 1.0 / 60);

    std::map<int32_t, int32_t> picked, shelves1;
    for (Stack* s : engine.FindAll<Stack>()) picked[s->productToShow->id] += s->pickedUp;
    for (Shelf* s : engine.FindAll<Shelf>()) shelves1[s->productNeeded] += s->currentQuantity;
    Cart* cart = engine.FindWithTag("Player")->GetComponent<PlayerControl>()->cart.get();
    for (auto& [id, before] : shelves0) {
      EXPECT_GT(picked[id], 0) << "product " << id << " was never picked up";
      EXPECT_EQ(shelves1[id] - before + cart->CountOf(id), picked[id]) << "product " << id;
    }
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
