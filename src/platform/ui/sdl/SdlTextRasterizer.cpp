/*
 * Finds a font file that covers Vietnamese and turns UTF-8 text into RGBA bitmaps, with an
 * optional outline behind the letters. Measuring and rasterising both round the size to whole
 * pixels, split the text at newlines and ask Face for an opened font. Face remembers the path
 * found for a family and weight, and keeps one open font per path, which it switches between sizes
 * and outline widths. Rasterising renders the lines separately and then composites them into one
 * image, outline before fill.
 */
#include "platform/ui/sdl/SdlTextRasterizer.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/Log.h"

namespace hb {

namespace {

// Letters a Vietnamese text cannot do without: ế ư ơ đ ể ộ.
constexpr FcChar32 kVietnamese[] = {0x1EBF, 0x01B0, 0x01A1, 0x0111, 0x1EC3, 0x1ED9};

// One missing letter rejects the font, as does a pattern that carries no character set. The set
// still belongs to the pattern, so it is not freed here.
bool CoversVietnamese(FcPattern* p) {
  FcCharSet* cs = nullptr;
  if (FcPatternGetCharSet(p, FC_CHARSET, 0, &cs) != FcResultMatch || !cs) return false;
  for (FcChar32 c : kVietnamese)
    if (!FcCharSetHasChar(cs, c)) return false;
  return true;
}

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return s;
}

// The best match for a family; `exact` asks the match to be that family.
std::string Match(const std::string& family, bool bold, bool exact, std::string* gotFamily) {
  FcPattern* pat = FcPatternCreate();
  if (!family.empty()) FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pat, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddString(pat, FC_LANG, reinterpret_cast<const FcChar8*>("vi"));
  FcPatternAddString(pat, FC_FONTFORMAT, reinterpret_cast<const FcChar8*>("TrueType"));
  // Both substitutions must come before FcFontMatch: they apply the configuration's rules and fill
  // in the defaults that the matching relies on.
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult res;
  FcPattern* m = FcFontMatch(nullptr, pat, &res);
  std::string path;
  if (m) {
    FcChar8* file = nullptr;
    FcChar8* fam = nullptr;
    FcPatternGetString(m, FC_FAMILY, 0, &fam);
    std::string f = fam ? reinterpret_cast<const char*>(fam) : "";
    // FcFontMatch returns the nearest font it has, even for a family that is not installed, so
    // only comparing names shows a real hit. Case is ignored: "noto sans" accepts "Noto Sans".
    bool familyOk = !exact || Lower(f) == Lower(family);
    if (familyOk && CoversVietnamese(m) && FcPatternGetString(m, FC_FILE, 0, &file) == FcResultMatch && file) {
      // The file string belongs to the pattern, so it is copied before the pattern is destroyed
      // below.
      path = reinterpret_cast<const char*>(file);
      if (gotFamily) *gotFamily = f;
    }
    FcPatternDestroy(m);
  }
  FcPatternDestroy(pat);
  return path;
}

}  // namespace

// Tries the wanted family, then two named fallbacks, then whatever fontconfig offers for the
// weight and language. Each step goes through Match, so even the last one must cover Vietnamese.
// An empty result means no usable font.
static std::string FindFontFileWithFontconfig(const std::string& family, bool bold) {
  if (!FcInit()) {
    Log::Error("Fonts: fontconfig could not be initialised; texts will not be drawn");
    return {};
  }
  std::string got;
  std::string path = Match(family, bold, true, &got);
  if (!path.empty()) return path;
  for (const char* fallback : {"Noto Sans", "DejaVu Sans"}) {
    path = Match(fallback, bold, true, &got);
    if (!path.empty()) {
      Log::Warning("Fonts: '" + family + "' not found (or it lacks Vietnamese); using '" + got + "'");
      return path;
    }
  }
  path = Match("", bold, false, &got);
  if (!path.empty()) {
    Log::Warning("Fonts: '" + family + "' not found; using '" + got + "'");
    return path;
  }
  Log::Error(
      "Fonts: no font covering Vietnamese found through fontconfig (install fonts-noto-core or "
      "fonts-dejavu-core); texts will not be drawn");
  return {};
}

// Fontconfig keeps its parsed configuration and font caches (about 0.7 MB)
// until told to let go, and a game looks up a font or two once: each lookup
// lets go after it (the next one, rare, takes some 10 ms to start it again).
std::string FindFontFile(const std::string& family, bool bold) {
  std::string path = FindFontFileWithFontconfig(family, bold);
  // Safe to release here only because the path is already a plain string and Match has destroyed
  // its patterns.
  FcFini();
  return path;
}

