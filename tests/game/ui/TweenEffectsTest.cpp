// The small HUD motions: the pop-out entrance of buttons and panels, the
// pulse and the jump-and-swell, and the HUD's entrance in four waves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "game/ui/PopOut.h"
#include "game/ui/StartMainUI.h"
#include "game/ui/TweenEffects.h"
#include "game/ui/UIManager.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/tween/Tween.h"
#include "platform/ui/UiBuild.h"
#include "platform/ui/UiSystem.h"

namespace {

constexpr double kStep = 1.0 / 60.0;

class TweenEffectsTest : public ::testing::Test {
 protected:
  hb::Engine e;
  hb::Canvas* canvas = nullptr;

  void SetUp() override {
    hb::Random::Seed(5);
    e.System<hb::Input>().SetScreenSize({1080, 1920});
    canvas = hb::ui::MakeCanvas("Canvas", 10);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) e.Frame(kStep);
  }
  // Frames until `seconds` of game time have passed since `from`.
  void Until(double from, double seconds) {
    while (e.time().time - from < seconds - 1e-9) e.Frame(kStep);
  }
};

// On a 1920-px-high screen a sliding panel starts 2880 px down, rises to a
// fifth of the screen past its place and settles there, one second after its
// delay; it also finishes while the game is paused.
TEST_F(TweenEffectsTest, SlidingPopOutRisesPastItsPlaceAndSettles) {
  hb::RectTransform* rt = hb::ui::MakeRect(canvas->object(), "Panel", {0.5f, 0.5f}, {40, 100}, {400, 300});
  rt->object()->SetActive(false);
  auto* pop = rt->object()->AddComponent<PopOut>();
  pop->delay = 0.5f;
  Frames(1);
  const double t0 = e.time().time;
  rt->object()->SetActive(true);
  EXPECT_EQ(pop->oldPos, (hb::Vec2{40, 100}));
  EXPECT_EQ(rt->anchoredPosition, (hb::Vec2{40, -2880}));
  Until(t0, 0.45);
  EXPECT_EQ(rt->anchoredPosition.y, -2880) << "held for the delay";
  Until(t0, 0.52);
  hb::Time::SetTimeScale(0);  // paused: the slide runs on real time
  float highest = -1e9f;
  for (int i = 0; i < 70; ++i) {
    Frames(1);
    highest = std::max(highest, rt->anchoredPosition.y);
  }
  EXPECT_NEAR(highest, 100 + 384, 0.5f);
  EXPECT_EQ(rt->anchoredPosition, (hb::Vec2{40, 100}));
  hb::Time::SetTimeScale(1);
}

// Growing in place starts from nothing, swells to the threshold and ends at 1.
TEST_F(TweenEffectsTest, InPlacePopOutGrowsWithAnOvershoot) {
  hb::RectTransform* rt = hb::ui::MakeRect(canvas->object(), "Button", {0.5f, 0.5f}, {0, 0}, {200, 200});
  rt->object()->SetActive(false);
  auto* pop = rt->object()->AddComponent<PopOut>();
  pop->inplace = true;
  pop->delay = 0.2f;
  rt->object()->SetActive(true);
  EXPECT_EQ(rt->object()->transform.localScale, (hb::Vec3{0, 0, 0}));
  float biggest = 0;
  for (int i = 0; i < 90; ++i) {
    Frames(1);
    biggest = std::max(biggest, rt->object()->transform.localScale.x);
  }
  EXPECT_NEAR(biggest, 1.2f, 1e-3f);
  EXPECT_EQ(rt->object()->transform.localScale, hb::Vec3::One());
}

// Offered only with a rewarded ad ready: with no ad service it hides itself
// after its delay, stays hidden, and replays when enabled again.
TEST_F(TweenEffectsTest, PopOutForARewardedAdHidesWithoutOne) {
  hb::RectTransform* rt = hb::ui::MakeRect(canvas->object(), "AdButton", {0.5f, 0.5f}, {0, -300}, {200, 200});
  rt->object()->SetActive(false);
  auto* pop = rt->object()->AddComponent<PopOut>();
  pop->checkForRewardedAd = true;
  pop->delay = 0.3f;
  for (int round = 0; round < 2; ++round) {
    rt->object()->SetActive(true);
    Frames(15);
    EXPECT_TRUE(rt->object()->activeSelf());
    Frames(10);
    EXPECT_FALSE(rt->object()->activeSelf());
    Frames(60);
    EXPECT_FALSE(rt->object()->activeSelf());
    EXPECT_EQ(rt->anchoredPosition, (hb::Vec2{0, -300})) << "put back where it rests";
  }
}

