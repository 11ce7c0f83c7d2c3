/*
 * Checks that a label's text follows from its position in the table and its font from the current
 * language and outline flag. Make builds a manager with three rows and four fonts, Setter attaches
 * labels to it, and engine frames let the labels fill themselves. The stored float "language"
 * picks the starting language, and tests then switch by writing the manager's field. A switch
 * reaches active labels through SetTextAll, while inactive ones refresh when enabled.
 */
#include <gtest/gtest.h>

#include "game/shell/LaguageSetter.h"
#include "game/shell/LanguageManager.h"
#include "platform/store/SettingsStore.h"

namespace {

class LanguageTest : public ::testing::Test {
 protected:
  hb::Engine e;
  // Null until Make runs, so a test using the shared manager calls Make first.
  LanguageManager* lm = nullptr;
  void SetUp() override { hb::SettingsStore::Get().OpenInMemory(); }

  LanguageManager* Make() {
    auto table = std::make_shared<ExcelLanguage>();
    // The authored ids differ from the positions on purpose: the position decides.
    table->textLanguages = {{7, "Money", "Tiền"}, {3, "Level", "Cấp độ"}, {0, "Free Spin", "Lượt quay miễn phí"}};
    lm = e.CreateObject("LanguageManager")->AddComponent<LanguageManager>();
    lm->file = table;
    // Four separate font objects, so the tests can tell by identity which one a label received.
    lm->EN = std::make_shared<hb::Font>(hb::Font{"DejaVu Sans"});
    lm->ENOutline = std::make_shared<hb::Font>(hb::Font{"DejaVu Sans", true, true});
    lm->VNI = std::make_shared<hb::Font>(hb::Font{"Noto Sans"});
    lm->VNIOutline = std::make_shared<hb::Font>(hb::Font{"Noto Sans", true, true});
    return lm;
  }

  // The text component and notUi must agree: a world label gets WorldText, any other gets Text.
  LaguageSetter* Setter(int index, bool outline = false, bool world = false, hb::SceneObject* parent = nullptr) {
    hb::SceneObject* o = e.CreateObject("label" + std::to_string(index), parent);
    hb::ConstructionScope scope(e);
    if (world)
      o->AddComponent<hb::WorldText>();
    else
      o->AddComponent<hb::Text>();
    auto* s = o->AddComponent<LaguageSetter>();
    s->index = index;
    s->outline = outline;
    s->notUi = world;
    return s;
  }
};

TEST_F(LanguageTest, OnlyExactlyZeroSelectsVietnamese) {
  struct Case {
    bool stored;
    float value;
    const char* text;
  };
  for (const Case& c : {Case{false, 0, "Level"}, Case{true, 0.5f, "Level"}, Case{true, 1, "Level"},
                        Case{true, 0, "Cấp độ"}}) {
    // A new engine and manager for each case, created after the setting is stored, so each starts
    // from that case's value.
    hb::Engine local;
    auto& store = hb::SettingsStore::Get();
    store.DeleteAll();
    if (c.stored) store.SetFloat("language", c.value);
    auto* m = local.CreateObject("lm")->AddComponent<LanguageManager>();
    auto table = std::make_shared<ExcelLanguage>();
    table->textLanguages = {{0, "Money", "Tiền"}, {1, "Level", "Cấp độ"}};
    m->file = table;
    EXPECT_EQ(m->GetText(1), c.text) << (c.stored ? std::to_string(c.value) : "absent");
  }
}

TEST_F(LanguageTest, SetTextPicksTheFontOfTheLanguage) {
  Make();
  hb::Text* t = e.CreateObject("t")->AddComponent<hb::Text>();
  lm->SetText(2, t, true);
  EXPECT_EQ(t->text, "Free Spin");
  EXPECT_EQ(t->font, lm->ENOutline);
  // SetText reads the field at each call, so no reload is needed.
  lm->language = 0;
  lm->SetText(2, t, false);
  EXPECT_EQ(t->text, "Lượt quay miễn phí");
  EXPECT_EQ(t->font, lm->VNI);
  lm->SetText(0, t, true);
  EXPECT_EQ(t->font, lm->VNIOutline);
  EXPECT_EQ(lm->GetText(3), "");  // outside the table: logged, empty
}

TEST_F(LanguageTest, SettersFillOnStartAndEnableAndSwitchWithTheLanguage) {
  Make();
  LaguageSetter* hud = Setter(0, true);
  LaguageSetter* world = Setter(1, false, true);
  hb::SceneObject* panel = e.CreateObject("panel");
  LaguageSetter* hidden = Setter(2, false, false, panel);
  // Hidden before the first frame, after its label was added while active.
  panel->SetActive(false);
  e.Frame(1.0 / 60);
  EXPECT_EQ(hud->text->text, "Money");
  EXPECT_EQ(hud->text->font, lm->ENOutline);
  EXPECT_EQ(world->worldText->text, "Level");
  EXPECT_EQ(world->worldText->font, lm->EN);
  EXPECT_EQ(hidden->text->text, "Free Spin");

  lm->language = 0;
  lm->SetTextAll();
  EXPECT_EQ(hud->text->text, "Tiền");
  EXPECT_EQ(hud->text->font, lm->VNIOutline);
  EXPECT_EQ(world->worldText->text, "Cấp độ");
  EXPECT_EQ(world->worldText->font, lm->VNI);
  // An inactive panel misses the switch and catches up when it opens.
  EXPECT_EQ(hidden->text->text, "Free Spin");
  EXPECT_EQ(hidden->text->font, lm->EN);
  // No frame runs before the checks, so the refresh happens inside this call.
  panel->SetActive(true);
  EXPECT_EQ(hidden->text->text, "Lượt quay miễn phí");
  EXPECT_EQ(hidden->text->font, lm->VNI);
}

}  // namespace