SdlTextRasterizer::SdlTextRasterizer() {
  if (TTF_Init() != 0) {
    Log::Error(std::string("Fonts: SDL_ttf failed to start: ") + TTF_GetError());
    return;
  }
  ttfReady_ = true;
}

// Fonts must be closed while SDL_ttf is still running, so TTF_Quit comes last, and only if the
// start succeeded.
SdlTextRasterizer::~SdlTextRasterizer() {
  for (auto& kv : faces_)
    if (kv.second.font) TTF_CloseFont(kv.second.font);
  if (ttfReady_) TTF_Quit();
}

// An outlined font gets at least one pixel however small the text. For example, outlineWidth 2 at
// 48 pixels gives 2 * 48 / 32 = 3.
int SdlTextRasterizer::OutlinePixels(const Font& font, int px) const {
  if (!font.outline) return 0;
  // outlineWidth is given for a 32-pixel text and grows with the size.
  return std::max(1, int(std::lround(font.outlineWidth * px / 32.0f)));
}

// Returns the shared font for the path, set to this size and outline, or null on failure. The
// pointer stays owned by faces_, and a later call for the same path changes the same font, so
// finish with one setting before asking for another.
TTF_Font* SdlTextRasterizer::Face(const Font& font, int px, int outlinePx) {
  if (!ttfReady_) return nullptr;
  auto pk = std::make_pair(font.family, font.bold);
  auto pit = paths_.find(pk);
  // An empty path is stored too, so a failed search is not repeated for each text.
  if (pit == paths_.end()) pit = paths_.emplace(pk, FindFontFile(font.family, font.bold)).first;
  const std::string& path = pit->second;
  if (path.empty()) return nullptr;
  auto it = faces_.find(path);
  if (it == faces_.end()) {
    OpenFace f{TTF_OpenFont(path.c_str(), px), px, 0};
    if (!f.font)
      Log::Error("Fonts: cannot open '" + path + "': " + TTF_GetError());
    else
      TTF_SetFontHinting(f.font, TTF_HINTING_LIGHT);
    // A font that failed to open is stored as null, so the error is logged once per path and later
    // calls return early.
    it = faces_.emplace(path, f).first;
  }
  OpenFace& f = it->second;
  if (!f.font) return nullptr;
  if (f.px != px) {
    if (TTF_SetFontSize(f.font, px) != 0) {
      Log::Error("Fonts: cannot set '" + path + "' to " + std::to_string(px) + " pixels: " + TTF_GetError());
      return nullptr;
    }
    // Recorded only after success, so a failed resize is tried again on the next call.
    f.px = px;
  }
  if (f.outlinePx != outlinePx) {
    TTF_SetFontOutline(f.font, outlinePx);
    f.outlinePx = outlinePx;
  }
  return f.font;
}

namespace {
// The loop runs one step past the end to push the last line. Empty lines are kept: "a\n" gives "a"
// and "", and an empty string gives one empty line.
std::vector<std::string> SplitLines(const std::string& s) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t i = 0; i <= s.size(); ++i)
    if (i == s.size() || s[i] == '\n') {
      out.push_back(s.substr(start, i - start));
      start = i + 1;
    }
  return out;
}

// Composites an SDL surface "over" the bitmap at (ox, oy).
void Blit(SDL_Surface* src, UiImage& dst, int ox, int oy) {
  // RGBA32 fixes the byte order as red, green, blue, alpha on any platform, which the indexing
  // below depends on.
  SDL_Surface* s = SDL_ConvertSurfaceFormat(src, SDL_PIXELFORMAT_RGBA32, 0);
  if (!s) return;
  SDL_LockSurface(s);
  for (int y = 0; y < s->h; ++y) {
    int dy = oy + y;
    if (dy < 0 || dy >= dst.height) continue;
    const uint8_t* row = static_cast<const uint8_t*>(s->pixels) + size_t(y) * s->pitch;
    for (int x = 0; x < s->w; ++x) {
      int dx = ox + x;
      if (dx < 0 || dx >= dst.width) continue;
      const uint8_t* p = row + x * 4;
      uint8_t* d = &dst.rgba[(size_t(dy) * dst.width + dx) * 4];
      float sa = p[3] / 255.0f, da = d[3] / 255.0f;
      // Colours are stored unpremultiplied, hence the division by the resulting alpha. With both
      // alphas at 0.5, oa is 0.75, and a source of 255 over 0 gives 255 * 0.5 / 0.75 = 170. Where
      // both are transparent the pixel is skipped, which avoids dividing by zero.
      float oa = sa + da * (1 - sa);
      if (oa <= 0) continue;
      for (int k = 0; k < 3; ++k) d[k] = uint8_t(std::lround((p[k] * sa + d[k] * da * (1 - sa)) / oa));
      d[3] = uint8_t(std::lround(oa * 255));
    }
  }
  SDL_UnlockSurface(s);
  SDL_FreeSurface(s);
}

