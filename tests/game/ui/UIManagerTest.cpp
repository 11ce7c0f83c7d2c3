/*
 * Checks the HUD manager: its static number and time formatting, then its work in a scene, where
 * it shows the game manager's values, stores toggles, starts the first run and handles pause,
 * reload and quit. The scene tests build their objects by hand, wire them into the manager's
 * fields and step frames, since much of the HUD changes only on a frame. The settings store, the
 * time scale and the number locale are reached through static calls, so they are shared between
 * engines, and tests reset or restore what they rely on.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <locale>

#include "game/core/DataManager.h"
#include "game/core/GameManager.h"
#include "game/shell/LanguageManager.h"
#include "game/shell/SoundManager.h"
#include "game/ui/UIManager.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace {

constexpr double kStep = 1.0 / 60.0;

// A locale whose numbers use a decimal comma, as many regions write them.
struct CommaPunct : std::numpunct<char> {
  // Only the decimal mark is overridden; digit grouping keeps the base class's empty default, so
  // 1000k gets no separator.
  char do_decimal_point() const override { return ','; }
};

// Puts the number locale back after a test changed it.
struct ScopedNumberLocale {
  // Member initialisers run before the constructor body, so this copy is taken before the locale
  // is replaced. Nested scopes therefore unwind in reverse order.
  std::locale saved = UIManager::numberLocale();
  explicit ScopedNumberLocale(std::locale l) { UIManager::numberLocale() = l; }
  ~ScopedNumberLocale() { UIManager::numberLocale() = saved; }
};

TEST(FormatTest, NumbersAndTimesAsTheHudShowsThem) {
  // Pins the decimal point first, so the expected strings don't depend on the locale the test run
  // starts with.
  ScopedNumberLocale dot(std::locale::classic());
  struct Case {
    float n;
    const char* dot;
    const char* comma;
  };
  // The unit is chosen before rounding to two decimals: 999999 is below a million, so it becomes
  // 999.999 thousand and rounds to 1000k, not 1m. Trailing zeros are dropped, as in 1.5k.
  const Case numbers[] = {
      {999, "999", "999"},
      {1000, "1k", "1k"},
      {1500, "1.5k", "1,5k"},
      {1234.5f, "1.23k", "1,23k"},
      {999999, "1000k", "1000k"},
      {2500000000.0f, "2.5b", "2,5b"},
      {0.5f, "0.5", "0,5"},
      {0, "0", "0"},
      {2500000, "2.5m", "2,5m"},
      {31, "31", "31"},
      {-250.75f, "-250.75", "-250,75"},
      {1000000000, "1b", "1b"},
  };
  for (const Case& c : numbers) EXPECT_EQ(UIManager::FormatNumber(c.n), c.dot) << c.n;
  {
    // The locale takes ownership of the facet made with new, so nothing here deletes it.
    ScopedNumberLocale comma(std::locale(std::locale::classic(), new CommaPunct));
    for (const Case& c : numbers) EXPECT_EQ(UIManager::FormatNumber(c.n), c.comma) << c.n;
  }
  struct Time {
    float s;
    const char* shown;
  };
  // A timer run past its end shows as printf's "%02d" writes negatives.
  for (Time t : {Time{150, "02:30"}, Time{59.9f, "00:59"}, Time{6000, "100:00"}, Time{0, "00:00"}, Time{61, "01:01"},
                 Time{9, "00:09"}, Time{-5, "00:-5"}, Time{-65, "-1:-5"}, Time{-3600, "-60:00"}})
    EXPECT_EQ(UIManager::FormatTime(t.s), t.shown) << t.s;
}

class UIManagerTest : public ::testing::Test {
 protected:
  hb::Engine e;
  // Set only by the tests that create a game manager; null in the others.
  GameManager* gm = nullptr;

  // A new in-memory store for each test, so no toggle or record carries over from the one before.
  void SetUp() override { hb::SettingsStore::Get().OpenInMemory(); }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) e.Frame(kStep);
  }
};

// Displayed money and experience are rounded up, so a reward of 30.000002
// never shows as 30 and 999.2 already reads as 1k.
TEST_F(UIManagerTest, ReadOutRoundsUpAndFillsTheBar) {
  gm = e.CreateObject("GameManager")->AddComponent<GameManager>();
  hb::SceneObject* hud = e.CreateObject("HUD");
  auto* money = e.CreateObject("Money", hud)->AddComponent<hb::Text>();
  auto* level = e.CreateObject("Level", hud)->AddComponent<hb::Text>();
  auto* exp = e.CreateObject("Exp", hud)->AddComponent<hb::Text>();
  auto* bar = e.CreateObject("Bar", hud)->AddComponent<hb::Image>();
  auto* ui = hud->AddComponent<UIManager>();
  ui->moneyText = money;
  ui->levelText = level;
  ui->expText = exp;
  ui->EXPBarImage = bar;
  Frames(2);
  struct Case {
    float money;
    const char* shown;
  };
  // Rounding up comes before the choice of unit: 999.2 becomes 1000 and then 1k.
  for (Case c : {Case{0.0f, "0"}, Case{30.000002f, "31"}, Case{999.2f, "1k"}, Case{0.5f, "1"}, Case{1499.5f, "1.5k"}}) {
    gm->money = c.money;
    Frames(1);
    EXPECT_EQ(money->text, c.shown) << c.money;
  }
  gm->level = 3;
  gm->maxExp = 130;
  // The text rounds up but the bar uses the raw value: 12.1 / 130 is about 0.0931, whereas the
  // shown 13 / 130 would fill 0.1 and fail the tolerance below.
  gm->currentExp = 12.1f;
  Frames(1);
  EXPECT_EQ(level->text, "3");
  EXPECT_EQ(exp->text, "13/130");
  EXPECT_NEAR(bar->fillAmount, 0.093f, 0.0005f);
}

// A toggle is stored at once and read back at the next start, where its
// button shows the off mark; with nothing stored everything is on.
TEST_F(UIManagerTest, TogglesAreStoredAndReadAtTheNextStart) {
  auto& store = hb::SettingsStore::Get();
  struct Hud {
    UIManager* ui;
    hb::SceneObject *musicOff, *soundOff, *vietnamese;
  };
  // Builds the same HUD in whichever engine is passed, so both starts differ only in what the
  // store holds. The parameter hides the fixture's engine.
  auto make = [](hb::Engine& e) {
    hb::ConstructionScope scope(e);
    auto* lm = e.CreateObject("LanguageManager")->AddComponent<LanguageManager>();
    lm->file = std::make_shared<ExcelLanguage>();
    hb::SceneObject* hud = e.CreateObject("HUD");
    // Returns the second child, the off mark, and not the button itself; the button is reached
    // later through the mark's parent.
    auto button = [&](const char* name) {
      hb::SceneObject* b = e.CreateObject(name, hud);
      e.CreateObject("Icon", b);
      return e.CreateObject("Off", b);
    };
    // The manager is filled in below, once the objects it points to exist.
    Hud h{nullptr, button("Music"), button("Sound"), e.CreateObject("Vietnamese", hud)};
    h.vietnamese->SetActive(false);
    h.ui = hud->AddComponent<UIManager>();
    h.ui->musicUI = h.musicOff->parent();
    h.ui->soundUI = h.soundOff->parent();
    h.ui->vnmeseImage = h.vietnamese;
    return h;
  };
  {
    Hud h = make(e);
    Frames(1);
    EXPECT_TRUE(h.ui->music);
    EXPECT_TRUE(h.ui->sound);
    EXPECT_FALSE(h.vietnamese->activeSelf());
    EXPECT_FALSE(h.musicOff->activeSelf());
    EXPECT_FALSE(h.soundOff->activeSelf());

    h.ui->ButtonMusicClick(&h.ui->musicUI->transform);
    EXPECT_FALSE(h.ui->music);
    // The fallback -1 is neither on nor off, so a key that was never written fails the check.
    EXPECT_EQ(store.GetFloat("music", -1), 0.0f);
    // A null transform is enough here: the flag and the stored value must flip without one.
    h.ui->ButtonSoundClick(nullptr);
    h.ui->ButtonSoundClick(nullptr);
    EXPECT_EQ(store.GetFloat("sound", -1), 1.0f) << "flipped twice: on again";
    // The language mark is checked before any frame runs, so the call itself must show it.
    h.ui->ChangeLanguage();
    EXPECT_TRUE(h.vietnamese->activeSelf());
    EXPECT_EQ(store.GetFloat("language", -1), 0.0f);
    EXPECT_EQ(LanguageManager::instance->language, 0.0f);
    // The off marks are checked only after a frame, unlike the flags and stored values above.
    Frames(1);
    EXPECT_TRUE(h.musicOff->activeSelf());
    EXPECT_FALSE(h.soundOff->activeSelf());
  }
  // The store is deliberately not reopened here, as that would lose the choices this start must
  // read. Frames() steps the fixture's engine, so this one is stepped directly.
  hb::Engine next;  // the next start reads what was stored
  Hud h = make(next);
  next.Frame(kStep);
  EXPECT_FALSE(h.ui->music);
  EXPECT_TRUE(h.ui->sound);
  EXPECT_TRUE(h.vietnamese->activeSelf());
  EXPECT_TRUE(h.musicOff->activeSelf());
  EXPECT_FALSE(h.soundOff->activeSelf());
}

// A new game hides the bottom bar at once and shows the first-run wheel 1.5 s
// later; a game with a record does neither. Without a wheel in the scene the
// step offers the first pad at once and says so.
TEST_F(UIManagerTest, FirstRunHidesTheBottomBarAndSchedulesTheWheel) {
  enum class Start { NewGame, Restored, NewGameNoWheel };
  for (Start start : {Start::NewGame, Start::Restored, Start::NewGameNoWheel}) {
    SCOPED_TRACE(int(start));
    // SetUp runs once for the whole test, so each round needs its own empty store.
    hb::SettingsStore::Get().OpenInMemory();
    if (start == Start::Restored) {
      GameData r;
      r.level = 2;
      r.firstRolled = true;
      // The record must be in the store before the scene is built and its first frame runs.
      hb::SettingsStore::Get().SetString("GameData", r.ToJson());
    }
    std::vector<std::string> lines;
    // The hook writes into this round's local list, so it has to be removed before the round ends.
    int hook = hb::Log::AddHook([&](hb::LogLevel, std::string_view t) { lines.emplace_back(t); });
    hb::Engine run;
    hb::SceneObject *bottom, *wheel;
    UIManager* ui;
    {
      hb::ConstructionScope scope(run);
      run.CreateObject("DataManager")->AddComponent<DataManager>();
      // Points into this round's engine and is replaced in the next round.
      gm = run.CreateObject("GameManager")->AddComponent<GameManager>();
      hb::SceneObject* entry = run.CreateObject("Entry");
      run.CreateObject("Content", entry)->SetTag("Area");
      run.CreateObject("Pad", entry)->SetTag("Unlock");
      // Makes this entry the first to be offered; the log line "1 is unlocked" tells that it was.
      gm->unlockOrder.emplace_back(entry);
      hb::SceneObject* hud = run.CreateObject("HUD");
      bottom = run.CreateObject("BottomUI", hud);
      wheel = run.CreateObject("FirstSpinWheel", hud);
      wheel->SetActive(false);
      ui = hud->AddComponent<UIManager>();
      ui->BottomUI = bottom;
      // Without the wiring the wheel object still exists, so the last check of the round also
      // proves that nothing else switches it on.
      if (start != Start::NewGameNoWheel) ui->FirstSpinWheel = wheel;
    }
    run.Frame(kStep);
    const bool newGame = start != Start::Restored;
    EXPECT_EQ(bottom->activeSelf(), start != Start::NewGame);
    // A new game must be marked as rolled after its first frame; for a restored game the condition
    // holds by itself.
    EXPECT_TRUE(gm->firstRolled || !newGame);
    auto logged = [&](const std::string& text) { return std::find(lines.begin(), lines.end(), text) != lines.end(); };
    EXPECT_EQ(logged("No first-run wheel in this scene: offering the first pad now"), start == Start::NewGameNoWheel);
    // (A restored game offers its pad through the record, whatever the HUD does.)
    if (newGame) {
      EXPECT_EQ(logged("1 is unlocked"), start == Start::NewGameNoWheel) << "the first pad is offered";
    }
    // With the frame already run this reaches about 1.47 s, just short of the wheel's 1.5 s; the
    // next 0.1 s passes it.
    run.RunFor(1.45, kStep);
    EXPECT_FALSE(wheel->activeSelf()) << "not before 1.5 s";
    run.RunFor(0.1, kStep);
    EXPECT_EQ(wheel->activeSelf(), start == Start::NewGame);
    hb::Log::RemoveHook(hook);
  }
}

// Pause holds scaled time, resume and quit release it; reload keeps the
// progress before it goes back to the boot scene, even from the pause panel.
TEST_F(UIManagerTest, PauseResumeQuitAndReload) {
  int booted = 0;
  // The first scene added gets build index 0, the one the reload must return to.
  e.AddSceneToBuild({"splash", {[&] { ++booted; }}});
  UIManager* ui;
  {
    hb::ConstructionScope scope(e);
    e.CreateObject("DataManager")->AddComponent<DataManager>();
    gm = e.CreateObject("GameManager")->AddComponent<GameManager>();
    ui = e.CreateObject("HUD")->AddComponent<UIManager>();
  }
  Frames(2);
  ui->PauseGame();
  EXPECT_EQ(hb::Time::timeScale(), 0.0f);
  const double before = e.time().time;
  Frames(5);
  // An exact comparison works because a time scale of 0 adds nothing to the scaled clock.
  EXPECT_EQ(e.time().time, before);
  ui->ResumeGame();
  EXPECT_EQ(hb::Time::timeScale(), 1.0f);

  // Paused again, so that the reload itself has to release the time scale.
  ui->PauseGame();
  gm->money = 123;
  gm->level = 4;
  // No record exists yet, so the one read below can only come from the reload.
  ASSERT_FALSE(hb::SettingsStore::Get().HasKey("GameData"));
  ui->ReloadGame();
  auto saved = GameData::FromJson(hb::SettingsStore::Get().GetString("GameData"));
  ASSERT_TRUE(saved) << "reloading saves first";
  EXPECT_EQ(saved->money, 123.0f);
  EXPECT_EQ(saved->level, 4);
  EXPECT_EQ(hb::Time::timeScale(), 1.0f) << "the boot scene does not start frozen";
  // The boot scene is looked for only after a further frame, while the save was already there when
  // the call returned.
  Frames(1);
  EXPECT_EQ(booted, 1);
  EXPECT_EQ(e.activeScene()->buildIndex(), 0);

  hb::Engine other;
  auto* quitter = other.CreateObject("HUD")->AddComponent<UIManager>();
  // Pausing first makes the time scale of 1 below the work of quitting, not the default.
  quitter->PauseGame();
  quitter->QuitGame();
  EXPECT_EQ(hb::Time::timeScale(), 1.0f);
  EXPECT_TRUE(other.quitRequested());
}

// The action buttons start hidden; the spin badge shows while a free spin is
// ready; the zombie button plays its sound and wakes the zombie's handler.
TEST_F(UIManagerTest, ActionButtonsSpinBadgeAndZombieButton) {
  // The silent output keeps a list of the clips played, which lets the test check sound by name.
  auto& silent = *e.System<hb::AudioSystem>().silent();
  UIManager* ui;
  hb::SceneObject *slap, *zombie, *cashier, *badge;
  {
    hb::ConstructionScope scope(e);
    gm = e.CreateObject("GameManager")->AddComponent<GameManager>();
    hb::SceneObject* sound = e.CreateObject("SoundManager");
    auto* sm = sound->AddComponent<SoundManager>();
    sm->sound = e.CreateObject("Effects", sound)->AddComponent<hb::AudioSource>();
    // Thirteen clips fill slots 0 to 12, and the zombie button plays slot 12; with fewer there
    // would be no such slot. The numbered names show which one was played.
    for (int i = 0; i < 13; ++i) {
      auto c = std::make_shared<hb::AudioClip>();
      c->name = "slot" + std::to_string(i);
      c->samples.assign(100, 0.1f);
      sm->sounds.push_back(c);
    }
    hb::SceneObject* hud = e.CreateObject("HUD");
    slap = e.CreateObject("SLAP", hud);
    zombie = e.CreateObject("Zombie", hud);
    cashier = e.CreateObject("CashierSlap", hud);
    badge = e.CreateObject("SpinNotice", hud);
    ui = hud->AddComponent<UIManager>();
    ui->SLAPButton = slap;
    ui->ZombieButton = zombie;
    ui->cashierslap = cashier;
    ui->SpinNotice = badge;
  }
  // The objects are created active, so finding the three buttons hidden proves that the manager
  // hid them.
  Frames(1);
  EXPECT_FALSE(slap->activeSelf());
  EXPECT_FALSE(zombie->activeSelf());
  EXPECT_FALSE(cashier->activeSelf());
  EXPECT_TRUE(badge->activeSelf()) << "a new game has its free spin";
  // Time left on the timer means no free spin is ready, so the badge must go on the next frame.
  gm->freeSpinTimer = 600;
  Frames(1);
  EXPECT_FALSE(badge->activeSelf());

  int pressed = 0;
  UIManager::onZombieButtonPressed = [&] { ++pressed; };
  ui->pressedzombie();
  // The callback is static and captures a local by reference, so it is cleared before that local
  // goes away.
  UIManager::onZombieButtonPressed = nullptr;
  EXPECT_EQ(pressed, 1);
  // Stops the test here if nothing was played, since back() on an empty list is undefined.
  ASSERT_FALSE(silent.played.empty());
  EXPECT_EQ(silent.played.back().clip, "slot12");
}

}  // namespace
