#include "game/player/TapKetHang.h"

#include "game/core/GameManager.h"
#include "game/goods/Cart.h"
#include "game/goods/Goods.h"
#include "game/goods/Product.h"
#include "game/rewards/EffectManager.h"
#include "platform/core/Engine.h"

void TapKetHang::CreateStacks(Cart* cart) {
  if (!cart) return;
  ++trips;
  // Goods still flying onto the stack would be counted, or arrive after it
  // was emptied: the running pick-up ends first.
  cart->EndTransfer();
  int32_t n = 0;
  float sum = 0;
  for (auto& item : cart->cart) {
    if (!item) continue;
    ++n;
    if (auto* p = item->GetComponent<Farm::Product>(); p && p->goods) sum += p->goods->income;
    hb::Destroy(item.get());
  }
  cart->cart.clear();
  cart->UpdateCartNumber();
  if (n > 0) StartRoutine(DelayRefund(sum, n));
}

hb::Routine TapKetHang::DelayRefund(float sum, int32_t n) {
  const float part = sum / (2.0f * float(n));
  for (int32_t i = 0; i < n; ++i) {
    co_await hb::NextFrame();
    hb::SceneObject* player = hb::FindWithTag("Player");
    hb::Transform* from = player ? &player->transform : &transform();
    soldOff += part;
    if (GameManager::moneyEffect)
      GameManager::moneyEffect(part, from);
    else if (GameManager* gm = GameManager::instance.get())
      gm->money += part;  // no HUD to fly to: credit it straight away
  }
}
