// Reward flights: one icon per call, credited only when it lands on the HUD,
// silent while a popup blocks the game, and never left behind.
#include <gtest/gtest.h>

#include "../ui/HudFixture.h"
#include "game/rewards/EffectCleanup.h"
#include "game/rewards/EffectManager.h"
#include "game/rewards/FlightIcon.h"
#include "platform/anim/ParticleEffect.h"
#include "platform/tween/Tween.h"

namespace {

using hud_test::kStep;

class EffectManagerTest : public hud_test::HudFixture {
 protected:
  void SetUp() override {
    HudFixture::SetUp();
    MakeHud();
    Frames(2);
    gm->money = 0;
    gm->currentExp = 0;
    baseline = e.objectCount();
  }
  size_t baseline = 0;
};

// 30 arrives whole, 1 to 1.5 s after the call, with one landing sound when
// no popup is up and none while one is; the icon is gone after its landing.
TEST_F(EffectManagerTest, MoneyFlightCreditsOnLandingOnly) {
  for (bool draggable : {true, false}) {
    SCOPED_TRACE(draggable ? "game running" : "popup open");
    gm->draggable = draggable;
    gm->money = 0;
    const int sounds = Played("slot5");
    const double start = e.time().time;
    em->GetMoneyEffect(30, nullptr);
    EXPECT_EQ(EffectManager::FlightsInAir(), 1);
    double landed = -1;
    for (int i = 0; i < 120 && landed < 0; ++i) {
      Frames(1);
      if (gm->money != 0) landed = e.time().time - start;
    }
    ASSERT_GT(landed, 0) << "the icon never landed";
    EXPECT_GE(landed, 1.0 - 1e-6);
    EXPECT_LE(landed, 1.5 + 2 * kStep);
    EXPECT_EQ(gm->money, 30.0f);
    EXPECT_EQ(Played("slot5"), sounds + (draggable ? 1 : 0));
    EXPECT_EQ(EffectManager::FlightsInAir(), 0);
    Frames(1);
    EXPECT_EQ(Count("Glow"), 0) << "the icon is removed once it landed";
    EXPECT_EQ(gm->money, 30.0f) << "credited once";
  }
}

// 20 experience climbs 1 a frame for 20 frames, from the frame after the
// star lands; the HUD star pulses and ends at its rest scale.
TEST_F(EffectManagerTest, ExperienceFlightClimbsOverTwentyFrames) {
  em->GetExpEffect(20, nullptr);
  std::vector<float> seen;
  bool pulsed = false;
  for (int i = 0; i < 140; ++i) {
    Frames(1);
    seen.push_back(gm->currentExp);
    pulsed |= em->starEXPBar->transform.localScale.x > 1.05f;
  }
  size_t first = 0;
  while (first < seen.size() && seen[first] == 0) ++first;
  ASSERT_LT(first + 20, seen.size());
  EXPECT_GE(first, size_t(1.0 / kStep) - 1) << "nothing before the star lands";
  for (int k = 0; k < 20; ++k) EXPECT_FLOAT_EQ(seen[first + k], float(k + 1)) << "frame " << k;
  EXPECT_EQ(seen.back(), 20.0f);
  EXPECT_EQ(Played("slot9"), 1);
  EXPECT_TRUE(pulsed);
  EXPECT_EQ(em->starEXPBar->transform.localScale, hb::Vec3::One());
  Frames(120);  // the landing sound's emitter goes 2 s after it started
  EXPECT_EQ(e.objectCount(), baseline);
}

// A flight whose tween is stopped before it lands credits nothing and leaves
// no icon behind (stopping every tween is what a tapped pulsing button did).
TEST_F(EffectManagerTest, AStoppedFlightCreditsNothingAndIsRemoved) {
  em->GetMoneyEffect(30, nullptr);
  em->GetExpEffect(10, nullptr);
  Frames(30);
  EXPECT_EQ(EffectManager::FlightsInAir(), 2);
  hb::Tweens::KillAll();
  Frames(120);
  EXPECT_EQ(gm->money, 0.0f);
  EXPECT_EQ(gm->currentExp, 0.0f);
  EXPECT_EQ(EffectManager::FlightsInAir(), 0);
  EXPECT_EQ(e.objectCount(), baseline);
}

// The level-up reward reaches the flights through the game manager's links.
TEST_F(EffectManagerTest, TheGameManagersRewardLinksFlyIcons) {
  ASSERT_TRUE(GameManager::moneyEffect && GameManager::expEffect);
  GameManager::moneyEffect(6, nullptr);
  GameManager::expEffect(2.6f, nullptr);
  EXPECT_EQ(EffectManager::FlightsInAir(), 2);
  Frames(120);
  EXPECT_EQ(gm->money, 6.0f);
  EXPECT_NEAR(gm->currentExp, 2.6f, 1e-5f);
}

// Ten minutes with a flight every second and an effect copy spawned with it:
// at the end nothing is left over, neither icons nor effect copies.
TEST_F(EffectManagerTest, ALongRunLeavesNoIconOrEffectBehind) {
  em->rainbowUnlock = hb::Template("Rainbow", [](hb::SceneObject& root) {
    for (int i = 0; i < 3; ++i) {
      auto* p = hb::Engine::Get().CreateObject("Burst", &root)->AddComponent<hb::ParticleEffect>();
      p->burst = 8;
      p->rate = 0;
      p->loop = false;
      p->duration = 0.05f;
      p->lifetime = 0.8f + 0.2f * float(i);
      p->playOnEnable = true;
    }
    root.AddComponent<EffectCleanup>();
  });
  // Coarser frames keep ten minutes quick; flights and particles run on any step.
  constexpr double kLongStep = 1.0 / 20.0;
  auto seconds = [&](int n) {
    for (int i = 0; i < n * 20; ++i) e.Frame(kLongStep);
  };
  float sent = 0;
  size_t most = 0;
  for (int s = 0; s < 600; ++s) {
    em->GetMoneyEffect(1, nullptr);
    sent += 1;
    hb::Instantiate(em->rainbowUnlock, {0, 0, 0}, hb::Quat::Identity());
    seconds(1);
    most = std::max(most, e.objectCount());
  }
  seconds(4);
  EXPECT_EQ(gm->money, sent);
  EXPECT_EQ(EffectManager::FlightsInAir(), 0);
  EXPECT_EQ(e.objectCount(), baseline);
  // At most two icons (3 objects each), two effect copies (4 each) and the
  // landing sounds of the last 2 s (one a second) alive at a time.
  EXPECT_LE(most, baseline + 2 * 3 + 2 * 4 + 3);
}

}  // namespace
