#pragma once
// A fortune wheel popup on the headless engine: a game manager whose offered
// pad has a price, the text table, a popup object under a canvas object with
// the wheel, its prize table, eight labels and eight sectors bound to their
// prize numbers, and two HUD targets for the icons.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/core/DataManager.h"
#include "game/core/GameManager.h"
#include "game/core/Unlock.h"
#include "game/rewards/FortuneWheelManager.h"
#include "game/rewards/SpinRewardControler.h"
#include "game/shell/LanguageManager.h"
#include "game/ui/UIManager.h"
#include "platform/core/Engine.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "world/Texts.h"

namespace wheel_test {

class WheelFixture : public ::testing::Test {
 protected:
  hb::Engine e;
  GameManager* gm = nullptr;
  hb::SceneObject* canvas = nullptr;
  hb::SceneObject* popup = nullptr;
  FortuneWheelManager* wheel = nullptr;
  SpinRewardControler* spin = nullptr;
  std::vector<hb::Text*> labels;
  hb::SceneObject* moneyTarget = nullptr;
  hb::SceneObject* expTarget = nullptr;
  std::vector<std::string> logLines;
  int logHook = 0;
  static constexpr double kDt = 1.0 / 60.0;

  void SetUp() override {
    hb::SettingsStore::Get().OpenInMemory();
    hb::Random::Seed(7);
    logHook = hb::Log::AddHook([this](hb::LogLevel, std::string_view t) { logLines.emplace_back(t); });
    auto* lm = e.CreateObject("LanguageManager")->AddComponent<LanguageManager>();
    lm->file = world::TextTable();
    lm->language = 1;
    e.CreateObject("DataManager")->AddComponent<DataManager>();
  }

  void TearDown() override { hb::Log::RemoveHook(logHook); }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) e.Frame(kDt);
  }
  void Seconds(double s) { Frames(int(s / kDt + 0.5)); }

  // The game manager with `padPrices.size()` entries whose pads cost these prices.
  void MakeGame(std::vector<float> padPrices) {
    gm = e.CreateObject("GameManager")->AddComponent<GameManager>();
    for (size_t i = 0; i < padPrices.size(); ++i) {
      hb::SceneObject* entry = e.CreateObject("Entry" + std::to_string(i));
      hb::SceneObject* content = e.CreateObject("Content", entry);
      content->SetTag("Area");
      hb::SceneObject* pad = e.CreateObject("Pad", entry);
      pad->SetTag("Unlock");
      // As the scene does: the price is set before the pad's creation applies the multiplier.
      hb::ConstructionScope scope(e);
      pad->AddComponent<Unlock>()->price = padPrices[i];
      gm->unlockOrder.emplace_back(entry);
    }
  }

  static hb::Template Icon(const std::string& name) {
    return hb::Template(name, [](hb::SceneObject& root) { root.AddComponent<hb::RectTransform>(); });
  }

  // The popup, built switched off (as the scene builds it) unless `open`.
  void MakeWheel(bool first, int sectors = 8, bool open = true) {
    moneyTarget = e.CreateObject("MoneyTarget");
    moneyTarget->transform.localPosition = {900, 1800, 0};
    expTarget = e.CreateObject("ExpTarget");
    expTarget->transform.localPosition = {200, 1800, 0};
    canvas = e.CreateObject("WheelCanvas");
    popup = e.CreateObject("Wheel", canvas);
    popup->transform.localPosition = {540, 960, 0};
    popup->SetActive(open);
    hb::ConstructionScope scope(e);
    wheel = popup->AddComponent<FortuneWheelManager>();
    spin = popup->AddComponent<SpinRewardControler>();
    spin->first = first;
    spin->money = Icon("MoneyIcon");
    spin->exp = Icon("ExpIcon");
    spin->moneyPos = moneyTarget;
    spin->expPos = expTarget;
    wheel->spinReward = spin;
    wheel->Circle = e.CreateObject("Circle", popup);
    auto button = [&](const std::string& name) {
      hb::SceneObject* o = e.CreateObject(name, popup);
      e.CreateObject("Label", o)->AddComponent<hb::Text>();
      return o->AddComponent<hb::Button>();
    };
    wheel->FreeTurnButton = button("Free");
    wheel->PaidTurnButton = button("Paid");
    wheel->btnClose = button("Close");
    labels.clear();
    for (int k = 1; k <= 8; ++k)
      labels.push_back(e.CreateObject("Label" + std::to_string(k), popup)->AddComponent<hb::Text>());
    hb::Ref<hb::Text>* fields[] = {&spin->prizeText1, &spin->prizeText2, &spin->prizeText3, &spin->prizeText4,
                                   &spin->prizeText5, &spin->prizeText6, &spin->prizeText7, &spin->prizeText8};
    for (int k = 0; k < 8; ++k) *fields[k] = labels[size_t(k)];
    for (int i = 0; i < sectors; ++i) {
      FortuneWheelSector s;
      const float prize = float(i % 8 + 1);
      hb::Ref<FortuneWheelManager> w(wheel);
      s.RewardCallback = [w, prize] {
        if (w) w->RewardCoins(prize);
      };
      wheel->Sectors.push_back(s);
    }
  }

  // Only sector `i` can be drawn.
  void OnlySector(int i) {
    for (size_t k = 0; k < wheel->Sectors.size(); ++k) wheel->Sectors[k].Probability = int(k) == i ? 100.0f : 0.0f;
  }

  int CountLines(const std::string& prefix) const {
    int n = 0;
    for (const auto& l : logLines)
      if (l.rfind(prefix, 0) == 0) ++n;
    return n;
  }

  std::string FreeText() const { return wheel->FreeTurnButton->object()->child(0)->GetComponent<hb::Text>()->text; }
};

}  // namespace wheel_test
