#pragma once
// Text through SDL2_ttf (FreeType, shaped with HarfBuzz), faces found through
// fontconfig. Windowed runtime only; the UI system takes it through
// UiSystem::SetTextRasterizer(CreateSdlTextRasterizer()).
#include <map>
#include <memory>
#include <string>

#include "platform/ui/TextRasterizer.h"

typedef struct _TTF_Font TTF_Font;

namespace hb {

// The font file fontconfig picks for a family, checked to cover Vietnamese.
// When the family is missing it falls back to Noto Sans, then DejaVu Sans,
// then any face that covers Vietnamese, with a warning; "" (and an error)
// when there is none at all.
std::string FindFontFile(const std::string& family, bool bold);

class SdlTextRasterizer : public TextRasterizer {
 public:
  SdlTextRasterizer();
  ~SdlTextRasterizer() override;
  bool ready() const { return ttfReady_; }
  // Font files open: each is one face, whatever sizes it is drawn at.
  size_t openFaces() const { return faces_.size(); }

  Vec2 Measure(const std::string& utf8, const Font& font, float pixelSize) override;
  UiImagePtr Rasterize(const std::string& utf8, const Font& font, float pixelSize, Color color,
                       TextAlign align = TextAlign::Center) override;

 private:
  // The font's face set to a size (and outline, 0 for none), good until the
  // next call; null when no file was found. One face per file, set to each
  // size as it is asked for: a face of its own per size held the file's
  // tables and shaping caches once per size.
  TTF_Font* Face(const Font& font, int px, int outlinePx);
  int OutlinePixels(const Font& font, int px) const;

  bool ttfReady_ = false;
  std::map<std::pair<std::string, bool>, std::string> paths_;
  struct OpenFace {
    TTF_Font* font = nullptr;
    int px = 0, outlinePx = 0;
  };
  std::map<std::string, OpenFace> faces_;  // by file
};

std::unique_ptr<TextRasterizer> CreateSdlTextRasterizer();

}  // namespace hb
