#pragma once
// The root of a UI tree. An overlay canvas covers the window: its units are
// reference pixels, scaled so that the reference resolution's shorter side
// fills the window's shorter side (a 1080 × 1920 portrait reference reads the
// same on a portrait phone and on a landscape desktop window). In world terms
// an overlay's units are screen pixels: its object sits at the window centre
// with the scale factor as its scale, so a child's position() is its pivot in
// screen pixels (origin bottom-left, y up). A world canvas is placed by its own
// transform and RectTransform (sizeDelta in canvas units) and drawn projected
// through the main camera.
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/ui/RectTransform.h"

namespace hb {

enum class CanvasMode { Overlay, World };

class Canvas : public Component {
 public:
  CanvasMode mode = CanvasMode::Overlay;
  Vec2 referenceResolution{1080, 1920};
  int sortingOrder = 0;  // higher draws on top (and is hit first)
  // Pixels of text rasterised per canvas unit on a world canvas.
  float worldTextResolution = 1.0f;

  // Written by the layout: window pixels per canvas unit (overlay).
  float scaleFactor = 1;
  // Written by the layout: what the canvas handed its children in its last
  // pass, to tell whether they may be placed as they were.
  struct LayoutMemo {
    uint64_t pass = 0, pastPass = 0;
    UiRect rect;
    Mat4 world, viewProjection;
    Vec2 screen;
    const void* camera = nullptr;
    bool overlay = false;
  } layoutMemo;

  // Scale factor for a window size.
  float ScaleFor(Vec2 screen) const;
  // Puts an overlay's own transform on the screen at once, so that children
  // placed by world position before the first layout land where they should.
  void OnEnable() override;
  // Lays the canvas out now so that positions read in Start are already right.
  void Start() override;
};

}  // namespace hb