// The colour's own alpha is dropped: glyphs are rendered opaque, with only their edges blended.
SDL_Color ToSdl(Color c) {
  auto u = [](float v) { return Uint8(std::lround(Clamp01(v) * 255)); };
  return {u(c.r), u(c.g), u(c.b), 255};
}
}  // namespace

// Measures with the outline off and adds its width on both sides afterwards, as Rasterize does.
// Without a face it falls back to the estimate. Empty lines add height but no width.
Vec2 SdlTextRasterizer::Measure(const std::string& utf8, const Font& font, float pixelSize) {
  int px = std::max(1, int(std::lround(pixelSize)));
  TTF_Font* face = Face(font, px, 0);
  if (!face) return EstimateTextSize(utf8, &font, pixelSize);
  int o = OutlinePixels(font, px);
  int widest = 0;
  auto lines = SplitLines(utf8);
  for (auto& l : lines) {
    int w = 0, h = 0;
    if (!l.empty() && TTF_SizeUTF8(face, l.c_str(), &w, &h) == 0) widest = std::max(widest, w);
  }
  return {float(widest + 2 * o), float(int(lines.size()) * TTF_FontLineSkip(face) + 2 * o)};
}

UiImagePtr SdlTextRasterizer::Rasterize(const std::string& utf8, const Font& font, float pixelSize, Color color,
                                        TextAlign align) {
  if (utf8.empty()) return nullptr;
  int px = std::max(1, int(std::lround(pixelSize)));
  int o = OutlinePixels(font, px);
  TTF_Font* face = Face(font, px, 0);
  if (!face) return nullptr;
  // Read while the face has no outline, so the line spacing matches the one Measure uses.
  const int skip = TTF_FontLineSkip(face);
  struct Line {
    SDL_Surface* fill = nullptr;
    SDL_Surface* outline = nullptr;
    int width = 0;
  };
  const std::vector<std::string> texts = SplitLines(utf8);
  std::vector<Line> lines(texts.size());
  // Every fill first, then every outline: the face changes its outline once.
  for (size_t i = 0; i < texts.size(); ++i)
    if (!texts[i].empty()) {
      lines[i].fill = TTF_RenderUTF8_Blended(face, texts[i].c_str(), ToSdl(color));
      if (!lines[i].fill) Log::Warning(std::string("Fonts: cannot render a text: ") + TTF_GetError());
    }
  if (TTF_Font* outlineFace = o > 0 ? Face(font, px, o) : nullptr)
    for (size_t i = 0; i < texts.size(); ++i)
      if (!texts[i].empty())
        lines[i].outline = TTF_RenderUTF8_Blended(outlineFace, texts[i].c_str(), ToSdl(font.outlineColor));
  int widest = 0;
  for (Line& l : lines) {
    l.width = l.fill ? l.fill->w + 2 * o : 0;
    if (l.outline) l.width = std::max(l.width, l.outline->w);
    widest = std::max(widest, l.width);
  }
  auto img = std::make_shared<UiImage>();
  img->renderOnly = true;
  img->width = std::max(1, widest);
  // Two lines with a skip of 20 and an outline of 3 give 2 * 20 + 6 = 46 rows.
  img->height = int(lines.size()) * skip + 2 * o;
  img->rgba.assign(size_t(img->width) * img->height * 4, 0);
  bool any = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    Line& l = lines[i];
    // In an image 100 wide, a line of 60 starts at 0 for left, 40 for right and 20 for centre.
    int x = align == TextAlign::Left ? 0 : align == TextAlign::Right ? widest - l.width : (widest - l.width) / 2;
    int y = int(i) * skip;
    if (l.outline) Blit(l.outline, *img, x, y);
    // The outlined glyphs extend o pixels beyond the fill on each side, so the fill moves in by o
    // to sit centred on them.
    if (l.fill) Blit(l.fill, *img, x + o, y + o);
    any = any || l.fill;
    if (l.fill) SDL_FreeSurface(l.fill);
    if (l.outline) SDL_FreeSurface(l.outline);
  }
  // Text made only of newlines, or whose fills all failed, yields null instead of a blank image.
  if (!any) return nullptr;
  return img;
}

std::unique_ptr<TextRasterizer> CreateSdlTextRasterizer() { return std::make_unique<SdlTextRasterizer>(); }

}  // namespace hb