// The pulse is absolute: an element already at 1.2 pulses to 1.2 and ends at 1.
TEST_F(TweenEffectsTest, ScaleBigEndsAtOneWhateverTheStart) {
  auto* te = e.CreateObject("TweenEffects")->AddComponent<TweenEffects>();
  hb::SceneObject* star = e.CreateObject("Star");
  star->transform.localScale = {1.2f, 1.2f, 1.2f};
  Frames(1);
  te->ScaleBig(star, 1.2f, 0.1f);
  float biggest = 0;
  for (int i = 0; i < 20; ++i) {
    Frames(1);
    biggest = std::max(biggest, star->transform.localScale.x);
  }
  EXPECT_NEAR(biggest, 1.2f, 1e-4f);
  EXPECT_EQ(star->transform.localScale, hb::Vec3::One());
}

// An opened pad swells to twice its height in 0.28 s, hops and settles back
// where it stood within 0.88 s.
TEST_F(TweenEffectsTest, PopOutSwellsHopsAndSettles) {
  auto* te = e.CreateObject("TweenEffects")->AddComponent<TweenEffects>();
  hb::SceneObject* pad = e.CreateObject("Pad");
  pad->transform.localPosition = {3, 0, -2};
  Frames(1);
  const double t0 = e.time().time;
  te->PopOut(&pad->transform, {1, 2, 1}, 0.4f);
  float tallest = 0, highest = 0;
  while (e.time().time - t0 < 0.9) {
    Frames(1);
    tallest = std::max(tallest, pad->transform.localScale.y);
    highest = std::max(highest, pad->transform.localPosition.y);
    if (std::abs(e.time().time - t0 - 0.28) < kStep / 2) {
      EXPECT_NEAR(pad->transform.localScale.y, 2.0f, 1e-3f);
    }
  }
  EXPECT_NEAR(tallest, 2.0f, 1e-3f);
  EXPECT_GT(highest, 0.5f);
  EXPECT_EQ(pad->transform.localScale, hb::Vec3::One());
  EXPECT_EQ(pad->transform.localPosition, (hb::Vec3{3, 0, -2}));
}

// With speed 0.5: element 0 leaves at 0.2 s, reaches its overshoot at 0.7 s
// and rests at 0.95 s; elements 4 to 8 rest at 1.55 s. An element whose
// anchor differs from its pivot ends exactly where it was recorded.
TEST_F(TweenEffectsTest, EntranceInFourWaves) {
  hb::SceneObject* c = canvas->object();
  auto* entrance = c->AddComponent<StartMainUI>();
  entrance->speed = 0.5f;
  std::vector<hb::RectTransform*> rects;
  for (int i = 0; i < 9; ++i) {
    hb::Vec2 anchor = i == 7 ? hb::Vec2{0.5f, 1} : i % 2 ? hb::Vec2{1, 0.5f} : hb::Vec2{0, 0.5f};
    hb::Vec2 pivot = i == 3 ? hb::Vec2{0, 1} : hb::Vec2{0.5f, 0.5f};
    rects.push_back(hb::ui::MakeRect(c, "E" + std::to_string(i), anchor, {float(i) * 10, -40}, {120, 80}, pivot));
    entrance->rects[size_t(i)] = rects.back();
  }
  const double t0 = e.time().time;
  Frames(1);  // Start records the rest positions and moves the elements away
  ASSERT_EQ(entrance->oldPos.size(), 9u);
  auto at = [&](int i) {
    hb::Vec3 p = rects[size_t(i)]->object()->transform.position();
    return hb::Vec2{p.x, p.y};
  };
  auto rest = [&](int i) { return entrance->oldPos[size_t(i)]; };
  const float scale = canvas->scaleFactor;
  const hb::Vec2 away0 = at(0);
  EXPECT_NEAR(away0.x, rest(0).x - 350 * scale, 0.01f) << "pushed 350 units to the left";
  EXPECT_NEAR(at(7).y, rest(7).y + 350 * scale, 0.01f) << "pushed up";

  Until(t0, 0.19);
  EXPECT_EQ(at(0), away0) << "still waiting";
  Until(t0, 0.7);
  EXPECT_NEAR(at(0).x, rest(0).x + 20, 1e-3f) << "overshot to the right";
  EXPECT_NEAR(at(1).x, rest(1).x - 20, 1e-3f) << "overshot to the left";
  Until(t0, 0.95);
  EXPECT_NEAR(at(0).x, rest(0).x, 1e-3f);
  EXPECT_NEAR(at(0).y, rest(0).y, 1e-3f);
  EXPECT_NE(at(4).x, rest(4).x) << "the last wave is still coming";
  Until(t0, 1.3);
  EXPECT_NEAR(at(4).x, rest(4).x + 20, 1e-3f) << "the flash ease ends on its peak";
  EXPECT_NEAR(at(7).y, rest(7).y - 20, 1e-3f) << "the one from above overshoots downwards";
  Until(t0, 1.55);
  for (int i = 0; i < 9; ++i) {
    EXPECT_NEAR(at(i).x, rest(i).x, 1e-3f) << i;
    EXPECT_NEAR(at(i).y, rest(i).y, 1e-3f) << i;
  }
  EXPECT_FALSE(hb::Tweens::IsTweening(rects[4]->object()));
}

}  // namespace
