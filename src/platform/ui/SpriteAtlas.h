#pragma once
// One RGBA page holding every icon, drawn procedurally at start-up. Images,
// billboards and off-screen markers name their sprite; the renderer samples
// the page with the sprite's uv rect.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/ui/Painter.h"
#include "platform/ui/UiDraw.h"

namespace hb {

struct SpriteRef {
  UiImagePtr image;
  Vec2 uvMin, uvMax;
  int width = 0, height = 0;  // pixels
  int x = 0, y = 0;           // top-left pixel on the page
};

class SpriteAtlas {
 public:
  // The page is `maxPageSize` wide; it starts `firstPageSize` tall and
  // grows a band of rows at a time (up to square) when an icon no longer
  // fits: every row of the page costs its width in memory, and again as a
  // texture, whether icons stand on it or not. Icons are packed on a
  // skyline, each as low as it goes, so small ones fill the gaps beside
  // tall ones.
  explicit SpriteAtlas(int maxPageSize = 1024, int firstPageSize = 256);
  // Paints a w × h icon and packs it into the page; a sprite of the same name
  // is replaced. False (with an error logged) when the page is full at its
  // largest. A grown page keeps every sprite's pixels; their uv rects follow.
  bool Add(const std::string& name, int w, int h, const std::function<void(Painter&)>& paint);
  // Lays every sprite out again, tallest first, each as low as it fits
  // (under an overhang too), when that takes fewer rows: added in the order
  // they are painted, a tall one late finds the rows full of short ones and
  // starts a band of its own. Only while the page still holds its pixels
  // (before the renderer took it); what Find returned stays valid, its place
  // and uv rect follow. Cheap when nothing was added since the last call.
  // True when the page got shorter.
  bool Repack();
  // Sprites are replaced in place and never removed, so what Find returns
  // stays valid (and current) for the atlas's life.
  const SpriteRef* Find(const std::string& name) const;
  // Unique among every atlas made in this process, so a kept lookup can
  // tell the atlas it came from.
  uint64_t id() const { return id_; }
  bool Has(const std::string& name) const { return Find(name) != nullptr; }
  UiImagePtr page() const { return page_; }
  std::vector<std::string> names() const;
  size_t size() const { return sprites_.size(); }
  // Rows of the page taken so far.
  int usedHeight() const { return usedHeight_; }

 private:
  // Where a rect w wide goes (its top-left), lowest first, then leftmost;
  // false when it is wider than the page.
  bool Place(int w, int& x, int& y) const;
  void Occupy(int x, int y, int w, int h);
  bool GrowTo(int rows);
  int maxSize_;
  static inline std::atomic<uint64_t> lastId_{0};
  uint64_t id_ = ++lastId_;
  UiImagePtr page_;
  // The lowest free row of each run of columns, left to right.
  struct Span {
    int x, y, width;
  };
  std::vector<Span> skyline_;
  int usedHeight_ = 0;
  size_t packedCount_ = 0;  // sprites there were at the last Repack
  std::unordered_map<std::string, SpriteRef> sprites_;
  std::vector<std::string> order_;
};

}  // namespace hb
