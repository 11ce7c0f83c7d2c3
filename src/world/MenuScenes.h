#pragma once
// The two scenes before the game: the company screen and the title menu, and
// the debug panel the gameplay scene carries (F1).
#include <memory>
#include <string>

#include "game/shell/LanguageLabel.h"
#include "platform/core/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace world {

// "splash" (build index 0): the company screen, then loads the menu.
void BuildSplashScene();
// "MainMenu" (build index 1): the title and the start button.
void BuildMainMenuScene();
// An overlay canvas with the F1 debug panel (hidden until F1 is pressed).
hb::SceneObject* BuildDebugPanel();

// A loading bar: a slider and a "Loading... 45%" text fed from an asynchronous load.
// The engine's progress stops at 0.9 until the scene activates, so the bar
// shows progress / 0.9. The bar fills no faster than `fillTime` from empty to
// full and never ahead of the real progress; the built scene is held back
// until the bar is full, so the player sees it run to 100 % before the switch.
class LoadingBar : public hb::Component {
 public:
  hb::Ref<hb::Slider> slider;
  hb::Ref<LanguageLabel> percent;
  hb::Ref<hb::SceneObject> group;  // shown while loading
  std::shared_ptr<hb::SceneLoad> load;
  float shown = 0;        // the value on display, 0..1
  float fillTime = 0.8f;  // unscaled seconds for the bar to go from empty to full

  // Starts loading `scene` (replacing the loaded scenes) and shows the bar.
  void Begin(const std::string& scene);
  void Update() override;
  // A bar that goes away mid-load lets its scene through rather than hold it forever.
  void OnDestroy() override;
};

// The company screen: stays `companyScreenTime` seconds, then loads "MainMenu".
class SplashFlow : public hb::Component {
 public:
  float companyScreenTime = 2.0f;
  hb::Ref<LoadingBar> loading;
  hb::Ref<hb::SceneObject> logo;
  bool loadStarted = false;
  void Start() override;
  void Update() override;

 private:
  hb::Routine Run(float wait);
};

// The menu: the start button loads "Haybrook" with the bar; the language
// button switches between English and Vietnamese (the choice is kept).
class MenuFlow : public hb::Component {
 public:
  hb::Ref<hb::Button> startButton;
  hb::Ref<hb::Button> languageButton;
  hb::Ref<LoadingBar> loading;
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
