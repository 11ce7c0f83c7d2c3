#pragma once
// The UI's output for the renderer: a flat list of screen-space quads in
// draw order, built once per frame by UiSystem. Images are CPU-side RGBA
// bitmaps (sprite atlas pages, rasterised text); the renderer uploads each
// one to a texture and re-uploads when `version` changes.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Math.h"

namespace hb {

struct UiImage {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4, rows top to bottom, straight alpha
  uint64_t version = 1;       // bump after changing the pixels

  // Nothing but the renderer reads these pixels: once it holds them as a
  // texture it may let them go (on a software rasteriser the texture is a
  // second copy in main memory). Set by whoever makes the image.
  bool renderOnly = false;
  // True once the renderer let the pixels go: `rgba` is empty from then on,
  // and whoever changes the image adds patches instead (a taller image keeps
  // its rows; what is below them starts out clear).
  bool pixelsReleased = false;
  struct Patch {
    int x = 0, y = 0, width = 0, height = 0;
    std::vector<uint8_t> rgba;
  };
  std::vector<Patch> patches;  // applied in order, then dropped by the renderer
  void ReleasePixels() {
    std::vector<uint8_t>().swap(rgba);
    pixelsReleased = true;
  }
};
using UiImagePtr = std::shared_ptr<UiImage>;

// Rays: `rays` even wedges from the centre out to the inscribed circle, soft
// edged, each `fillAmount` of its share of the turn, in the colour (a
// sunburst drawn as shapes: only the wedges are shaded, with no image tap).
enum class UiFill : uint8_t { None, Horizontal, Radial, Rays };

struct UiQuad {
  Vec2 min, max;  // window pixels, y down
  Color color{1, 1, 1, 1};
  UiImagePtr image;  // none: a plain coloured quad
  Vec2 uvMin{0, 0}, uvMax{1, 1};
  UiFill fill = UiFill::None;
  float fillAmount = 1.0f;  // 0..1: horizontal from the left, radial clockwise from the top
  int rays = 0;             // wedges of a Rays fill
  float cornerRadius = 0;   // pixels, for rounded panels and buttons
  int clipIndex = -1;       // index into UiDrawList::clips, or -1
  float angle = 0;          // degrees, clockwise on screen about the quad's centre (spinning wheels)
};

struct UiClip {
  Vec2 min, max;  // scroll views clip their content
};

struct UiDrawList {
  std::vector<UiQuad> quads;
  std::vector<UiClip> clips;
  void Clear() {
    quads.clear();
    clips.clear();
  }
};

}  // namespace hb
