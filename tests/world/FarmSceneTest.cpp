// The farm of the gameplay scene as the table lays it out: every place under
// its root with its kind, times and inputs, one pile per product beside the
// place that makes it, and the animals' voices.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "OpenedWorld.h"
#include "game/farm/CattleAI.h"
#include "game/farm/FarmSlot.h"
#include "game/goods/Goods.h"
#include "game/goods/Stack.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/store/SettingsStore.h"
#include "world/FarmLayout.h"
#include "world/FarmSounds.h"
#include "world/Sections.h"

namespace {

TEST(FarmScene, EveryPlaceOfTheTableStandsUnderItsRootWithItsPile) {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "haybrook-farm-scene";
  std::filesystem::remove_all(dir);
  hb::SettingsStore::Get().Open(dir.string());
  {
    hb::Engine engine;
    engine.System<hb::AudioSystem>();
    engine.System<hb::Input>();
    // Every farm place stands behind a pad: start from a game with all of them open.
    world_test::StoreOpenedWorld(int(world::MoneyUnlockOrder().size()) - 1, 0, {}, {});
    world::RegisterScenes(engine);
    engine.LoadScene("Haybrook");
    for (int i = 0; i < 3; ++i) engine.Frame(1.0 / 60);
    for (const world::FarmPlace& plan : world::kFarmPlaces) {
      SCOPED_TRACE(plan.root);
      hb::SceneObject* root = engine.FindByName(plan.root);
      ASSERT_NE(root, nullptr);
      std::vector<FarmSlot*> slots = root->GetComponentsInChildren<FarmSlot>();
      ASSERT_EQ(int32_t(slots.size()), plan.units);
      for (FarmSlot* f : slots) {
        EXPECT_EQ(f->isFarm, plan.kind == world::FarmKind::Field);
        EXPECT_EQ(f->isCattle, plan.kind == world::FarmKind::Pen);
        EXPECT_EQ(f->isFactory, plan.kind == world::FarmKind::Factory);
        EXPECT_EQ(f->productID, plan.product);
        EXPECT_EQ(f->growTime, plan.growTime);
        EXPECT_EQ(f->plantTime, plan.plantTime);
        EXPECT_EQ(f->feedMax, plan.feedMax);
        EXPECT_EQ(f->materialsNeeded.empty(), plan.material == 0);
        EXPECT_EQ(int32_t(f->products.size()), plan.modelsPerUnit);
        EXPECT_TRUE(f->timeImage) << "the ring was set up";
        ASSERT_TRUE(f->stack);
        EXPECT_EQ(f->stack->productToShow->id, plan.product);
        EXPECT_EQ(plan.kind == world::FarmKind::Pen, f->object()->GetComponent<CattleAI>() != nullptr);
        if (plan.material) {
          EXPECT_TRUE(f->matPlace);
        }
      }
    }
    // One pile per product, on the lot of the place that first makes it.
    for (int32_t id = 1; id <= world::kGoodsCount; ++id) {
      SCOPED_TRACE(id);
      int piles = 0;
      for (Stack* s : engine.FindAll<Stack>())
        if (s->productToShow && s->productToShow->id == id) {
          ++piles;
          const world::FarmPlace* owner = world::PileOwner(id);
          ASSERT_NE(owner, nullptr);
          EXPECT_LT(hb::Distance(s->transform().position(), owner->lot), world::kLotWidth * 0.5f);
          EXPECT_EQ(s->object()->parent(), engine.FindByName(owner->root)) << "the pile opens with its place";
          EXPECT_EQ(s->currentQuantity, 0) << "the farm fills the piles";
        }
      EXPECT_EQ(piles, 1);
    }
  }
  std::filesystem::remove_all(dir);
}

// An animal restarts its voice on every physics step while the player stands
// at it: both voices open quietly, so that is no buzz, and then speak up.
TEST(FarmScene, AnimalVoicesOpenQuietly) {
  for (const hb::ClipPtr& clip : {world::MooClip(), world::CluckClip()}) {
    SCOPED_TRACE(clip->name);
    const size_t lead = size_t(0.04f * float(clip->sampleRate));
    const std::vector<float>& samples = clip->Samples();  // made when first asked
    ASSERT_GT(samples.size(), lead * 4);
    float early = 0, later = 0;
    for (size_t i = 0; i < samples.size(); ++i)
      (i < lead ? early : later) = std::max(i < lead ? early : later, std::fabs(samples[i]));
    EXPECT_LT(early, 0.02f);
    EXPECT_GT(later, 0.3f);
  }
}

}  // namespace
