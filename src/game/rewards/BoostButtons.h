#pragma once
// The HUD's two boost buttons: refreshed every frame (UIManager's
// UpdateBoostButton), and a press watches a rewarded ad that grants the
// boost's 150 s. With no ad ready the press only shows `noAdNotice`.
#include "platform/core/Engine.h"

class BoostButtons : public hb::Component {
 public:
  static constexpr float kBoostSeconds = 150;
  // A short notice copied under `noticeParent` when no ad can be shown.
  hb::Template noAdNotice;
  hb::Ref<hb::SceneObject> noticeParent;
  // Boosts bought through an ad, for the state summary.
  int32_t incomeBought = 0, speedBought = 0;

  void PressIncome();
  void PressSpeed();

  void Update() override;

 private:
  void Press(bool income);
};
