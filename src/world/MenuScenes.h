#pragma once
// The two scenes before the game: the company screen and the title menu, and
// the debug panel the gameplay scene carries (F1).
#include <memory>
#include <string>

#include "game/shell/LanguageLabel.h"
#include "game/shell/LoadingScreen.h"
#include "platform/core/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace world {

// "splash" (build index 0): the company screen, the consent panel on the first
// run, then the menu loads (SplashScene.cpp).
void BuildSplashScene();
// "MainMenu" (build index 1): the title and the start button.
void BuildMainMenuScene();
// An overlay canvas with the F1 debug panel (hidden until F1 is pressed).
hb::SceneObject* BuildDebugPanel();

// The menu: the start button hands over to the loader (LoadingScreen), whose
// overlay and bar then load "Haybrook"; the language button switches between
// English and Vietnamese (the choice is kept).
class MenuFlow : public hb::Component {
 public:
  hb::Ref<hb::Button> startButton;
  hb::Ref<hb::Button> languageButton;
  hb::Ref<LoadingScreen> loading;
  hb::Ref<hb::SceneObject> logo;
  void Play();
  void SwitchLanguage();
  void Update() override;
};

// Frames per second, frame time, object counts and a Vietnamese sample in
// the plain and the outlined font; F1 shows and hides it.
class DebugPanel : public hb::Component {
 public:
  hb::Ref<hb::SceneObject> panel;
  hb::Ref<hb::Text> stats;
  float refreshInterval = 0.25f;
  // Set by runs that step frames at a fixed game time (screenshots): the
  // panel then names the step instead of a frame rate it does not measure.
  static inline double fixedStep = 0;
  void Update() override;

 private:
  float sinceRefresh_ = 1e9f;
  int frames_ = 0;
  double realAtRefresh_ = 0;
};

// The sample line the debug panel shows in both fonts.
inline constexpr const char* kVietnameseSample = "Tiếng Việt: người chơi, điểm số";

}  // namespace world
