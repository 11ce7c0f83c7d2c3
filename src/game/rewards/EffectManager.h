#pragma once
// Money and experience earned away from the checkout fly to the HUD as icons
// and are credited when the icon lands. EffectManager starts an icon at the
// screen point of a world object (usually the player), moves it on a bent
// path to the HUD money counter or experience star, and on arrival adds the
// amount, plays a sound and pulses the target. It also holds the effect
// templates other features spawn and shows a short offline notice.
//
// Each GetMoneyEffect / GetExpEffect flies exactly one icon; callers that want
// a stream call it several times. An icon is removed once its arrival step
// has run, or as soon as its flight is stopped before it lands (which credits
// nothing), so flights never pile up under the canvases.
#include <cstdint>
#include <functional>

#include "platform/core/Engine.h"
#include "platform/tween/Tween.h"
#include "platform/ui/RectTransform.h"

class EffectManager : public hb::Component {
 public:
  static inline hb::Ref<EffectManager> instance;
  // Dust puff that running characters leave.
  hb::Template dustTrail;
  // Celebration spawned at an unlock pad when it opens.
  hb::Template rainbowUnlock;
  // The experience icon; its second child carries the image.
  hb::Template star;
  // The HUD experience star: where experience icons land, pulsed on arrival.
  hb::Ref<hb::SceneObject> starEXPBar;
  // The money icon; its second child carries the image.
  hb::Template money;
  // The HUD money counter: where money icons land.
  hb::Ref<hb::SceneObject> MoneyBar;
  // The transient offline text, copied under effectUI.
  hb::Template noInternetText;
  hb::Ref<hb::SceneObject> effectUI;

  // Volume factor of the landing sounds.
  static constexpr float kLandVolume = 0.5f;
  // Sound slots of the landings.
  static constexpr int kMoneySlot = 5;
  static constexpr int kExpSlot = 9;

  void GetExpEffect(float exp, hb::Transform* startPos);
  void GetMoneyEffect(float money, hb::Transform* startPos);
  // Places `obj` at the screen point of `startPos` and flies it to `targetUI`
  // in 1 to 1.5 s; `complete` runs when it lands.
  void MoveFromWorkSpaceToUI(hb::Transform* startPos, hb::RectTransform* targetUI, hb::SceneObject* obj,
                             std::function<void()> complete);
  // Screen-space flight through a random bend within 250 px of the start
  // (Catmull-Rom, in-quad). `height` is not used.
  void ParabolicMovement(hb::SceneObject* go, hb::Vec3 start, hb::Vec3 target, float duration, float height,
                         std::function<void()> OnComplete);
  // Adds `exp` to currentExp over 20 frames, starting the next frame.
  hb::Routine EXPanim(float exp);
  void NoInternet();

  // Icons in the air now (launched, not landed, not dropped).
  static int32_t FlightsInAir();
  // Money credited by landed icons since start (rewards, not sales at the
  // checkout): lets a run tell the shop's takings from the rest.
  static inline double moneyLanded = 0;

  void OnCreate() override;
  void OnDestroy() override;

 private:
  // The icon copy under the first object tagged `canvasTag`, or none.
  hb::SceneObject* Launch(const hb::Template& icon, const char* canvasTag);
};
