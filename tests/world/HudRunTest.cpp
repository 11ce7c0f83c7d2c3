// The HUD on the real gameplay scene, headless: the read-out, flights from the
// player to the counters, the effect templates that clear themselves, the
// pause panel, and a layout that fits a desktop window and a phone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "app/StateSummary.h"
#include "game/core/GameManager.h"
#include "game/core/Unlock.h"
#include "game/goods/shelfNumbers.h"
#include "game/rewards/EffectManager.h"
#include "game/ui/UIManager.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/render/MeshRenderer.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "world/Sections.h"

namespace {

constexpr double kStep = 1.0 / 60.0;

class HudRunTest : public ::testing::Test {
 protected:
  hb::Engine e;

  void SetUp() override {
    hb::SettingsStore::Get().OpenInMemory();
    hb::Random::Seed(9);
    e.System<hb::AudioSystem>();
    e.System<hb::Input>().SetScreenSize({1280, 720});
    world::RegisterScenes(e);
    e.LoadScene("Haybrook");
    e.Frame(kStep);
    e.RunFor(2.0, kStep);  // past the HUD's entrance
  }

  // By name, active or not; the earliest made wins.
  hb::SceneObject* Named(const std::string& name) {
    hb::SceneObject* found = nullptr;
    e.ForEachObject([&](hb::SceneObject* o) {
      if (!found && o->alive() && o->name == name) found = o;
    });
    return found;
  }
};

TEST_F(HudRunTest, ReadOutFlightsAndEffects) {
  ASSERT_TRUE(GameManager::instance && UIManager::instance && EffectManager::instance);
  GameManager& gm = *GameManager::instance;
  UIManager& ui = *UIManager::instance;
  EffectManager& em = *EffectManager::instance;
  ASSERT_TRUE(hb::FindWithTag("MainUI") && hb::FindWithTag("MainUI2"));

  gm.money = 1234.5f;
  e.Frame(kStep);
  EXPECT_EQ(ui.moneyText->text, UIManager::FormatNumber(std::ceil(gm.money)));
  EXPECT_EQ(ui.levelText->text, "1");
  EXPECT_EQ(ui.expText->text, "0/100");

  // A flight from the player starts at the player's screen point and lands
  // on the bill of the money counter.
  hb::SceneObject* player = hb::FindWithTag("Player");
  ASSERT_TRUE(player);
  const hb::Vec3 onScreen = hb::UiSystem::Get().WorldToScreenPoint(player->transform.position());
  const float before = gm.money;
  em.GetMoneyEffect(40, &player->transform);
  hb::SceneObject* icon = hb::FindWithTag("MainUI2")->children().back();
  EXPECT_NEAR(icon->transform.position().x, onScreen.x, 0.5f);
  EXPECT_NEAR(icon->transform.position().y, onScreen.y, 0.5f);
  hb::Ref<hb::SceneObject> iconRef(icon);
  hb::Vec3 last;
  for (int i = 0; i < 100 && iconRef && gm.money == before; ++i) {
    last = icon->transform.position();
    e.Frame(kStep);
  }
  const hb::Vec3 bill = em.MoneyBar->transform.position();
  EXPECT_LT(hb::Distance(last, bill), 60) << "it arrives at the bill";
  EXPECT_EQ(gm.money, before + 40);
  nlohmann::json state = BuildStateSummary(e, true);
  EXPECT_EQ(state["flights"], 0);
  e.Frame(kStep);
  EXPECT_EQ(ui.moneyText->text, UIManager::FormatNumber(std::ceil(gm.money)));

  // The effect copies other features spawn, and the offline notice, clear
  // themselves once played.
  hb::Ref<hb::SceneObject> rainbow(hb::Instantiate(em.rainbowUnlock, {0, 0, 6}, hb::Quat::Identity()));
  hb::Ref<hb::SceneObject> dust(hb::Instantiate(em.dustTrail, {1, 0, 6}, hb::Quat::Identity()));
  em.NoInternet();
  ASSERT_EQ(em.effectUI->childCount(), 1);
  hb::Ref<hb::SceneObject> notice(em.effectUI->child(0));
  e.RunFor(0.3, kStep);
  EXPECT_TRUE(rainbow && dust && notice) << "they play for a moment";
  e.RunFor(3.0, kStep);
  EXPECT_FALSE(rainbow);
  EXPECT_FALSE(dust);
  EXPECT_FALSE(notice);
}

// Pause shows the panel and holds the game; Resume hides it and lets it run.
TEST_F(HudRunTest, PauseButtonAndResumePanel) {
  hb::SceneObject* button = Named("PauseButton");
  hb::Button* pause = button ? button->GetComponent<hb::Button>() : nullptr;
  ASSERT_TRUE(pause);
  hb::SceneObject* panel = Named("PausePanel");
  ASSERT_TRUE(panel);
  EXPECT_FALSE(panel->activeSelf());
  pause->Click();
  EXPECT_EQ(hb::Time::timeScale(), 0.0f);
  EXPECT_TRUE(panel->activeSelf());
  e.RunFor(0.2, kStep);
  hb::Button* resume = nullptr;
  for (hb::Button* b : panel->GetComponentsInChildren<hb::Button>())
    if (b->object()->name == "Resume") resume = b;
  ASSERT_TRUE(resume);
  resume->Click();
  EXPECT_EQ(hb::Time::timeScale(), 1.0f);
  EXPECT_FALSE(panel->activeSelf());
}

// The HUD's own buttons answer a press as the popups' do: a quick squash,
// then back to the size they were laid out at, also while the game is paused.
TEST_F(HudRunTest, EveryHudButtonSquashesWhenPressed) {
  for (const char* name : {"PauseButton", "SoundButton", "MusicButton", "LanguageButton", "IncomeBoost", "SpeedBoost",
                           "WheelButton", "Resume"}) {
    SCOPED_TRACE(name);
    hb::SceneObject* o = Named(name);
    ASSERT_TRUE(o);
    // The bottom bar waits behind the first-run wheel; show it as the wheel's
    // closing does.
    for (hb::SceneObject* up = o->parent(); up; up = up->parent()) up->SetActive(true);
    hb::Button* b = o->GetComponent<hb::Button>();
    ASSERT_TRUE(b);
    const float start = o->transform.localScale.x;
    b->Click();
    e.RunFor(0.06, kStep);
    EXPECT_LT(o->transform.localScale.x, start * 0.95f);
    e.RunFor(0.4, kStep);
    EXPECT_NEAR(o->transform.localScale.x, start, 1e-3f);
  }
}

// In a desktop window, a phone held upright and a full-HD screen, the HUD's
// pieces (the car's fuel gauge too) stay on screen, do not overlap one
// another or the world's labels (the shelf counts), and every button is at
// least 48 px each way.
TEST_F(HudRunTest, LayoutFitsDesktopAndPhone) {
  const char* pieces[] = {"LevelBadge",  "EXPBar",         "MoneyCounter",   "PauseButton", "SoundButton",
                          "MusicButton", "LanguageButton", "UpgradesButton", "FuelGauge"};
  // Below the top band in a wide window, and only while it is needed.
  auto banded = [](const std::string& name) { return name != "UpgradesButton"; };
  // A new game shows no shelf yet: open the corn and tomato corners through
  // their pads, so their counts are on screen.
  for (int i = 0; i < 4; ++i) {
    e.RunFor(0.5, kStep);
    GameManager::instance->unlockOrder[size_t(i)]->child(1)->GetComponent<Unlock>()->remain = 0;
  }
  e.RunFor(0.6, kStep);
  // The bottom bar, hidden under the first-run wheel of this new game, as it
  // shows once the wheel has turned.
  hb::SceneObject* bottomBar = Named("BottomUI");
  ASSERT_TRUE(bottomBar);
  bottomBar->SetActive(true);
  // The car's fuel gauge, as it shows while the car has fuel.
  GameManager::instance->truckTime = 100;
  for (hb::Vec2 size : {hb::Vec2{1280, 720}, hb::Vec2{720, 1280}, hb::Vec2{1920, 1080}, hb::Vec2{1280, 800}}) {
    SCOPED_TRACE(testing::Message() << size.x << "x" << size.y);
    e.System<hb::Input>().SetScreenSize(size);
    e.Frame(kStep);
    e.Frame(kStep);
    std::vector<std::pair<std::string, hb::UiRect>> rects;
    for (const char* name : pieces) {
      hb::SceneObject* o = Named(name);
      ASSERT_TRUE(o) << name;
      const hb::UiRect r = o->GetComponent<hb::RectTransform>()->screenRect;
      EXPECT_GE(r.min.x, 0) << name;
      EXPECT_GE(r.min.y, 0) << name;
      EXPECT_LE(r.max.x, size.x) << name;
      EXPECT_LE(r.max.y, size.y) << name;
      if (o->GetComponent<hb::Button>()) {
        EXPECT_GE(r.size().x, 48) << name;
        EXPECT_GE(r.size().y, 48) << name;
      }
      // A wide window has little height: the HUD keeps to the top band
      // (the camera frames the world below it). The fuel gauge keeps to it
      // upright too, in the badge's row, over no world a player needs.
      if ((size.x > size.y && banded(name)) || std::string(name) == "FuelGauge") {
        EXPECT_GE(r.min.y, size.y * (1 - 0.12f)) << name << " reaches below the top band";
      }
      rects.emplace_back(name, r);
      // The edge markers slide off every piece (window pixels, y down).
      const std::vector<hb::ScreenBox>& keepOut = hb::RenderSettings::Get().markerKeepOut;
      EXPECT_TRUE(std::any_of(keepOut.begin(), keepOut.end(),
                              [&](const hb::ScreenBox& b) {
                                return std::fabs(b.min.x - r.min.x) < 0.5f && std::fabs(b.max.x - r.max.x) < 0.5f &&
                                       std::fabs(b.min.y - (size.y - r.max.y)) < 0.5f &&
                                       std::fabs(b.max.y - (size.y - r.min.y)) < 0.5f;
                              }))
          << name << " is not kept clear of the edge markers";
    }
    // The bottom bar's buttons never cover the ad banner: in a wide window
    // they stand beside it, on its line (so they take no height above it
    // from the world), in an upright one above it.
    hb::SceneObject* banner = Named("HouseAdBanner");
    ASSERT_TRUE(banner);
    hb::UiRect strip{{1e9f, 1e9f}, {-1e9f, -1e9f}};
    for (hb::SceneObject* c : banner->children()) {
      if (auto* rt = c->GetComponent<hb::RectTransform>(); rt && rt->laidOut) {
        strip.min = {std::min(strip.min.x, rt->screenRect.min.x), std::min(strip.min.y, rt->screenRect.min.y)};
        strip.max = {std::max(strip.max.x, rt->screenRect.max.x), std::max(strip.max.y, rt->screenRect.max.y)};
      }
    }
    ASSERT_GT(strip.max.y, 0);
    int barButtons = 0;
    for (hb::SceneObject* c : bottomBar->children()) {
      auto* rt = c->GetComponent<hb::RectTransform>();
      if (!rt || !c->GetComponent<hb::Button>()) continue;
      ++barButtons;
      const hb::UiRect& r = rt->screenRect;
      EXPECT_GE(r.min.x, 0) << c->name;
      EXPECT_LE(r.max.x, size.x) << c->name;
      EXPECT_GE(r.min.y, 0) << c->name;
      if (size.x > size.y) {
        EXPECT_TRUE(r.max.x <= strip.min.x || r.min.x >= strip.max.x) << c->name << " over the ad banner";
        EXPECT_LE(r.max.y, strip.max.y) << c->name << " rises above the banner's line";
      } else {
        EXPECT_GE(r.min.y, strip.max.y) << c->name << " under the ad banner";
      }
      rects.emplace_back(c->name, r);
    }
    EXPECT_EQ(barButtons, 3) << "the two boosts and the wheel";
    int labels = 0;
    // The labels that tell the game's state (the shop's sign is scenery that
    // scrolls by with the camera).
    for (shelfNumbers* count : e.FindAll<shelfNumbers>()) {
      hb::WorldText* label = count->text.get();
      if (!label || label->text.empty()) continue;
      const hb::Vec3 p = hb::UiSystem::Get().WorldToScreenPoint(label->object()->transform.position());
      if (p.z <= 0 || p.x < 0 || p.y < 0 || p.x > size.x || p.y > size.y) continue;
      ++labels;
      for (const auto& [name, r] : rects) {
        const float pad = 24;  // about half a label's height
        const bool under = p.x > r.min.x - pad && p.x < r.max.x + pad && p.y > r.min.y - pad && p.y < r.max.y + pad;
        EXPECT_FALSE(under) << name << " covers the label \"" << label->text << "\"";
      }
    }
    EXPECT_GT(labels, 0) << "the shelf counts are on screen";
    for (size_t i = 0; i < rects.size(); ++i)
      for (size_t j = i + 1; j < rects.size(); ++j) {
        const hb::UiRect &a = rects[i].second, &b = rects[j].second;
        const bool overlap = a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
        EXPECT_FALSE(overlap) << rects[i].first << " and " << rects[j].first;
      }
  }
}

}  // namespace
