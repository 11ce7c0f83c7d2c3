#pragma once
// A ring that counts down the last 5 s before a threshold of the game
// manager's play timer (`play`) or idle timer is reached, then resets the
// timers. It shows no ad itself. The idle timer stops at 30, so an idle
// countdown with a threshold above 30 never completes.
#include "platform/core/Engine.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

class InactiveTimer : public hb::Component {
 public:
  hb::Ref<hb::Image> image;
  hb::Ref<hb::Image> bg;
  hb::Ref<hb::Text> text;
  hb::Ref<hb::Image> adIcon;
  float time = 30;
  bool play = false;

  static constexpr float kWarnSeconds = 5;

  void Update() override;

 private:
  void Show(bool on);
};
