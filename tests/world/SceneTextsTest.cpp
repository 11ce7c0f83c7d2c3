// Every text a player sees on the splash, the menu and the game comes from
// the text table in the chosen language, and the menu's switch changes them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <string>

#include "game/rewards/AdsManager.h"
#include "game/shell/LaguageSetter.h"
#include "game/shell/LanguageLabel.h"
#include "game/shell/LanguageManager.h"
#include "game/shell/LoadingScreen.h"
#include "platform/app/Application.h"
#include "platform/app/HouseAds.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "world/MenuScenes.h"
#include "world/Sections.h"
#include "world/Texts.h"

namespace {

// Numbers, counts and signs need no translation: "45%", "x6", "0.1.0", a
// version "V0.1.0", a close button's "X", and a number with its short unit
// ("3m", "1.5k").
bool Symbolic(const std::string& s) {
  if (s == "X") return true;
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned char c = s[i];
    if (c >= 0x80) return false;
    if (!std::isalpha(c)) continue;
    const bool beforeDigit = i + 1 < s.size() && std::isdigit((unsigned char)s[i + 1]);
    const bool count = c == 'x' && beforeDigit;
    const bool version = c == 'V' && i == 0 && beforeDigit;
    const bool unit = std::strchr("smkb", c) && i > 0 && std::isdigit((unsigned char)s[i - 1]) &&
                      (i + 1 == s.size() || !std::isalpha((unsigned char)s[i + 1]));
    if (!count && !version && !unit) return false;
  }
  return true;
}

// A text is explained by the table when it is a row in `language`, or such a
// row followed by a space and a symbolic part ("Lv 3", "Version 0.1.0").
bool FromTable(const std::string& text, bool vietnamese) {
  if (Symbolic(text) || text == hb::Application::productName()) return true;
  for (const TextLanguage& row : world::TextTable()->textLanguages) {
    const std::string& w = vietnamese ? row.vni : row.eng;
    if (text == w) return true;
    // A two-line row drawn as two texts, or on one line.
    if (w.find('\n') != std::string::npos) {
      std::string joined = w;
      std::replace(joined.begin(), joined.end(), '\n', ' ');
      const size_t nl = w.find('\n');
      if (text == joined || text == w.substr(0, nl) || text == w.substr(nl + 1)) return true;
    }
    if (text.size() > w.size() + 1 && text.compare(0, w.size(), w) == 0 && text[w.size()] == ' ' &&
        Symbolic(text.substr(w.size() + 1)))
      return true;
  }
  return false;
}

struct SceneTexts : ::testing::Test {
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("haybrook-scene-texts-" + std::to_string(::getpid()));
  std::unique_ptr<hb::Engine> engine;

  void SetUp() override { std::filesystem::remove_all(dir); }
  void TearDown() override {
    engine.reset();
    std::filesystem::remove_all(dir);
  }

  void Start(const std::string& scene, float language) {
    engine.reset();
    hb::SettingsStore::Get().Open(dir.string());
    hb::SettingsStore::Get().SetFloat("language", language);
    hb::SettingsStore::Get().Save();
    engine = std::make_unique<hb::Engine>();
    hb::Random::Seed(3);
    engine->System<hb::AudioSystem>();
    engine->System<hb::Input>();
    world::RegisterScenes(*engine);
    engine->LoadScene(scene);
    engine->RunFor(0.05, 1.0 / 60);
  }

  // The F1 panel is the developers' read-out (frame times, a font sample).
  static bool InDebugPanel(hb::SceneObject* o) {
    for (; o; o = o->parent())
      if (o->name == "DebugPanel") return true;
    return false;
  }

