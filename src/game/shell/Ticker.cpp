#include "game/shell/Ticker.h"

#include "platform/core/Engine.h"

void Ticker::Update() {
  _tickerTimer += hb::Time::deltaTime();
  if (_tickerTimer < tickTime) return;
  _tickerTimer = 0;  // the excess is dropped: a long frame still ticks once
  // A copy: a subscriber may subscribe or leave while the tick runs.
  auto actions = onTickAction;
  for (auto& a : actions)
    if (a) a();
}
