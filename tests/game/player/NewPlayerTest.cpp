// The hired cashier: her work and nap cycle, what it does to her checkout,
// the slap, the alert banner and collecting from the money pile.
#include "../npc/ShopFixture.h"
#include "game/player/NewPlayer.h"
#include "game/shell/SoundManager.h"
#include "platform/audio/AudioSource.h"

namespace shoptest {
namespace {

class NewPlayerTest : public ShopFixture {
 protected:
  SoundManager* sounds = nullptr;
  void SetUp() override {
    ShopFixture::SetUp();
    hb::SceneObject* o = e.CreateObject("Sound");
    sounds = o->AddComponent<SoundManager>();
    sounds->sound = o->AddComponent<hb::AudioSource>();
    for (int i = 0; i < 13; ++i) {
      auto clip = std::make_shared<hb::AudioClip>();
      clip->name = "slot" + std::to_string(i);
      clip->samples.assign(441, 0.0f);
      sounds->sounds.push_back(clip);
    }
  }

  // The cashier, standing in `at`'s volume; her own volume reaches the pile.
  NewPlayer* Hire(hb::Vec3 at, hb::SceneObject* banner = nullptr) {
    hb::SceneObject* o = e.CreateObject("HiredCashier");
    o->transform.SetPosition(at);
    o->markedAsBody = true;
    o->AddComponent<hb::BoxVolume>(hb::Vec3{1, 2, 1});
    auto* np = o->AddComponent<NewPlayer>();
    np->stealingUI = banner;
    return np;
  }

  // Long waits step 1/20 s frames: the nap times are checked to that.
  double UntilAsleep(NewPlayer* np, double limit) {
    const double t0 = hb::Time::time();
    for (double t = 0; t < limit && np->kaam1; t += 0.05) e.Frame(0.05);
    return np->kaam1 ? -1 : hb::Time::time() - t0;
  }
};

// Hired at 0: asleep between 300 and 400 s, the checkout unstaffed; slapped
// at 500 s she works again, the slap sounds, and she naps 300 to 400 s later.
TEST_F(NewPlayerTest, WorksFiveToSixMinutesNapsAndWakesOnASlap) {
  Checkout c = MakeCheckout(4);
  NewPlayer* np = Hire(c.work->transform().position());
  np->cashier = c.cashier;
  Frames(2);
  EXPECT_TRUE(np->initialized);
  EXPECT_EQ(np->object()->tag(), "MoneyReciver");
  EXPECT_TRUE(c.cashier->cashierIsHere);

  const double first = UntilAsleep(np, 410);
  EXPECT_GE(first, 300 - 0.06);
  EXPECT_LE(first, 400 + 0.06);
  EXPECT_EQ(np->object()->tag(), "NO");
  Frames(3);
  EXPECT_FALSE(c.cashier->cashierIsHere) << "asleep she does not staff the checkout";

  e.RunFor(500 - hb::Time::time(), 0.05);
  EXPECT_FALSE(np->kaam1);
  np->doit();
  EXPECT_TRUE(np->kaam1);
  EXPECT_EQ(np->object()->tag(), "MoneyReciver");
  EXPECT_EQ(sounds->sound->clip, sounds->sounds[12]);
  EXPECT_TRUE(sounds->sound->isPlaying());
  EXPECT_EQ(np->slapped, 1);
  Frames(3);
  EXPECT_TRUE(c.cashier->cashierIsHere);
  const double again = UntilAsleep(np, 410);
  EXPECT_GE(again, 300 - 0.06);
  EXPECT_LE(again, 400 + 0.06);
}

// Falling asleep slides the banner down over 1 s; it stays 3 s and slides
// back over 1 s, then hides.
TEST_F(NewPlayerTest, FallingAsleepSlidesTheBannerInAndOut) {
  hb::SceneObject* banner = e.CreateObject("Banner");
  NewPlayer* np = Hire({-30, 0, 0}, banner);
  Frames(2);
  EXPECT_FALSE(banner->activeSelf());
  np->StopCashierWork();
  EXPECT_TRUE(banner->activeSelf());
  Seconds(1.05);
  EXPECT_NEAR(banner->transform.localPosition.y, -1020, 1);
  Seconds(3.0);
  EXPECT_TRUE(banner->activeSelf());
  EXPECT_NEAR(banner->transform.localPosition.y, -1020, 1);
  Seconds(1.1);
  EXPECT_FALSE(banner->activeSelf());
  EXPECT_NEAR(banner->transform.localPosition.y, 0, 1);
}

// Touching a money pile of 25 with packs of 10 she collects 10, 10 and 5, a
// frame apart; every flying bill is gone once it lands.
TEST_F(NewPlayerTest, CollectsFromTheMoneyPilePackByPack) {
  MoneyPiile* pile = MakePile(10);
  pile->object()->SetTag("MoneyPile");
  pile->object()->AddComponent<hb::BoxVolume>(hb::Vec3{2, 2, 2});
  pile->object()->transform.SetPosition({-20, 0, 0});
  Frames(2);
  pile->currentQuantity = 25;
  const float before = gm->money;
  Hire({-20, 0, 0});
  std::vector<float> taken;
  for (int i = 0; i < 30 && pile->currentQuantity > 0; ++i) {
    const float q = pile->currentQuantity;
    Frames(1);
    if (pile->currentQuantity < q) taken.push_back(q - pile->currentQuantity);
  }
  EXPECT_EQ(taken, (std::vector<float>{10, 10, 5}));
  EXPECT_FLOAT_EQ(gm->money, before + 25);
  Seconds(0.5);
  int bills = 0;
  e.ForEachObject([&](hb::SceneObject* o) { bills += o->name == "bill" && o->alive() && !o->parent(); });
  EXPECT_EQ(bills, 0) << "no flying bill is left (the pile's own stay in its slots)";
}

}  // namespace
}  // namespace shoptest