  // Checks every text on screen, and every hidden one that already holds a
  // text (a marker shown later); returns how many were on screen.
  int ExpectAllFromTable(bool vietnamese) {
    LanguageManager* lm = LanguageManager::instance.get();
    EXPECT_TRUE(lm) << "every scene has its language service";
    int seen = 0;
    for (hb::Text* t : engine->FindAll<hb::Text>(true)) {
      if (t->text.empty() || InDebugPanel(t->object())) continue;
      const bool shown = t->object()->activeInHierarchy();
      // A hidden text that is localised when it is shown is checked then.
      if (!shown && (t->object()->GetComponent<LaguageSetter>() || t->object()->GetComponent<LanguageLabel>()))
        continue;
      seen += shown;
      EXPECT_TRUE(FromTable(t->text, vietnamese)) << t->object()->name << ": \"" << t->text << "\"";
      if (shown && lm && !Symbolic(t->text) && t->text != hb::Application::productName()) {
        EXPECT_TRUE(t->font == lm->FontFor(false) || t->font == lm->FontFor(true))
            << t->object()->name << " is drawn in the language's font";
      }
    }
    for (hb::WorldText* t : engine->FindAll<hb::WorldText>(true)) {
      if (t->text.empty()) continue;
      if (!t->object()->activeInHierarchy() && t->object()->GetComponent<LaguageSetter>()) continue;
      seen += t->object()->activeInHierarchy();
      EXPECT_TRUE(FromTable(t->text, vietnamese)) << t->object()->name << ": \"" << t->text << "\"";
    }
    return seen;
  }
};

struct SceneTextsIn : SceneTexts, ::testing::WithParamInterface<float> {};

