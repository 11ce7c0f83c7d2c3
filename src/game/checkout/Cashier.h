#pragma once
// A checkout: customers queue on its line positions, the one at the paying
// spot (position 0) is priced from its stack, and once somebody staffs the
// checkout the price flies as money packs onto the checkout's money pile.
// Open (tag "Cashier") while its first child is active, "Untagged" otherwise.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Routine.h"
#include "platform/core/Template.h"
#include "platform/tween/Tween.h"

namespace hb {
class SceneObject;
class TriggerVolume;
class Animator;
class AudioSource;
}  // namespace hb
class AIController;
class Cart;
class MoneyPiile;
class PlayerControl;

// One product line as the price sees it: the line's product id and its
// multiple × level.
struct ProductLineRate {
  int32_t goodsId = 0;
  float multipleTimesLevel = 0;
};

class Cashier : public hb::Component {
 public:
  bool freeProducts = false;
  bool cashierIsHere = false;
  bool playerIsHere = false;
  int32_t inLine = 0;
  std::vector<hb::Ref<hb::SceneObject>> linePos;  // index 0 is the paying spot
  float moneyToTake = 0;
  hb::Ref<AIController> currentCustomer;
  hb::Ref<MoneyPiile> moneyPile;
  hb::Template moneyTemplate;
  hb::Ref<hb::Animator> cashierAnimator;
  hb::Ref<PlayerControl> playerControl;
  bool isTaking = false;
  hb::Ref<hb::AudioSource> audioSource;

  // The customer whose payment runs now (set from the payment's start to its
  // end): its price and place in line are out of everybody else's hands.
  hb::Ref<AIController> payingCustomer;
  // Customers served here so far (the state summary).
  int32_t served = 0;
  // Money priced and sent to the pile here so far (tests check it arrives whole).
  float paid = 0;

  // Prices a stack with the product lines in the scene.
  float Counter(Cart* cart);
  // Prices a stack with the given product lines.
  static float Counter(Cart* cart, const std::vector<ProductLineRate>& lines);
  // The product lines in the scene. Until product lines join the scene this
  // finds none, and every item is priced with multiplier 1.
  static std::vector<ProductLineRate> CollectProductLines();
  // Filled by the product lines once they exist (their component sets it).
  static inline std::function<std::vector<ProductLineRate>()> productLines;

  void TakeMoney();
  hb::Routine TakeMoneyDelay();
  hb::TweenPtr ParabolicMovement(hb::SceneObject* object, hb::Vec3 target, float duration, float height,
                                 std::function<void()> onComplete = {});

  int32_t places() const { return int32_t(linePos.size()); }
  // The world position of line place i (the checkout's own when out of range).
  hb::Vec3 LinePosition(int32_t i) const;

  void Start() override;
  void Update() override;
  void OnTriggerStay(hb::TriggerVolume& other) override;
};
