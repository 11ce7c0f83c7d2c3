#pragma once
// The prize table of a fortune wheel popup: writes the eight labels on the
// wheel and turns the prize number the wheel stopped on into the prize.
// Money follows the price of the pad offered now (P, captured when the popup
// opens), experience the experience needed for the next level (X, read when
// the prize is paid). Money and experience fly to the HUD as a stream of
// icons and are credited in equal shares as each one lands.
//
// The first-run wheel (`first`) has its own labels and two prizes of its
// own; when it closes it offers the first pad and brings the bottom bar back.
#include <cstdint>
#include <functional>

#include "platform/core/Engine.h"
#include "platform/ui/Text.h"

class GameManager;

class SpinRewardControler : public hb::Component {
 public:
  hb::Ref<hb::Text> prizeText1, prizeText2, prizeText3, prizeText4, prizeText5, prizeText6, prizeText7, prizeText8;
  hb::Template money;
  hb::Template exp;
  hb::Ref<hb::SceneObject> moneyPos;
  hb::Ref<hb::SceneObject> expPos;
  float price = 0;
  float maxExp = 0;
  hb::Ref<GameManager> gameManager;
  static constexpr const char* MultiplierForReset = "MultiplierRef";
  bool first = false;
  // Money this wheel's prizes have credited so far (for accounting checks).
  float moneyPaid = 0;

  static constexpr int kMoneySoundSlot = 5;
  static constexpr int kExpSoundSlot = 9;
  static constexpr float kBoostSeconds = 150;

  // The prize for a prize number: an action to run now. Asking has no effect.
  std::function<void()> GetPrice(float prize);
  std::function<void()> GetFirstPrice(float prize);
  // Captures P and X and writes the regular labels.
  void UpdatePrize();
  // Writes the first-run labels.
  void FirstPrize();
  // Flies `times` icons of `iconTemplate` one per frame to `destination`;
  // each adds amount / times on landing (type 0 money, 1 experience).
  hb::Routine MakePrize(hb::Template iconTemplate, hb::Ref<hb::SceneObject> destination, int32_t times, float amount,
                        int32_t type);
  // Moves `icon` on a bent Catmull-Rom path from `start` to `target` in
  // `duration` s (in-quad) and calls `onArrival` when it lands.
  void ParabolicMovement(hb::SceneObject* icon, hb::Vec3 start, hb::Vec3 target, float duration, float height,
                         std::function<void()> onArrival);

  // The price of the pad offered now, or 0 when there is none.
  float CurrentPadPrice() const;

  void OnEnable() override;
  void Start() override;
  void OnDisable() override;

 private:
  std::function<void()> MoneyPrize(float amount, int32_t times);
  std::function<void()> ExpPrize(float fraction, int32_t times);
  std::function<void()> BoostOrSpin(float prize);
  hb::Text* Label(int k) const;
};
