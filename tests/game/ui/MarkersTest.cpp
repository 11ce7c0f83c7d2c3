// The small presentation components: turning markers, loops, the self-timed
// destroyer, the popup flag and button press feedback.
#include <gtest/gtest.h>

#include <cmath>

#include "game/core/GameManager.h"
#include "game/shell/SoundManager.h"
#include "game/ui/ButtonAnimation.h"
#include "game/ui/Indicator.h"
#include "game/ui/OffscreenMarker.h"
#include "game/ui/ScaleLoop.h"
#include "game/ui/SelfDestroy.h"
#include "game/ui/UIOpen.h"
#include "game/ui/UpDown.h"
#include "game/ui/arrow_waypoints.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Time.h"
#include "platform/render/MeshRenderer.h"
#include "platform/store/SettingsStore.h"
#include "platform/tween/Tween.h"
#include "platform/ui/RectTransform.h"

namespace {

constexpr double kDt = 1.0 / 60;

class MarkersTest : public ::testing::Test {
 protected:
  hb::Engine e;
  void SetUp() override { hb::SettingsStore::Get().OpenInMemory(); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) e.Frame(kDt);
  }
  // Heading on the ground plane, degrees.
  static float Yaw(const hb::Transform& t) {
    hb::Vec3 f = t.forward();
    return std::atan2(f.x, f.z) * 57.29578f;
  }
};

TEST_F(MarkersTest, IndicatorKeepsItsRotationForATargetStraightAbove) {
  auto* marker = e.CreateObject("Marker");
  marker->transform.SetRotation(hb::Quat::Euler(0, 30, 0));
  auto* target = e.CreateObject("Target");
  target->transform.SetPosition({0, 5, 0});
  marker->AddComponent<Indicator>()->target = target;
  Frames(10);
  EXPECT_NEAR(Yaw(marker->transform), 30, 1e-3);
  target->transform.SetPosition({10, 0, 0});  // now east of it: it turns toward +x
  Frames(120);
  EXPECT_NEAR(Yaw(marker->transform), 90, 0.5);
}

// At 60 frames a second the default speed closes about 5/60 ≈ 0.083 of the
// remaining angle each frame: fast at first, slower as it closes in.
TEST_F(MarkersTest, GuideArrowTurnsAFractionOfTheRemainingAngleEachFrame) {
  auto* gm = e.CreateObject("GameManager")->AddComponent<GameManager>();
  Frames(1);
  auto* arrow = e.CreateObject("Arrow");
  arrow->AddComponent<arrow_waypoints>();
  gm->focusPosition = {10, 0, 0};  // a quarter turn from facing +z
  Frames(1);                       // Start
  float before = 90 - Yaw(arrow->transform);
  Frames(1);
  float after = 90 - Yaw(arrow->transform);
  EXPECT_NEAR(1 - after / before, 5.0 / 60, 0.004);
  Frames(30);
  float late = 90 - Yaw(arrow->transform);
  Frames(1);
  // Later steps are smaller: it slows as it closes in.
  EXPECT_LT(late - (90 - Yaw(arrow->transform)), 0.5f * (before - after));
  Frames(120);
  EXPECT_NEAR(Yaw(arrow->transform), 90, 0.5);
}

TEST_F(MarkersTest, UpDownRisesAndFallsOverATwoSecondCycle) {
  auto* o = e.CreateObject("Bob");
  auto* rt = o->AddComponent<hb::RectTransform>();
  rt->anchoredPosition = {5, 40};
  o->AddComponent<UpDown>();
  Frames(1);  // Start builds the sequence
  Frames(59);
  EXPECT_NEAR(rt->anchoredPosition.y, 140, 0.5);  // up in 1 s
  EXPECT_NEAR(rt->anchoredPosition.x, 5, 1e-4);
  Frames(30);
  const float falling = rt->anchoredPosition.y;
  EXPECT_NEAR(falling, 65,
              2);  // out-quad: three quarters of the way down at half time
  Frames(29);
  EXPECT_NEAR(rt->anchoredPosition.y, 40,
              4);                                     // back by 2 s (the steep start of the next rise allows a frame)
  Frames(91);                                         // 2 s after the half-way reading
  EXPECT_NEAR(rt->anchoredPosition.y, falling, 0.5);  // and the same cycle again
}