TEST_P(SceneTextsIn, EveryVisibleTextComesFromTheTable) {
  {
    const float language = GetParam();
    const bool vi = language == 0;
    for (const char* scene : {"splash", "MainMenu", "Haybrook"}) {
      SCOPED_TRACE(testing::Message() << scene << (vi ? " in Vietnamese" : " in English"));
      Start(scene, language);
      EXPECT_GT(ExpectAllFromTable(vi), 1);
      if (std::string(scene) == "Haybrook") {
        // The house ads' tips, shown later on cards and banners.
        for (const auto& c : hb::ads::HouseAds::Get().creatives) {
          EXPECT_TRUE(FromTable(c.title, vi)) << c.id << ": " << c.title;
          EXPECT_TRUE(FromTable(c.body, vi)) << c.id << ": " << c.body;
        }
      }
      if (std::string(scene) == "MainMenu") {
        // The loading line under the bar speaks the language too.
        auto* flow = engine->FindFirst<world::MenuFlow>();
        ASSERT_TRUE(flow);
        flow->Play();
        engine->RunFor(0.1, 1.0 / 60);
        auto* loader = engine->FindFirst<LoadingScreen>();
        ASSERT_TRUE(loader && loader->Loading && loader->Loading->activeSelf());
        hb::SceneObject* line = loader->Loading->FindChild("Percent");
        ASSERT_TRUE(line && line->GetComponent<hb::Text>());
        const std::string& said = line->GetComponent<hb::Text>()->text;
        EXPECT_EQ(said.rfind(vi ? "Đang tải..." : "Loading...", 0), 0u) << said;
        ExpectAllFromTable(vi);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, SceneTextsIn, ::testing::Values(1.0f, 0.0f),
                         [](const auto& info) { return info.param == 0 ? "Vietnamese" : "English"; });

// The menu's language button switches every text at once, keeps the choice,
// and the game scene opens in it.
TEST_F(SceneTexts, TheMenuSwitchChangesTheLanguageAndKeepsIt) {
  Start("MainMenu", 1);
  auto* flow = engine->FindFirst<world::MenuFlow>();
  ASSERT_TRUE(flow && flow->languageButton);
  hb::Text* tagline = nullptr;
  for (hb::Text* t : engine->FindAll<hb::Text>())
    if (t->object()->name == "Tagline") tagline = t;
  ASSERT_TRUE(tagline);
  EXPECT_EQ(tagline->text, "Grow it. Stock it. Sell it.");
  hb::Text* label = flow->languageButton->object()->GetComponentInChildren<hb::Text>();
  ASSERT_TRUE(label);
  EXPECT_EQ(label->text, "English");

  flow->languageButton->Click();
  EXPECT_EQ(tagline->text, "Trồng trọt. Bày hàng. Bán hàng.") << "at once, not on a later frame";
  EXPECT_EQ(label->text, "Tiếng Việt");
  engine->RunFor(0.1, 1.0 / 60);
  ExpectAllFromTable(true);
  EXPECT_EQ(hb::SettingsStore::Get().GetFloat("language", 1), 0.0f);

  engine->LoadScene("Haybrook");
  engine->RunFor(0.05, 1.0 / 60);
  ASSERT_TRUE(LanguageManager::instance);
  EXPECT_TRUE(LanguageManager::instance->vietnamese());
  ExpectAllFromTable(true);

  flow = nullptr;
  engine->LoadScene("MainMenu");
  engine->RunFor(0.1, 1.0 / 60);
  flow = engine->FindFirst<world::MenuFlow>();
  ASSERT_TRUE(flow && flow->languageButton);
  flow->languageButton->Click();
  engine->RunFor(0.1, 1.0 / 60);
  ExpectAllFromTable(false);
  EXPECT_EQ(hb::SettingsStore::Get().GetFloat("language", 0), 1.0f);
}

// The house ad card and banner speak the language in use when they are shown,
// a switch during play included, in the language's font.
TEST_F(SceneTexts, HouseAdCardsSpeakTheLanguageInUse) {
  Start("Haybrook", 0);
  auto& house = hb::ads::HouseAds::Get();
  house.presentCards = true;
  engine->RunFor(2.5, 1.0 / 60);  // the ads and the banner load
  AdsManager* ads = AdsManager::Instance.get();
  ASSERT_TRUE(ads && ads->IsRewardedAdReady() && ads->IsInterstitialAdReady() && house.bannerShown());
  ads->ShowRewardedAd(nullptr);
  engine->RunFor(0.1, 1.0 / 60);
  ASSERT_TRUE(house.cardShowing());
  EXPECT_GT(ExpectAllFromTable(true), 1);
  auto label = [&] {
    hb::Button* close = house.cardCloseButton();
    return close ? close->object()->GetComponentInChildren<hb::Text>()->text : std::string();
  };
  EXPECT_EQ(label(), "Đóng");
  engine->RunFor(5.5, 1.0 / 60);  // the countdown, on real time
  EXPECT_EQ(label(), "Nhận");
  ExpectAllFromTable(true);
  house.cardCloseButton()->Click();
  engine->RunFor(0.1, 1.0 / 60);

  // Switched during play: the banner follows, the next card speaks English.
  LanguageManager::instance->ChangeLanguage(1);
  engine->RunFor(0.1, 1.0 / 60);
  ads->ShowInterstitialAd();
  engine->RunFor(0.1, 1.0 / 60);
  ASSERT_TRUE(house.cardShowing());
  EXPECT_EQ(label(), "Close in 5");
  int checked = 0;
  for (hb::Text* t : engine->FindAll<hb::Text>()) {
    hb::SceneObject* o = t->object();
    while (o->parent()) o = o->parent();
    if (o->name != "HouseAdCard" && o->name != "HouseAdBanner") continue;
    // (The countdown's "Close in 5" is the row "Close in {0}" filled in.)
    if (t->text.empty() || t->text == label() || Symbolic(t->text)) continue;
    ++checked;
    EXPECT_TRUE(FromTable(t->text, false)) << o->name << "/" << t->object()->name << ": \"" << t->text << "\"";
    EXPECT_EQ(t->font, LanguageManager::instance->FontFor(false)) << t->object()->name;
  }
  EXPECT_GE(checked, 8) << "the card's title, body, status and badge, the banner's title, body and badge";
}

}  // namespace
