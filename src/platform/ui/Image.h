#pragma once
// A picture on a canvas: a sprite from the atlas (or a plain colour when no
// sprite is named), tinted by `color`, optionally filled partway.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace hb {

// Rays: a sunburst of `rays` wedges, each fillAmount of its share of the
// turn; the sprite is not used.
enum class ImageFill { None, Horizontal, Radial, Rays };

struct SpriteRef;

class Image : public Component {
 public:
  std::string sprite;  // name in the sprite atlas; empty = plain colour
  Color color{1, 1, 1, 1};
  ImageFill fillMethod = ImageFill::None;
  float fillAmount = 1.0f;  // 0..1 when filled
  int rays = 12;            // wedges of a Rays fill
  float cornerRadius = 0;   // canvas units, for panels and buttons
  bool preserveAspect = false;
  bool raycastTarget = true;  // blocks pointer presses behind it
  Image() = default;
  explicit Image(Color c, std::string spriteName = {}) : sprite(std::move(spriteName)), color(c) {}

 private:
  friend class UiSystem;
  // The atlas entry last found for `sprite`: the layout looks it up for every
  // image every frame, and the name rarely changes.
  uint64_t foundInAtlas_ = 0;
  std::string foundName_;
  const SpriteRef* found_ = nullptr;
};

}  // namespace hb