// A tap on the pulsing button ends its own pulse and nothing else: a reward
// flying to the HUD still lands.
TEST_F(MarkersTest, ScaleLoopPulsesAndATapStopsOnlyItsOwnPulse) {
  auto* button = e.CreateObject("Button");
  auto* loop = button->AddComponent<ScaleLoop>();
  loop->target = button;
  auto* flight = e.CreateObject("Flight");
  bool landed = false;
  hb::Tweens::Move(flight, {0, 10, 0}, 3.0f)->OnComplete([&] { landed = true; });
  Frames(1);
  Frames(60);
  EXPECT_NEAR(button->transform.localScale.x, 2, 0.02);
  Frames(60);
  EXPECT_NEAR(button->transform.localScale.x, 1, 0.02);
  Frames(30);
  const float held = button->transform.localScale.x;
  ASSERT_FALSE(landed);
  loop->OnClick();
  Frames(60);
  EXPECT_FLOAT_EQ(button->transform.localScale.x, held);
  EXPECT_TRUE(landed);
  EXPECT_NEAR(flight->transform.position().y, 10, 1e-4);
}

TEST_F(MarkersTest, SelfDestroyWithZeroRemovesItsObjectInTheFrameItStarts) {
  auto* o = e.CreateObject("Puff");
  o->AddComponent<SelfDestroy>();
  hb::Ref<hb::SceneObject> ref = o;
  Frames(1);
  EXPECT_EQ(ref.get(), nullptr);
}

TEST_F(MarkersTest, ClosingOneOfTwoBlockingPopupsGivesTheDragBack) {
  auto* gm = e.CreateObject("GameManager")->AddComponent<GameManager>();
  Frames(1);
  auto* a = e.CreateObject("PopupA");
  a->AddComponent<UIOpen>();
  auto* b = e.CreateObject("PopupB");
  b->AddComponent<UIOpen>();
  Frames(1);
  EXPECT_FALSE(gm->draggable);
  a->SetActive(false);
  EXPECT_TRUE(gm->draggable);  // a flag, not a count
  b->SetActive(true);
  EXPECT_TRUE(gm->draggable);
}

TEST_F(MarkersTest, ButtonPressSquashesAndRestoresWhilePaused) {
  auto* root = e.CreateObject("SoundManager");
  auto* sm = root->AddComponent<SoundManager>();
  sm->sound = e.CreateObject("fx", root)->AddComponent<hb::AudioSource>();
  for (int i = 0; i < 13; ++i) {
    auto c = std::make_shared<hb::AudioClip>();
    c->name = "slot" + std::to_string(i);
    c->sampleRate = 1000;
    c->samples.assign(100, 0.1f);
    sm->sounds.push_back(c);
  }
  auto* button = e.CreateObject("Buy");
  auto* anim = button->AddComponent<ButtonAnimation>();
  Frames(1);
  hb::Time::SetTimeScale(0);
  auto& played = e.System<hb::AudioSystem>().silent()->played;
  const size_t before = played.size();
  anim->OnButtonClick(button);
  Frames(6);  // 0.1 s of real time
  EXPECT_NEAR(button->transform.localScale.x, 0.8f, 0.01);
  Frames(7);
  EXPECT_NEAR(button->transform.localScale.x, 1.0f, 0.01);
  ASSERT_GT(played.size(), before);
  EXPECT_EQ(played[before].clip, "slot4");
  anim->upgrade = true;
  anim->OnButtonClick(button);
  EXPECT_EQ(played.back().clip, "slot0");
  hb::Time::SetTimeScale(1);
}

TEST_F(MarkersTest, OffscreenMarkerRegistersWithTheOverlayWhileEnabled) {
  auto* pad = e.CreateObject("Pad");
  auto* m = pad->AddComponent<OffscreenMarker>();
  m->Icon = "coin";
  m->Color = hb::Color{1, 0.8f, 0.2f, 1};
  Frames(1);
  auto* reg = pad->GetComponent<hb::OffscreenMarker>();
  ASSERT_NE(reg, nullptr);
  EXPECT_EQ(reg->sprite, "coin");
  EXPECT_TRUE(reg->enabled());
  m->SetEnabled(false);
  EXPECT_FALSE(reg->enabled());
}

}  // namespace
