// The zombie drains one unit of money every 2 s until the button puts it to
// sleep for 60 s; the coin of each drain hops along its fixed path.
#include <gtest/gtest.h>

#include "game/core/GameManager.h"
#include "game/events/Slap.h"
#include "game/events/ZombieManager.h"
#include "platform/anim/Animator.h"
#include "platform/anim/ParticleEffect.h"
#include "platform/core/Engine.h"

namespace {

class ZombieTest : public ::testing::Test {
 protected:
  hb::Engine e;
  GameManager* gm = nullptr;
  ZombieManager* zombie = nullptr;
  Slap* slap = nullptr;
  hb::ParticleEffect* zzz = nullptr;
  int coinsMade = 0;

  void SetUp() override {
    hb::Random::Seed(3);
    gm = e.CreateObject("GameManager")->AddComponent<GameManager>();
    gm->load = true;  // no save record to apply
    hb::SceneObject* z = e.CreateObject("Zombie");
    hb::ConstructionScope scope(e);
    z->AddComponent<hb::Animator>();
    zombie = z->AddComponent<ZombieManager>();
    zzz = e.CreateObject("zzz", z)->AddComponent<hb::ParticleEffect>();
    zombie->zzz = zzz;
    zombie->moneyTemplate = hb::Template("Coin", [this](hb::SceneObject&) { ++coinsMade; });
    slap = e.CreateObject("Slap")->AddComponent<Slap>();
  }
  void Seconds(double s) { e.RunFor(s, 1.0 / 60); }
  hb::SceneObject* Coin() { return e.FindByName("Coin"); }
};

TEST_F(ZombieTest, DrainsOneUnitAtOnceAndThenEveryTwoSecondsUntilTheMoneyIsGone) {
  gm->money = 5;
  Seconds(1.0 / 60);
  EXPECT_FLOAT_EQ(gm->money, 4);
  Seconds(1.9);
  EXPECT_FLOAT_EQ(gm->money, 4);
  Seconds(0.2);
  EXPECT_FLOAT_EQ(gm->money, 3);
  Seconds(6.0);
  EXPECT_FLOAT_EQ(gm->money, 0);
  Seconds(10);
  EXPECT_FLOAT_EQ(gm->money, 0);
  EXPECT_FLOAT_EQ(zombie->drained, 5);
  EXPECT_EQ(coinsMade, 5);
}

TEST_F(ZombieTest, HalfAUnitLeftEndsAtMinusAHalf) {
  gm->money = 0.5f;
  Seconds(5);
  EXPECT_FLOAT_EQ(gm->money, -0.5f);
  EXPECT_EQ(coinsMade, 1);
}

TEST_F(ZombieTest, TheCoinHopsAlongItsCurveAndIsRemovedAtTheEnd) {
  gm->money = 3;
  Seconds(1.0 / 60);
  hb::SceneObject* coin = Coin();
  ASSERT_TRUE(coin);
  hb::Ref<hb::SceneObject> ref(coin);
  Seconds(0.25 - 1.0 / 60);  // half of the 0.5-s flight
  const hb::Vec3 s = ZombieManager::kCoinStart, end = ZombieManager::kCoinEnd;
  const hb::Vec3 top = (s + end) * 0.5f + hb::Vec3{0, 0.47f * 0.5f, 0};  // the curve at t = 0.5
  EXPECT_NEAR(ref->transform.position().x, top.x, 0.05f);
  EXPECT_NEAR(ref->transform.position().y, top.y, 0.02f);
  EXPECT_FLOAT_EQ(ref->transform.position().z, -29.85f);
  Seconds(0.3);
  EXPECT_FALSE(ref);
}

TEST_F(ZombieTest, WithoutACoinTemplateTheMoneyIsStillTaken) {
  zombie->moneyTemplate = hb::Template();
  gm->money = 3;
  Seconds(2.1);
  EXPECT_FLOAT_EQ(gm->money, 1);
  EXPECT_FALSE(Coin());
}

TEST_F(ZombieTest, TheButtonStopsTheDrainForSixtySecondsAndThePauseThenRunsOn) {
  gm->money = 100;
  Seconds(3);  // drains at 0 and 2: the next one would come at 4
  ASSERT_FLOAT_EQ(gm->money, 98);
  slap->OnZombieButtonPressed();
  EXPECT_TRUE(zombie->isPaused);
  EXPECT_TRUE(zombie->GetComponent<hb::Animator>()->GetBool("Sleep"));
  EXPECT_TRUE(zzz->isPlaying());
  EXPECT_EQ(zombie->sleeps, 1);
  Seconds(59.9);
  EXPECT_FLOAT_EQ(gm->money, 98);
  EXPECT_TRUE(zombie->isPaused);
  Seconds(0.2);  // 60 s after the press it wakes, with 1 s of its pause left
  EXPECT_FALSE(zombie->isPaused);
  EXPECT_FALSE(zombie->GetComponent<hb::Animator>()->GetBool("Sleep"));
  EXPECT_FALSE(zzz->isEmitting());
  EXPECT_FLOAT_EQ(gm->money, 98);
  Seconds(0.75);
  EXPECT_FLOAT_EQ(gm->money, 98);
  Seconds(0.2);
  EXPECT_FLOAT_EQ(gm->money, 97);
}

TEST_F(ZombieTest, PauseAndResumeBeforeTheSequenceExistDoNothing) {
  hb::SceneObject* z = e.CreateObject("Late");
  auto* late = z->AddComponent<ZombieManager>();  // Start has not run yet
  late->PauseDeduction();
  EXPECT_FALSE(late->isPaused);
  late->ResumeDeduction();
  EXPECT_FALSE(late->isPaused);
}

}  // namespace
