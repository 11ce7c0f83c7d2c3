/*
 * Labels the wheel's prizes and pays them. Enabling the popup captures the pad price and the
 * experience goal and writes the labels; later the wheel asks for a prize number and gets back an
 * action. Boosts and the free spin set a game manager timer directly, while money and experience
 * go through MakePrize, which launches icons along ParabolicMovement and credits a share in each
 * arrival callback. Those callbacks can outlive the popup, so they hold references and test them
 * before use.
 */
#include "game/rewards/SpinRewardControler.h"

#include <cmath>

#include "game/core/GameManager.h"
#include "game/core/Unlock.h"
#include "game/shell/LanguageManager.h"
#include "game/shell/SoundManager.h"
#include "game/ui/TweenEffects.h"
#include "game/ui/UIManager.h"
#include "platform/store/SettingsStore.h"
#include "platform/tween/Tween.h"

namespace {

constexpr int kFreeSpinTextId = 34;
constexpr int kIncomeTextId = 55;
constexpr int kSpeedTextId = 56;

// Appended rather than "+" + string, which trips a false -Wrestrict in GCC 12's optimiser.
std::string Plus(float value) {
  std::string s = "+";
  // Rounded up for display: 12.1 is written from 13, while the amount credited is not rounded.
  s += UIManager::FormatNumber(std::ceil(value));
  return s;
}

std::string TextOf(int id) {
  LanguageManager* lm = LanguageManager::instance.get();
  return lm ? lm->GetText(id) : std::string();
}

// A label in the language's face, outlined as the scene drew it.
void SetLabel(hb::Text* t, const std::string& text) {
  if (!t) return;
  t->text = text;
  // The outline choice is read from the font already on the label, so a label without a font gets
  // the plain face.
  if (LanguageManager* lm = LanguageManager::instance.get()) t->font = lm->FontFor(t->font && t->font->outline);
}

// Counts as 1 until a value has been stored.
int32_t Multiplier() { return hb::SettingsStore::Get().GetInt(SpinRewardControler::MultiplierForReset, 1); }

}  // namespace

// `k` is the prize number, from 1; outside 1 to 8 the result is null, which SetLabel ignores.
hb::Text* SpinRewardControler::Label(int k) const {
  const hb::Ref<hb::Text>* labels[] = {&prizeText1, &prizeText2, &prizeText3, &prizeText4,
                                       &prizeText5, &prizeText6, &prizeText7, &prizeText8};
  return k >= 1 && k <= 8 ? labels[k - 1]->get() : nullptr;
}

// Follows the current unlock index to its entry, then to the Unlock on that entry's second child.
// A break anywhere in the chain gives 0, which makes the price-based prizes 0 too.
float SpinRewardControler::CurrentPadPrice() const {
  GameManager* gm = GameManager::instance.get();
  if (!gm) return 0;
  const int32_t c = gm->currentUnlocked;
  if (c < 0 || c >= int32_t(gm->unlockOrder.size())) return 0;
  hb::SceneObject* entry = gm->unlockOrder[size_t(c)].get();
  hb::SceneObject* pad = entry ? entry->child(1) : nullptr;
  Unlock* u = pad ? pad->GetComponent<Unlock>() : nullptr;
  return u ? u->price : 0;
}

void SpinRewardControler::OnEnable() { UpdatePrize(); }

void SpinRewardControler::Start() {
  gameManager = GameManager::instance.get();
  // FirstPrize reuses the `price` and `maxExp` that UpdatePrize captured in OnEnable, and
  // overwrites the regular labels written there.
  if (first) FirstPrize();
}

void SpinRewardControler::OnDisable() {
  // Only the first-run popup switched off on its own hands over; a scene
  // being torn down does not.
  if (!first || object()->activeSelf()) return;
  if (GameManager* gm = GameManager::instance.get()) gm->UpdateUnlocked();
  if (UIManager* ui = UIManager::instance.get())
    if (ui->BottomUI) ui->BottomUI->SetActive(true);
}

