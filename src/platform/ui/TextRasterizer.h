#pragma once
// Turns a line of UTF-8 text into pixels. The windowed runtime supplies one
// (SDL2_ttf, shaped with HarfBuzz, faces found through fontconfig); headless
// runs have none, and texts are laid out with EstimateTextSize instead.
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/Math.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiDraw.h"

namespace hb {

class TextRasterizer {
 public:
  virtual ~TextRasterizer() = default;
  // Size in pixels of the text at `pixelSize` (line height × lines, widest line).
  virtual Vec2 Measure(const std::string& utf8, const Font& font, float pixelSize) = 0;
  // An RGBA bitmap of the text in `color` (and the font's outline colour);
  // lines split at '\n' are aligned within the bitmap by `align`. Null when
  // no face could be found or the text is empty.
  virtual UiImagePtr Rasterize(const std::string& utf8, const Font& font, float pixelSize, Color color,
                               TextAlign align = TextAlign::Center) = 0;
};

// Count of code points in a UTF-8 string (malformed bytes count one each).
int Utf8Length(std::string_view utf8);
// A rasteriser-free estimate: average glyph width 0.55 em, line height 1.25 em.
Vec2 EstimateTextSize(const std::string& utf8, const Font* font, float pixelSize);

}  // namespace hb
