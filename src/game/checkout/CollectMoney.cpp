/*
 * MayCollectFrom is the gate before a step, and CollectStep wraps CollectOnePack in the flag that
 * the gate tests. Money moves at once; the flying bill is created and destroyed separately.
 */
#include "game/checkout/CollectMoney.h"

#include "game/checkout/Cashier.h"
#include "game/checkout/MoneyPiile.h"
#include "game/core/GameManager.h"
#include "game/goods/ParabolicMovement.h"
#include "game/shell/SoundManager.h"
#include "platform/core/Engine.h"

namespace {
constexpr int kMoneySound = 5;
}

bool CollectOnePack(MoneyPiile* p, hb::Vec3 collector) {
  GameManager* gm = GameManager::instance.get();
  if (!gm || !p) return false;
  const float pack = MoneyPiile::PackSize();
  const float most = pack * float(p->pos.size());
  // With packs of 10 and 4 slots, a pile of 57 credits 17 here and keeps 40; the step below then
  // takes 10 more.
  if (p->currentQuantity > most) {
    gm->money += p->currentQuantity - most;
    p->currentQuantity = most;
  }
  if (p->currentQuantity <= 0) return false;
  hb::SceneObject* bill =
      p->productToShow ? hb::Instantiate(p->productToShow, p->prevPos, hb::Quat::Identity()) : nullptr;
  // This runs before the amount drops, so its PacksNeeded test sees the old quantity, and after
  // the bill was placed at the old prevPos.
  p->UpdateNextPos(false);
  const float taken = p->currentQuantity >= pack ? pack : p->currentQuantity;
  p->currentQuantity -= taken;
  gm->money += taken;
  if (bill) {
    // The callback holds a Ref because the bill may be gone before it lands.
    hb::Ref<hb::SceneObject> billRef(bill);
    ParabolicMovement(bill, collector, 0.2f, 1.0f, [billRef] {
      if (hb::SceneObject* b = billRef.get()) hb::Destroy(b);
    });
  }
  if (hb::Random::Range(0, 4) == 0)
    if (SoundManager* sm = SoundManager::instance.get())
      if (hb::ClipPtr clip = sm->Slot(kMoneySound)) sm->CreateSound(clip, collector, 0.5f);
  return true;
}

bool MayCollectFrom(const MoneyPiile* p, bool taking, const Cashier* checkout) {
  if (!p || taking || p->currentQuantity <= 0) return false;
  return !(checkout && checkout->isTaking);
}

hb::Routine CollectStep(bool& taking, hb::Ref<MoneyPiile> pile, hb::Vec3 collector) {
  taking = true;
  if (CollectOnePack(pile.get(), collector)) co_await hb::NextFrame();
  taking = false;
}
