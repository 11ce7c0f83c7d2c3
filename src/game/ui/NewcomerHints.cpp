#include "game/ui/NewcomerHints.h"

#include <cmath>

#include "game/checkout/Cashier.h"
#include "game/checkout/CashierWorkPlace.h"
#include "game/checkout/MoneyPiile.h"
#include "game/core/GameManager.h"
#include "game/core/Unlock.h"
#include "game/farm/FarmSlot.h"
#include "game/goods/Cart.h"
#include "game/goods/Goods.h"
#include "game/goods/Shelf.h"
#include "game/goods/Stack.h"
#include "game/player/PlayerControl.h"
#include "game/shell/LanguageManager.h"
#include "game/ui/UIManager.h"
#include "game/ui/arrow_waypoints.h"
#include "platform/core/Time.h"
#include "platform/physics/TriggerVolume.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Text.h"

namespace {

// Seconds between two looks at the world; the line follows the player every frame.
constexpr float kRecheck = 0.1f;
constexpr float kPulse = 0.25f;      // the ring grows by a quarter
constexpr float kPulseSpeed = 5.0f;  // radians per second

float Distance2(hb::Vec3 a, hb::Vec3 b) { return (a.x - b.x) * (a.x - b.x) + (a.z - b.z) * (a.z - b.z); }

template <typename T, typename Pred>
T* Nearest(hb::Vec3 from, Pred pred) {
  T* best = nullptr;
  float bestD = 0;
  for (T* c : hb::FindAll<T>()) {
    if (!pred(c)) continue;
    const float d = Distance2(from, c->transform().position());
    if (!best || d < bestD) {
      best = c;
      bestD = d;
    }
  }
  return best;
}

bool HasShelfFor(int32_t productId) {
  for (Shelf* s : hb::FindAll<Shelf>())
    if (s->productNeeded == productId) return true;
  return false;
}

float MoneyOnPiles() {
  float sum = 0;
  for (MoneyPiile* p : hb::FindAll<MoneyPiile>()) sum += p->currentQuantity;
  return sum;
}

}  // namespace

void NewcomerHints::Start() {
  done = hb::SettingsStore::Get().GetInt(kDoneKey, 0) & kAllDone;
  Hide();
}

void NewcomerHints::MarkDone(Step s) {
  if (Done(s)) return;
  done |= 1 << s;
  hb::SettingsStore& store = hb::SettingsStore::Get();
  store.SetInt(kDoneKey, done);
  // Written now: a hint seen through should not return if the game is killed
  // before it next pauses.
  store.Save();
  hb::Log::Info("Hint " + std::to_string(int(s)) + " done");
}

void NewcomerHints::Hide() {
  showing = false;
  shownText = -1;
  if (hb::WorldText* t = text.get()) t->object()->SetActive(false);
  if (hb::SceneObject* r = ring.get()) r->SetActive(false);
  if (arrow_waypoints* a = arrow.get()) a->hasGoal = false;
}

void NewcomerHints::Show(int32_t textId, hb::Vec3 at) {
  showing = true;
  target = at;
  if (hb::WorldText* t = text.get()) {
    if (!t->object()->activeSelf()) t->object()->SetActive(true);
    LanguageManager* lm = LanguageManager::instance.get();
    // Read each time: the language may have been switched meanwhile.
    const std::string& line = lm ? lm->GetText(textId) : std::string();
    if (t->text != line) t->text = line;
    if (lm) t->font = lm->FontFor(true);
  }
  shownText = textId;
  if (hb::SceneObject* r = ring.get()) {
    if (!r->activeSelf()) r->SetActive(true);
    r->transform.SetPosition({at.x, at.y + 0.05f, at.z});
  }
  if (arrow_waypoints* a = arrow.get()) {
    a->hasGoal = true;
    a->goal = at;
  }
}

