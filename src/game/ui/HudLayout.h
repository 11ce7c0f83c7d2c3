#pragma once
// Lays the HUD out for the window's shape. A phone held upright has height to
// spare: the badge, the experience bar and the money stand in a column on the
// left, the round buttons down the right edge. A landscape window has little
// height, and the top band of the screen is all the HUD may take: everything
// moves into one row along the top edge, a little smaller. Switches when the
// window turns (a live resize too); an entrance still sliding then stops at
// the new places.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace hb {
class Canvas;
class RectTransform;
}  // namespace hb

class HudLayout : public hb::Component {
 public:
  struct Place {
    hb::Ref<hb::RectTransform> rect;
    hb::Vec2 portrait;   // anchored position in an upright window
    hb::Vec2 landscape;  // ... and in a wide one
  };
  hb::Ref<hb::Canvas> canvas;
  std::vector<Place> places;
  // The canvas's reference in an upright window; a wide one divides it by
  // landscapeScale, so every piece shrinks by that much.
  hb::Vec2 reference{1080, 1920};
  float landscapeScale = 0.68f;

  // Puts every piece where the given shape wants it (also called by whoever
  // builds the HUD, so that its entrance slides each piece to its place).
  void Apply(bool landscape);
  bool landscape() const { return landscape_; }

  void Start() override;
  void Update() override;

 private:
  bool applied_ = false;
  bool landscape_ = false;
};