// The order of the labels is the prize numbering, so it has to match GetPrice. With P = 200, prize
// 2 reads 40 and prize 4 reads 100, the amounts GetPrice pays for them.
void SpinRewardControler::UpdatePrize() {
  price = CurrentPadPrice();
  GameManager* gm = GameManager::instance.get();
  // Used for the labels; ExpPrize reads the game manager's value again when it pays.
  maxExp = gm ? gm->maxExp : 0;
  const float P = price, X = maxExp;
  const std::string labels[] = {Plus(X / 10),
                                Plus(P / 5),
                                Plus(X * 0.3f),
                                Plus(P * 0.5f),
                                Plus(X * 0.5f),
                                TextOf(kIncomeTextId) + " + 150s",
                                TextOf(kSpeedTextId) + " +150s",
                                TextOf(kFreeSpinTextId)};
  for (int k = 1; k <= 8; ++k)
    SetLabel(Label(k), labels[k - 1]);
}

void SpinRewardControler::FirstPrize() {
  const float P = price, X = maxExp;
  // Label 4 uses the same product as GetFirstPrice: a multiplier of 2 shows +300 and pays 20 icons
  // of 15.
  const std::string labels[] = {Plus(X / 10),
                                Plus(P * 0.5f),
                                Plus(X * 0.3f),
                                "+" + std::to_string(Multiplier() * 150),
                                Plus(X * 0.5f),
                                TextOf(kIncomeTextId) + " +150s",
                                TextOf(kSpeedTextId) + " +150s",
                                TextOf(kFreeSpinTextId)};
  for (int k = 1; k <= 8; ++k)
    SetLabel(Label(k), labels[k - 1]);
}

// The amount is fixed when the action is made. The action holds a reference, not `this`, and does
// nothing if the component is gone by the time it runs.
std::function<void()> SpinRewardControler::MoneyPrize(float amount, int32_t times) {
  hb::Ref<SpinRewardControler> self(this);
  return [self, amount, times] {
    if (SpinRewardControler* s = self.get()) s->StartRoutine(s->MakePrize(s->money, s->moneyPos, times, amount, 0));
  };
}

std::function<void()> SpinRewardControler::BoostOrSpin(float prize) {
  if (prize == 6)
    return [] {
      // Set, not added: with 40 s left the boost becomes 150 s, not 190 s.
      if (GameManager* gm = GameManager::instance.get()) gm->incomeBoostTime = kBoostSeconds;
    };
  if (prize == 7)
    return [] {
      if (GameManager* gm = GameManager::instance.get()) gm->speedBoostTime = kBoostSeconds;
    };
  // Prize 8 and anything that is not a prize number: a free spin now.
  return [] {
    // The wheel reads this timer every frame, so its free button comes back on the next update in
    // which the disc is at rest.
    if (GameManager* gm = GameManager::instance.get()) gm->freeSpinTimer = 0;
  };
}

std::function<void()> SpinRewardControler::ExpPrize(float prize, int32_t times) {
  hb::Ref<SpinRewardControler> self(this);
  // X is read when the prize is paid, not when the popup opened.
  return [self, prize, times] {
    SpinRewardControler* s = self.get();
    GameManager* gm = GameManager::instance.get();
    if (!s || !gm) return;
    const float X = gm->maxExp;
    // With X = 200, prize 1 is 20, flown as 5 icons worth 4 each.
    const float amount = prize == 1 ? X / 10 : prize == 3 ? X * 0.3f : X * 0.5f;
    s->StartRoutine(s->MakePrize(s->exp, s->expPos, times, amount, 1));
  };
}

// The second argument is the number of icons, which changes the length of the stream but not the
// total paid. Numbers other than 1 to 5 go on to BoostOrSpin.
std::function<void()> SpinRewardControler::GetPrice(float prize) {
  if (prize == 1) return ExpPrize(1, 5);
  if (prize == 2) return MoneyPrize(price / 5, 10);
  if (prize == 3) return ExpPrize(3, 15);
  if (prize == 4) return MoneyPrize(price * 0.5f, 20);
  if (prize == 5) return ExpPrize(5, 25);
  return BoostOrSpin(prize);
}

