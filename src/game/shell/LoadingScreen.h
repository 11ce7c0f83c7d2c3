#pragma once
// The menu scene's loader: the start control shows the loading overlay, and
// two seconds later the bar fills and the gameplay scene loads.
#include "platform/core/Component.h"
#include "platform/core/Routine.h"

namespace hb {
class Image;
class SceneObject;
}  // namespace hb

class LoadingScreen : public hb::Component {
 public:
  hb::Ref<hb::Image> Loading_2_Image;
  hb::Ref<hb::SceneObject> Loading;

  // The start control.
  void play();
  void Loadingbar();
  // The bar's growth follows the time since the app started, so it fills
  // within a few frames however long the menu was up.
  hb::Routine Bar();
  hb::Routine Delay();

  float barValue = 0;  // t of the bar, 0..5
  bool loadBegun = false;
};
