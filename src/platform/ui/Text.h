#pragma once
// Text widgets: a HUD text on a canvas and a world-space text (price and stock
// labels). A Font names a face found through fontconfig and whether it is the
// outlined variant; the renderer rasterises it with SDL2_ttf.
#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace hb {

struct Font {
  std::string family;  // fontconfig family, e.g. "DejaVu Sans"
  bool bold = false;
  bool outline = false;       // drawn with an outline around each glyph
  float outlineWidth = 2.0f;  // pixels at a 32-pixel text; grows with the size
  Color outlineColor{0.1f, 0.1f, 0.1f, 1};
};
using FontPtr = std::shared_ptr<const Font>;

// The game's default faces. Both families cover Vietnamese; the rasteriser
// falls back through fontconfig when the asked family is missing.
namespace Fonts {
FontPtr Make(std::string family, bool bold = false, bool outline = false);
FontPtr Plain();     // "Noto Sans" bold
FontPtr Outlined();  // the same with a dark outline
}  // namespace Fonts

enum class TextAlign { Left, Center, Right };

class Text : public Component {
 public:
  std::string text;
  FontPtr font;
  float fontSize = 32;  // reference pixels
  Color color{1, 1, 1, 1};
  TextAlign align = TextAlign::Center;
  bool shrinkToFit = true;  // scale down to the rect's width instead of overflowing
  // Written by the layout: the text's size in canvas units (an estimate when
  // headless, where there is no rasteriser).
  float preferredWidth = 0, preferredHeight = 0;
  // The layout's last estimate and what it was made for: a text on screen is
  // laid out every frame and mostly reads the same.
  struct Estimate {
    std::string text;
    FontPtr font;
    float pixelSize = -1;
    Vec2 size;
  } estimate;
};

class WorldText : public Component {
 public:
  std::string text;
  FontPtr font;
  float worldHeight = 0.5f;  // height of a line in world units
  Color color{1, 1, 1, 1};
  bool faceCamera = true;
  // Drawn over the world, not hidden by what stands in front of it (a label
  // the player reads while a carried stack passes before it).
  bool drawOnTop = false;
};

}  // namespace hb
