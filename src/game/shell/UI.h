#pragma once
// The boot scene's widget holder: the company screen, the consent panel and
// the loading panel (with its title, version, percent and bar). Any reference
// may be empty; every use skips an empty one.
#include <vector>

#include "platform/core/Component.h"

namespace hb {
class SceneObject;
class Text;
class Slider;
}  // namespace hb

struct SplashSceneUi {
  hb::Ref<hb::SceneObject> companyPanel;
  hb::Ref<hb::SceneObject> privacyPanel;
  std::vector<hb::Ref<hb::Text>> applicationTitle;
};

struct LoadingUi {
  hb::Ref<hb::SceneObject> loadingPanel;
  hb::Ref<hb::Text> loadingPanelApplicationTitle;
  hb::Ref<hb::Text> loadingPanelApplicationVersion;
  hb::Ref<hb::Text> loadingPanelLoadingPercent;
  hb::Ref<hb::Slider> loadingPanelLoadingSlider;
};

class UI : public hb::Component {
 public:
  static inline hb::Ref<UI> instance;
  SplashSceneUi splashUi;
  LoadingUi loadingUi;

  void OnCreate() override;
  void OnDestroy() override;
};