// Replaces prizes 2 and 4 and leaves the rest to GetPrice. Prize 2 is a fixed 120, so 10 icons of
// 12, whatever the pad costs.
std::function<void()> SpinRewardControler::GetFirstPrice(float prize) {
  if (prize == 2) return MoneyPrize(120, 10);
  if (prize == 4) {
    hb::Ref<SpinRewardControler> self(this);
    // M is read when the prize is paid.
    return [self] {
      if (SpinRewardControler* s = self.get())
        s->StartRoutine(s->MakePrize(s->money, s->moneyPos, 20, float(Multiplier() * 150), 0));
    };
  }
  return GetPrice(prize);
}

hb::Routine SpinRewardControler::MakePrize(hb::Template iconTemplate, hb::Ref<hb::SceneObject> destination,
                                           int32_t times, float amount, int32_t type) {
  // The component may be destroyed while the routine waits, so after each wait it is reached
  // through this reference and not through `this`.
  hb::Ref<SpinRewardControler> self(this);
  for (int32_t i = 0; i < times; ++i) {
    co_await hb::NextFrame();
    SpinRewardControler* s = self.get();
    // Ends the stream early; icons already in flight still land and credit their shares.
    if (!s || !iconTemplate || !destination) co_return;
    // Icons hang beside this object, not under it, so switching this object off does not hide
    // them.
    hb::SceneObject* parent = s->object()->parent();
    hb::SceneObject* icon = hb::Engine::Get().Instantiate(iconTemplate, parent);
    // 350 canvas units above this component's rect.
    const float unit = parent ? parent->transform.lossyScale().y : 1.0f;
    const hb::Vec3 q = s->transform().position();
    icon->transform.SetPosition({q.x, q.y + 350 * unit, q.z});
    const float duration = hb::Random::Range(1.0f, 1.5f);
    hb::Ref<hb::SceneObject> iconRef(icon);
    hb::Ref<hb::SceneObject> target = destination;
    s->ParabolicMovement(icon, icon->transform.position(), destination->transform.position(), duration, 0,
                         [self, iconRef, target, amount, times, type] {
                           if (iconRef) hb::Destroy(iconRef.get());
                           if (type == 1 && target)
                             if (TweenEffects* fx = TweenEffects::instance.get())
                               fx->ScaleBig(target.get(), 1.2f, 0.1f);
                           // Credited even if this component has gone since launch; only
                           // `moneyPaid` needs it alive. Each icon adds an equal share, so 300
                           // over 20 icons adds 15 a landing.
                           if (GameManager* gm = GameManager::instance.get()) {
                             if (type == 0) {
                               gm->money += amount / float(times);
                               if (SpinRewardControler* s = self.get()) s->moneyPaid += amount / float(times);
                             } else
                               gm->currentExp += amount / float(times);
                           }
                           if (hb::Random::Range(0, 2) == 0)
                             if (SoundManager* sm = SoundManager::instance.get())
                               if (SpinRewardControler* s = self.get())
                                 sm->CreateSound(sm->Slot(type == 0 ? kMoneySoundSlot : kExpSoundSlot),
                                                 s->transform().position(), 0.5f);
                         });
  }
}

// Sends the icon through one random middle point, which fans the stream out. A null icon returns
// at once and `onArrival` is not called.
void SpinRewardControler::ParabolicMovement(hb::SceneObject* icon, hb::Vec3 start, hb::Vec3 target, float duration,
                                            float height, std::function<void()> onArrival) {
  (void)height;
  if (!icon) return;
  hb::SceneObject* parent = icon->parent();
  const float unit = parent ? parent->transform.lossyScale().y : 1.0f;
  const hb::Vec2 u = hb::Random::InsideUnitCircle();
  // The random offset reaches at most 300 canvas units from the start, or 3 world units at a scale
  // of 0.01.
  const hb::Vec3 middle{start.x + 300 * unit * u.x, start.y + 300 * unit * u.y, 0};
  icon->transform.SetPosition(start);
  hb::Tweens::Path(icon, {middle, target}, duration, 10)->SetEase(hb::Ease::InQuad)->OnComplete(std::move(onArrival));
}
