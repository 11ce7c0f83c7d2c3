#pragma once
// One RGBA page holding every icon, drawn procedurally at start-up. Images,
// billboards and off-screen markers name their sprite; the renderer samples
// the page with the sprite's uv rect.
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
};

class SpriteAtlas {
 public:
  explicit SpriteAtlas(int pageSize = 1024);
  // Paints a w × h icon and packs it into the page; a sprite of the same name
  // is replaced. False (with an error logged) when the page is full.
  bool Add(const std::string& name, int w, int h, const std::function<void(Painter&)>& paint);
  const SpriteRef* Find(const std::string& name) const;
  bool Has(const std::string& name) const { return Find(name) != nullptr; }
  UiImagePtr page() const { return page_; }
  std::vector<std::string> names() const;
  size_t size() const { return sprites_.size(); }

 private:
  UiImagePtr page_;
  int shelfX_ = 0, shelfY_ = 0, shelfH_ = 0;
  std::unordered_map<std::string, SpriteRef> sprites_;
  std::vector<std::string> order_;
};

}  // namespace hb
