#pragma once
// Lays the bottom bar's buttons out around the ad banner. In a window wide
// enough to hold them beside the banner, they stand left and right of it, on
// its line: the bar then takes no height of its own, and nothing the view
// frames above the banner (a pad, the parked car, a label low in the middle)
// can lie under a button. Otherwise (an upright phone, a squarer window) they
// stand in their row above the banner. Follows a live resize; while the banner
// is away (being rebuilt, or gone for good) the last layout holds.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace hb {
class Canvas;
class RectTransform;
class SceneObject;
}  // namespace hb
class HudLayout;

class BottomBarLayout : public hb::Component {
 public:
  struct Piece {
    hb::Ref<hb::RectTransform> rect;
    hb::Vec2 row;  // its anchored position in the row above the banner
    int side;      // beside the banner: −1 left of it, +1 right
  };
  // The bar's pieces; on each side they keep their order from left to right.
  std::vector<Piece> pieces;
  // The banner's canvas, looked up by name (it comes and goes).
  std::string bannerName;
  // The HUD's layout, which holds where the bar itself rests in each shape,
  // and its canvas.
  hb::Ref<HudLayout> hud;
  float gap = 30;     // canvas units between pieces, and from the banner
  float margin = 28;  // ... from the window's edge

  bool beside() const { return beside_; }

  void LateUpdate() override;

 private:
  // The banner's rect on screen, if it is laid out now.
  bool BannerRect(hb::Vec2& min, hb::Vec2& max);
  void Place(bool beside, hb::Vec2 bannerMin, hb::Vec2 bannerMax, hb::Vec2 screen);
  hb::Ref<hb::SceneObject> banner_;
  float lookup_ = 0;
  bool beside_ = false;
  hb::Vec2 placedFor_;  // the window size of the last layout beside the banner
};
