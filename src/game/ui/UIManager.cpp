#include "game/ui/UIManager.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "game/core/DataManager.h"
#include "game/core/GameManager.h"
#include "game/shell/LanguageManager.h"
#include "game/shell/SoundManager.h"
#include "platform/app/Application.h"
#include "platform/store/SettingsStore.h"

namespace {

void SetActive(hb::SceneObject* o, bool on) {
  if (o) o->SetActive(on);
}

// "0.##": at most two decimals, rounded, trailing zeros and a bare separator
// dropped. to_chars is locale-free, so the separator is put in afterwards.
std::string TwoDecimals(double v, char separator) {
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 2);
  std::string s(buf, res.ptr);
  if (size_t dot = s.find('.'); dot != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.')
      s.pop_back();
    else
      s[dot] = separator;
  }
  // A small negative amount rounds to "-0", which no player should read.
  if (s == "-0") s = "0";
  return s;
}

}  // namespace

std::locale& UIManager::numberLocale() {
  static std::locale loc = [] {
    try {
      return std::locale("");
    } catch (const std::exception&) {
      hb::Log::Warning(
          "The environment's locale is not installed; numbers use "
          "\".\" as the decimal separator");
      return std::locale::classic();
    }
  }();
  return loc;
}

std::string UIManager::FormatNumber(float number) {
  const char sep = std::use_facet<std::numpunct<char>>(numberLocale()).decimal_point();
  const double n = number;
  if (n >= 1e9) return TwoDecimals(double(number / 1e9f), sep) + "b";
  if (n >= 1e6) return TwoDecimals(double(number / 1e6f), sep) + "m";
  if (n >= 1000) return TwoDecimals(double(number / 1000.0f), sep) + "k";
  return TwoDecimals(n, sep);
}

namespace {
// As "%02d" writes it: at least two characters, a single digit after a 0
// ("-5" is two already). Timers are written every frame, printf is slow.
void PutTwoDigits(std::string& out, int v) {
  char buf[16];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  const size_t n = size_t(r.ptr - buf);
  if (n < 2) out += '0';
  out.append(buf, n);
}
}  // namespace

std::string UIManager::FormatTime(float seconds) {
  const int minutes = int(seconds / 60.0f);
  const int rest = int(std::fmod(seconds, 60.0f));
  std::string out;
  PutTwoDigits(out, minutes);
  out += ':';
  PutTwoDigits(out, rest);
  return out;
}

void UIManager::OnCreate() {
  instance = this;
  const hb::SettingsStore& store = hb::SettingsStore::Get();
  music = store.GetFloat("music", 1.0f) == 1.0f;
  sound = store.GetFloat("sound", 1.0f) == 1.0f;
  SetActive(vnmeseImage.get(), store.GetFloat("language", 1.0f) == 0.0f);
}

void UIManager::OnDestroy() {
  if (instance.get() == this) instance = nullptr;
}

void UIManager::Start() {
  SetActive(SLAPButton.get(), false);
  SetActive(ZombieButton.get(), false);
  SetActive(cashierslap.get(), false);

  GameManager* gm = GameManager::instance.get();
  const DataManager* dm = DataManager::instance.get();
  const bool hasRecord = dm && dm->gameData.has_value();
  if (gm && !gm->firstRolled && !hasRecord) {
    if (FirstSpinWheel) {
      Delay([this] { ShowFirstWheel(); }, kFirstWheelDelay);
      SetActive(BottomUI.get(), false);
    } else {
      // The wheel closing is what offers the first pad; with no wheel in the
      // scene that happens now and the bottom bar stays.
      hb::Log::Info("No first-run wheel in this scene: offering the first pad now");
      gm->UpdateUnlocked();
    }
    gm->firstRolled = true;
    // The game manager's new-game set-up on its first frame clears the flag
    // again. Set it once that has run, so that the record written soon after
    // a new game starts says the wheel was offered: a game left before its
    // first spin then comes back with the money for its first pad instead of
    // none and no wheel.
    Delay(
        [] {
          if (GameManager* g = GameManager::instance.get()) g->firstRolled = true;
        },
        0.1f);
  }
  StartRoutine(AdBreak());
}

// Rises into view like every other popup.
void UIManager::ShowFirstWheel() {
  hb::SceneObject* wheel = FirstSpinWheel.get();
  if (!wheel) return;
  wheel->SetActive(true);
  OpenPopUp(PanelOf(wheel));
}

void UIManager::Update() {
  if (hb::SceneObject* m = musicUI.get()) SetActive(m->child(1), !music);
  if (hb::SceneObject* s = soundUI.get()) SetActive(s->child(1), !sound);
  GameManager* gm = GameManager::instance.get();
  if (!gm) return;
  ShowUnlockReward();
  // Texts are re-rasterised when they change, so they are only written then.
  const float money = std::ceil(gm->money);
  if (moneyText && money != shownMoney_) {
    moneyText->text = FormatNumber(money);
    shownMoney_ = money;
  }
  if (hb::Image* bar = EXPBarImage.get()) bar->fillAmount = gm->currentExp / gm->maxExp;
  if (levelText && gm->level != shownLevel_) {
    levelText->text = std::to_string(gm->level);
    shownLevel_ = gm->level;
  }
  const float exp = std::ceil(gm->currentExp), maxExp = std::ceil(gm->maxExp);
  if (expText && (exp != shownExp_ || maxExp != shownMaxExp_)) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%.0f/%.0f", double(exp), double(maxExp));
    expText->text = buf;
    shownExp_ = exp;
    shownMaxExp_ = maxExp;
  }
  SetActive(SpinNotice.get(), gm->freeSpinTimer <= 0);
}

void UIManager::Delay(std::function<void()> action, float time) { StartRoutine(DelayRoutine(std::move(action), time)); }

hb::Routine UIManager::DelayRoutine(std::function<void()> action, float time) {
  co_await hb::Wait(time);
  if (action) action();
}

void UIManager::ButtonMusicClick(hb::Transform*) {
  music = !music;
  hb::SettingsStore::Get().SetFloat("music", music ? 1.0f : 0.0f);
}

void UIManager::ButtonSoundClick(hb::Transform*) {
  sound = !sound;
  hb::SettingsStore::Get().SetFloat("sound", sound ? 1.0f : 0.0f);
}

void UIManager::ChangeLanguage() {
  hb::SceneObject* flag = vnmeseImage.get();
  if (!flag) return;
  flag->SetActive(!flag->activeSelf());
  const float language = flag->activeSelf() ? 0.0f : 1.0f;
  hb::SettingsStore::Get().SetFloat("language", language);
  if (LanguageManager* lm = LanguageManager::instance.get()) {
    lm->language = language;
    lm->SetTextAll();
  }
}

void UIManager::PauseGame() { hb::Time::SetTimeScale(0); }

void UIManager::ResumeGame() { hb::Time::SetTimeScale(1); }

void UIManager::QuitGame() {
  hb::Time::SetTimeScale(1);
  hb::Application::Quit();
}

void UIManager::ReloadGame() {
  // Reloading ends the run like quitting does, so it keeps the progress too.
  DataManager::SaveNow();
  hb::Time::SetTimeScale(1);
  hb::Engine::Get().LoadScene(0);
}

void UIManager::pressedzombie() {
  if (SoundManager* s = SoundManager::instance.get()) s->PlaySound(s->Slot(12));
  if (onZombieButtonPressed) onZombieButtonPressed();
}
