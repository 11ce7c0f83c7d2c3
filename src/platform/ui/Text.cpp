/*
 * Holds the shared default fonts and a text size guess that needs no rasteriser. EstimateTextSize
 * splits the text at newlines, counts the code points of each line with Utf8Length, and scales the
 * widest line and the line count by the pixel size.
 */
#include "platform/ui/Text.h"

#include <algorithm>

#include "platform/ui/TextRasterizer.h"

namespace hb {

namespace Fonts {
FontPtr Make(std::string family, bool bold, bool outline) {
  auto f = std::make_shared<Font>();
  f->family = std::move(family);
  f->bold = bold;
  f->outline = outline;
  return f;
}
FontPtr Plain() {
  static FontPtr f = Make("Noto Sans", true, false);
  return f;
}
FontPtr Outlined() {
  static FontPtr f = [] {
    auto o = std::make_shared<Font>(*Plain());
    o->outline = true;
    o->outlineWidth = 3.0f;
    o->outlineColor = Color::Hex(0x2B2440);
    return FontPtr(o);
  }();
  return f;
}
}  // namespace Fonts

int Utf8Length(std::string_view s) {
  int n = 0;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte's high bits give the sequence length; a stray continuation byte falls to the
    // last case and counts as one.
    size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    // A truncated sequence counts its lead byte alone.
    size_t k = 1;
    while (k < len && i + k < s.size() && (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80) ++k;
    i += k;
    ++n;
  }
  return n;
}

Vec2 EstimateTextSize(const std::string& utf8, const Font* font, float pixelSize) {
  // Headless, every text on screen is measured so every frame: each line is
  // counted in place rather than copied out.
  const std::string_view all(utf8);
  int lines = 1, widest = 0, cur = 0;
  size_t start = 0;
  for (size_t i = 0; i <= all.size(); ++i) {
    // The pass at i == size closes the last line. "ab\ncde" at 32 pixels gives 2 lines, widest 3:
    // 52.8 by 80 before any outline.
    if (i == all.size() || all[i] == '\n') {
      cur = Utf8Length(all.substr(start, i - start));
      widest = std::max(widest, cur);
      if (i < utf8.size()) ++lines;
      start = i + 1;
    }
  }
  float extra = font && font->outline ? 2 * font->outlineWidth : 0;
  return {widest * 0.55f * pixelSize + extra, lines * 1.25f * pixelSize + extra};
}

}  // namespace hb
