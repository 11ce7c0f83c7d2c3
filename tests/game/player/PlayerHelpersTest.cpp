// The player's helpers: the camera's follow target, the pulsing zone border,
// the one-off placement of a drifting model, and the stack turning with its
// carrier.
#include <gtest/gtest.h>

#include "game/core/GameManager.h"
#include "game/goods/CartGroup.h"
#include "game/player/CamFollow.h"
#include "game/player/Interact.h"
#include "game/player/KeepInplace.h"
#include "platform/core/Engine.h"
#include "platform/physics/TriggerVolume.h"
#include "platform/tween/Tween.h"

namespace {

class PlayerHelpersTest : public ::testing::Test {
 protected:
  hb::Engine e;
  void Frames(int n) {
    for (int i = 0; i < n; ++i) e.Frame(1.0 / 60.0);
  }
  void Seconds(double s) { e.RunFor(s); }
};

TEST_F(PlayerHelpersTest, CamFollowLooksThePlayerUpEverySecond) {
  hb::SceneObject* walker = e.CreateObject("Walker");
  walker->SetTag("Player");
  walker->transform.SetPosition({3, 0, 4});
  auto* cf = e.CreateObject("CameraTarget")->AddComponent<CamFollow>();
  EXPECT_EQ(CamFollow::instance.get(), cf);
  Frames(1);
  EXPECT_EQ(cf->player.get(), walker);  // at once on its first frame
  EXPECT_EQ(cf->transform().position(), (hb::Vec3{3, 0, 4}));

  // The player boards the car: the walker goes inactive, the car takes the tag.
  hb::SceneObject* car = e.CreateObject("PlayerWithCar");
  car->transform.SetPosition({-5, 0, 1});
  walker->SetActive(false);
  car->SetTag("Player");
  Seconds(0.5);
  EXPECT_EQ(cf->player.get(), walker);  // not looked up again yet
  EXPECT_EQ(cf->transform().position(), (hb::Vec3{3, 0, 4}));  // an inactive player is not followed
  Seconds(0.6);
  EXPECT_EQ(cf->player.get(), car);
  EXPECT_EQ(cf->transform().position(), (hb::Vec3{-5, 0, 1}));
}

TEST_F(PlayerHelpersTest, KeepInplacePlacesTheFirstChildOnceInsideItsWindow) {
  struct Case {
    float startAt;  // seconds already counted when the test begins
    bool placed;
  };
  // From 0 the first frame past 1 s places it; a count already past 6 s never does.
  for (Case c : {Case{0, true}, Case{6, false}}) {
    hb::SceneObject* o = e.CreateObject("Farmer");
    hb::SceneObject* model = e.CreateObject("Model", o);
    auto* k = o->AddComponent<KeepInplace>();
    k->pos = {0, 0.5f, 0};
    k->delayTime = c.startAt;
    hb::Ref<KeepInplace> ref(k);
    Seconds(0.95);
    EXPECT_EQ(model->transform.localPosition, hb::Vec3{}) << c.startAt;
    model->transform.localPosition = {1, 1, 1};
    Seconds(0.1);
    if (c.placed) {
      EXPECT_EQ(model->transform.localPosition, (hb::Vec3{0, 0.5f, 0}));
      EXPECT_FALSE(ref);  // removed itself
      model->transform.localPosition = {2, 2, 2};
      Frames(1);
      EXPECT_EQ(model->transform.localPosition, (hb::Vec3{2, 2, 2}));
    } else {
      EXPECT_EQ(model->transform.localPosition, (hb::Vec3{1, 1, 1}));
      EXPECT_TRUE(ref);
    }
    e.DestroyImmediate(o);
  }
}

class InteractTest : public PlayerHelpersTest {
 protected:
  GameManager* gm = nullptr;
  Interact* zone = nullptr;
  hb::SceneObject* border = nullptr;
  hb::SceneObject* player = nullptr;
  void SetUp() override {
    gm = e.CreateObject("GameManager")->AddComponent<GameManager>();
    hb::SceneObject* z = e.CreateObject("Pad");
    z->AddComponent<hb::BoxVolume>(hb::Vec3{2, 2, 2});
    border = e.CreateObject("Border", z);
    zone = z->AddComponent<Interact>();
    zone->border = border;
    player = e.CreateObject("Player");
    player->SetTag("Player");
    player->AddComponent<hb::CapsuleVolume>(0.5f, 2.0f, hb::Vec3{0, 1, 0});
    player->markedAsBody = true;
    player->transform.SetPosition({10, 0, 0});
  }
  void Enter() { player->transform.SetPosition({0, 0, 0}); }
  void Leave() { player->transform.SetPosition({10, 0, 0}); }
};

TEST_F(InteractTest, WithMoneyTheBorderPulsesUntilThePlayerLeaves) {
  gm->money = 50;
  Frames(1);
  Enter();
  Seconds(1);  // many 0.15 s pulses
  EXPECT_TRUE(hb::Tweens::IsTweening(border));
  EXPECT_GT(border->transform.localScale.x, 1.0f);
  Leave();
  Seconds(0.3);
  EXPECT_FALSE(hb::Tweens::IsTweening(border));
  EXPECT_NEAR(border->transform.localScale.x, 1.0f, 1e-4f);
  EXPECT_NEAR(border->transform.localScale.z, 0.0f, 1e-4f);
}

TEST_F(InteractTest, AnEmptyPurseFlattensTheBorderOnceAndEntersWithOnePulse) {
  gm->money = 0;
  Frames(1);
  EXPECT_TRUE(zone->imPoor);
  EXPECT_TRUE(hb::Tweens::IsTweening(border));  // the 0.1 s reset
  Seconds(0.2);
  EXPECT_NEAR(border->transform.localScale.x, 1.0f, 1e-4f);
  Enter();
  Seconds(0.5);
  EXPECT_FALSE(hb::Tweens::IsTweening(border));  // ran once, no loop
  EXPECT_NEAR(border->transform.localScale.x, 1.2f, 1e-4f);
  gm->money = 5;
  Frames(1);
  EXPECT_FALSE(zone->imPoor);
}

TEST_F(InteractTest, AZoneThatNeedsNoMoneyPulsesWhileThePlayerStays) {
  zone->noMoney = true;
  gm->money = 0;
  Frames(2);
  EXPECT_FALSE(zone->imPoor);  // such a zone ignores the purse
  Enter();
  Seconds(0.1);
  EXPECT_TRUE(hb::Tweens::IsTweening(border));
  Seconds(0.5);
  EXPECT_NEAR(border->transform.localScale.x, 1.2f, 1e-4f);
}

TEST_F(PlayerHelpersTest, TheStackTurnsWithItsCarrierExactlyOnce) {
  struct Case {
    bool underCarrier;  // the holder hangs from the carrier (or from an unturned object)
  };
  for (Case c : {Case{true}, Case{false}}) {
    hb::SceneObject* carrier = e.CreateObject("Carrier");
    hb::SceneObject* holder = e.CreateObject("Holder", c.underCarrier ? carrier : e.CreateObject("Rig"));
    auto* group = holder->AddComponent<CartGroup>();
    group->parent = carrier;
    for (float yaw : {90.0f, 180.0f, -45.0f}) {
      carrier->transform.SetRotation(hb::Quat::Euler(0, yaw, 0));
      Frames(1);
      EXPECT_GT(std::abs(hb::Dot(holder->transform.rotation(), carrier->transform.rotation())), 0.9999f)
          << c.underCarrier << " " << yaw;
    }
    e.DestroyImmediate(carrier);
  }
}

}  // namespace
