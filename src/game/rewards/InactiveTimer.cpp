/*
 * Each frame compares one of the game manager's timers with `time`, shows the ring inside the
 * warning window while `draggable` is set, and clears the timers when the ring runs out.
 */
#include "game/rewards/InactiveTimer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "game/core/GameManager.h"

void InactiveTimer::Show(bool on) {
  for (hb::Component* c : {static_cast<hb::Component*>(bg.get()), static_cast<hb::Component*>(image.get()),
                           static_cast<hb::Component*>(text.get()), static_cast<hb::Component*>(adIcon.get())})
    if (c) c->object()->SetActive(on);
}

void InactiveTimer::Update() {
  GameManager* g = GameManager::instance.get();
  if (!g) return;
  const float T = time;
  const float x = play ? g->playTimer : g->inactiveTimer;
  const bool active = x >= T - kWarnSeconds && g->draggable;
  float fill = 1;
  if (active) {
    if (!play) g->playTimer = T;
    Show(true);
    fill = std::clamp(1 - (x - (T - kWarnSeconds)) / kWarnSeconds, 0.0f, 1.0f);
    // With T = 30 and x = 27.5 the ring is half full and the label reads 2 + 1 = 3.
    if (text) text->text = std::to_string(int(T - x) + 1);  // whole part, toward zero
  } else {
    Show(false);
  }
  if (image) image->fillAmount = fill;
  // The fill stays 1 outside the warning window, so this needs x to have reached T.
  if (fill <= 0) {
    g->inactiveTimer = 0;
    g->playTimer = 0;
    if (image) image->fillAmount = 1;
    g->interTimer = 0;
    Show(false);
  }
}
