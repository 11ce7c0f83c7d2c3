#include "game/checkout/Cashier.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "game/checkout/MoneyPiile.h"
#include "game/core/GameManager.h"
#include "game/goods/Cart.h"
#include "game/goods/GoodsSound.h"
#include "game/goods/ParabolicMovement.h"
#include "game/goods/Product.h"
#include "game/npc/AIController.h"
#include "game/player/PlayerControl.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/physics/TriggerVolume.h"
#include "platform/store/SettingsStore.h"

namespace {

constexpr int kMoneySound = 5;

// The player's sound-effects switch.
bool SoundOn() { return hb::SettingsStore::Get().GetFloat("sound", 1.0f) > 0.0f; }

}  // namespace

std::vector<ProductLineRate> Cashier::CollectProductLines() {
  if (productLines) return productLines();
  return {};
}

float Cashier::Counter(Cart* cart) { return Counter(cart, CollectProductLines()); }

float Cashier::Counter(Cart* cart, const std::vector<ProductLineRate>& lines) {
  if (!cart) return 0;
  GameManager* gm = GameManager::instance.get();
  float boost = gm ? gm->incomeBoost : 1.0f;
  float f = (gm && gm->money >= 1000.0f) ? 0.5f : 1.0f;
  float sum = 0;
  // `a` carries over from item to item: an item whose product has no line is
  // priced with the multiplier of the item before it.
  float a = 1;
  for (auto& item : cart->cart) {
    if (!item) continue;
    auto* product = item->GetComponent<Farm::Product>();
    if (!product || !product->goods) continue;
    for (const ProductLineRate& line : lines) {
      if (line.goodsId == product->goods->id) a = line.multipleTimesLevel;
      if (a == 0) a = 1;
    }
    sum += a * product->goods->income * boost * f;
  }
  return sum;
}

hb::Vec3 Cashier::LinePosition(int32_t i) const {
  if (i < 0 || i >= places() || !linePos[i]) return transform().position();
  return linePos[i]->transform.position();
}

hb::TweenPtr Cashier::ParabolicMovement(hb::SceneObject* object, hb::Vec3 target, float duration, float height,
                                        std::function<void()> onComplete) {
  return ::ParabolicMovement(object, target, duration, height, std::move(onComplete));
}

void Cashier::Start() {
  if (!audioSource) audioSource = object()->GetComponent<hb::AudioSource>();
  InvokeRepeating([this] { TakeMoney(); }, 0.0f, 1.0f);
}

void Cashier::Update() {
  hb::SceneObject* first = object()->child(0);
  const char* want = (first && first->activeInHierarchy()) ? "Cashier" : "Untagged";
  if (object()->tag() != want) object()->SetTag(want);
}

void Cashier::OnTriggerStay(hb::TriggerVolume& other) {
  hb::SceneObject* body = other.object();
  if (!body->CompareTag("Customer")) return;
  auto* ai = body->GetComponent<AIController>();
  if (!ai || ai->cashier.get() != this || !ai->holdsPlace) return;
  if (ai->lineNum != 0 || !ai->CheckCompletePath() || ai->goHome) return;
  // While the packs of a sale fly, its customer and price are fixed. Once the
  // customer is done the one who moved up is priced during the closing
  // animation, so the next tick can serve it.
  if (payingCustomer) return;
  currentCustomer = ai;
  moneyToTake = Counter(ai->cart.get());
}

void Cashier::TakeMoney() {
  if (!(cashierIsHere || playerIsHere) || !currentCustomer || isTaking) return;
  if (playerControl && playerControl->takingMoney) return;
  StartRoutine(TakeMoneyDelay());
  if (audioSource && SoundOn()) audioSource->Play();
}

hb::Routine Cashier::TakeMoneyDelay() {
  // Price and pack count are fixed here: the player's money crossing 1000
  // during the payment must not change what this sale delivers.
  const float p = MoneyPiile::PackSize();
  const float price = std::max(0.0f, moneyToTake);
  const int32_t n = int32_t(std::ceil(price / p));
  isTaking = true;
  payingCustomer = currentCustomer;
  if (!freeProducts && moneyPile && moneyTemplate) paid += price;
  auto left = std::make_shared<float>(price);
  for (int32_t counter = 0; counter < n; ++counter) {
    co_await hb::NextFrame();
    if (hb::Random::Range(0, 2) == 0) PlayGoodsSound(kMoneySound, transform().position(), 0.5f);
    MoneyPiile* pile = moneyPile.get();
    if (!freeProducts && pile && moneyTemplate) {
      hb::SceneObject* money = hb::Instantiate(moneyTemplate, LinePosition(0), hb::Quat::Identity());
      pile->UpdateNextPos(true);
      hb::Ref<hb::SceneObject> moneyRef(money);
      hb::Ref<MoneyPiile> pileRef(pile);
      ParabolicMovement(money, pile->nextPos, 0.5f, 1.5f, [moneyRef, pileRef, left, p] {
        if (moneyRef) hb::Destroy(moneyRef.get());
        if (MoneyPiile* target = pileRef.get()) target->currentQuantity += std::max(0.0f, std::min(*left, p));
        *left -= p;
      });
    }
  }
  // The customer is done.
  if (AIController* done = payingCustomer.get()) {
    done->goHome = true;
    done->GoHome();  // gives its place back once; the line moves up
    ++served;
  }
  payingCustomer = nullptr;
  currentCustomer = nullptr;
  if (cashierAnimator) cashierAnimator->SetTrigger("Take");
  co_await hb::Wait(0.5f);
  if (cashierAnimator) cashierAnimator->SetTrigger("Great");
  co_await hb::Wait(0.5f);
  if (moneyPile) moneyPile->ReCalculatePos();
  isTaking = false;
}
