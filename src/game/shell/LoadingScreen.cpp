/*
 * Runs the overlay, bar and scene load as timed steps: play() waits two seconds, then Bar and
 * Delay run side by side, and Bar requests the scene once it is full.
 */
#include "game/shell/LoadingScreen.h"

#include "platform/core/Engine.h"
#include "platform/ui/Image.h"

void LoadingScreen::play() {
  if (hb::SceneObject* o = Loading.get()) o->SetActive(true);
  Invoke([this] { Loadingbar(); }, 2.0f);
}

void LoadingScreen::Loadingbar() {
  StartRoutine(Bar());
  StartRoutine(Delay());
}

hb::Routine LoadingScreen::Bar() {
  barValue = 0;
  auto fill = [this](float v) {
    if (hb::Image* img = Loading_2_Image.get()) img->fillAmount = v;
  };
  for (;;) {
    co_await hb::EndOfFrame();
    // Eight seconds after app start each frame adds about 2, so the second frame reaches 4 and
    // takes the half-second pause below.
    barValue += 0.25f * float(hb::Time::realtimeSinceStartup());
    fill(barValue / 5.0f);
    if (barValue >= 5) break;
    if (barValue >= 4) {
      co_await hb::Wait(0.5f);
      barValue = 5;
      fill(1);
      break;
    }
  }
  loadBegun = true;
  hb::Engine::Get().LoadSceneAsync("Haybrook");
}

hb::Routine LoadingScreen::Delay() {
  co_await hb::Wait(2.0f);
  hb::Engine::Get().SetActiveScene(1);
}