bool NewcomerHints::Choose(int32_t& textId, hb::Vec3& at) {
  GameManager* gm = GameManager::instance.get();
  hb::SceneObject* player = follow.get();
  if (!gm || !player) return false;
  // Steps that a record shows were done long ago count as done.
  if (gm->currentUnlocked >= 1) MarkDone(kFirstPad);
  if (gm->currentUnlocked >= kKnownFromEntry)
    for (int s = 0; s < kStepCount; ++s) MarkDone(Step(s));
  for (Stack* s : hb::FindAll<Stack>())
    if (s->harvested > 0) MarkDone(kFirstHarvest);
  for (Cashier* c : hb::FindAll<Cashier>())
    if (c->served > 0) MarkDone(kFirstSale);
  const float piles = MoneyOnPiles();
  if (Done(kFirstSale) && moneyOnPiles_ >= 0 && piles < moneyOnPiles_) MarkDone(kFirstCollection);
  moneyOnPiles_ = piles;
  if ((done & kAllDone) == kAllDone) return false;
  // Nothing over a popup (the first-run wheel among them): the player reads
  // that first. A new game's wheel comes a moment after the start.
  UIManager* ui = UIManager::instance.get();
  if (gm->playTime < UIManager::kFirstWheelDelay + 0.5f) return false;
  if (!gm->draggable || (ui && ui->FirstSpinWheel && ui->FirstSpinWheel->activeInHierarchy())) return false;

  const hb::Vec3 from = player->transform.position();
  // The pad on offer, while its area is what the next step needs.
  auto offeredPad = [&]() -> bool {
    if (gm->currentUnlocked < 0 || size_t(gm->currentUnlocked) >= gm->unlockOrder.size()) return false;
    hb::SceneObject* entry = gm->unlockOrder[size_t(gm->currentUnlocked)].get();
    hb::SceneObject* pad = entry ? entry->child(1) : nullptr;
    Unlock* u = pad ? pad->GetComponent<Unlock>() : nullptr;
    // Only once offered: before that the pad waits for the first-run wheel.
    if (!u || !u->load || u->unlocked || !pad->activeInHierarchy()) return false;
    if (const hb::TriggerVolume* box = pad->GetComponent<hb::TriggerVolume>(); box && !box->enabled()) return false;
    textId = lines.pad;
    at = pad->transform.position();
    return true;
  };
  auto field = [&]() -> bool {
    FarmSlot* ripe = Nearest<FarmSlot>(from, [](FarmSlot* f) { return f->isFarm && f->farmStatus >= 2; });
    FarmSlot* empty = Nearest<FarmSlot>(from, [](FarmSlot* f) { return f->isFarm && f->farmStatus == 0; });
    FarmSlot* any = Nearest<FarmSlot>(from, [](FarmSlot* f) { return f->isFarm; });
    if (!any) return false;
    FarmSlot* f = ripe ? ripe : empty ? empty : any;
    textId = ripe ? lines.harvest : empty ? lines.plant : lines.growing;
    at = f->transform().position();
    return true;
  };

  if (!Done(kFirstPad)) return offeredPad();
  if (!Done(kFirstHarvest)) return field() || offeredPad();
  if (!Done(kFirstSale)) {
    PlayerControl* pc = player->GetComponent<PlayerControl>();
    Cart* cart = pc ? pc->cart.get() : nullptr;
    Shelf* carriedTo = Nearest<Shelf>(from, [cart](Shelf* s) { return cart && cart->CountOf(s->productNeeded) > 0; });
    if (carriedTo) {
      textId = lines.shelf;
      at = carriedTo->transform().position();
      return true;
    }
    Shelf* stocked = Nearest<Shelf>(from, [](Shelf* s) { return s->currentQuantity > 0; });
    CashierWorkPlace* till = Nearest<CashierWorkPlace>(from, [](CashierWorkPlace* w) { return bool(w->cashier); });
    if (stocked && till) {
      textId = lines.checkout;
      at = till->transform().position();
      return true;
    }
    Stack* pile = Nearest<Stack>(
        from, [](Stack* s) { return s->currentQuantity > 0 && s->productToShow && HasShelfFor(s->productToShow->id); });
    if (pile) {
      textId = lines.pickUp;
      at = pile->transform().position();
      return true;
    }
    // No shop yet, or nothing to sell: the pad that opens it, else the field.
    return offeredPad() || field();
  }
  MoneyPiile* money = Nearest<MoneyPiile>(from, [](MoneyPiile* p) { return p->currentQuantity > 0; });
  if (!money) return false;
  textId = lines.money;
  at = money->transform().position();
  return true;
}

void NewcomerHints::Update() {
  hb::SceneObject* player = follow.get();
  if (hb::WorldText* t = text.get(); t && player)
    t->object()->transform.SetPosition(player->transform.position() + hb::Vec3{0, textHeight, 0});
  if ((done & kAllDone) == kAllDone) {
    if (showing) Hide();
    return;
  }
  if (hb::SceneObject* r = ring.get(); r && showing) {
    // A slow breath, so the eye finds the ring without it flickering.
    pulse_ += hb::Time::deltaTime();
    const float k = 1.0f + kPulse * 0.5f * (1.0f - std::cos(pulse_ * kPulseSpeed));
    r->transform.localScale = {k, 1, k};
  }
  recheck_ -= hb::Time::deltaTime();
  if (recheck_ > 0) return;
  recheck_ = kRecheck;
  int32_t id = -1;
  hb::Vec3 at;
  if (Choose(id, at))
    Show(id, at);
  else if (showing)
    Hide();
}
