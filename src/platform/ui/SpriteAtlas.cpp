#include "platform/ui/SpriteAtlas.h"

#include <algorithm>

#include "platform/core/Log.h"

namespace hb {

namespace {
constexpr int kPad = 2;  // keeps bilinear sampling from bleeding neighbours in
}

SpriteAtlas::SpriteAtlas(int maxPageSize, int firstPageSize)
    : maxSize_(maxPageSize), page_(std::make_shared<UiImage>()) {
  page_->width = std::max(1, maxPageSize);
  page_->height = std::max(1, std::min(firstPageSize, maxPageSize));
  page_->rgba.assign(size_t(page_->width) * size_t(page_->height) * 4, 0);
  page_->renderOnly = true;
  // A white sprite first: plain quads and the renderer's untextured draws can share the page.
  Add("white", 4, 4, [](Painter& p) { p.Fill([](Vec2) { return -10.0f; }, {1, 1, 1, 1}); });
  Add("circle", 64, 64, [](Painter& p) { p.Fill(Shapes::Circle({32, 32}, 30), {1, 1, 1, 1}); });
}

bool SpriteAtlas::Grow() {
  const int h = page_->height;
  if (h * 2 > maxSize_) return false;
  // Rows run the full width, so the page grows downwards: the pixels stay
  // where they are and only the v of each sprite halves (exactly).
  if (!page_->pixelsReleased) page_->rgba.resize(size_t(page_->width) * size_t(h) * 2 * 4, 0);
  page_->height = h * 2;
  page_->version++;
  for (auto& [n, ref] : sprites_) {
    ref.uvMin.y *= 0.5f;
    ref.uvMax.y *= 0.5f;
  }
  return true;
}

bool SpriteAtlas::Add(const std::string& name, int w, int h, const std::function<void(Painter&)>& paint) {
  if (w <= 0 || h <= 0 || w + 2 * kPad > maxSize_ || h + 2 * kPad > maxSize_) {
    Log::Error("SpriteAtlas: sprite '" + name + "' has an impossible size");
    return false;
  }
  if (shelfX_ + w + 2 * kPad > page_->width) {
    shelfX_ = 0;
    shelfY_ += shelfH_;
    shelfH_ = 0;
  }
  while (shelfY_ + h + 2 * kPad > page_->height)
    if (!Grow()) {
      Log::Error("SpriteAtlas: page full, sprite '" + name + "' not added");
      return false;
    }
  Painter painter(w, h);
  paint(painter);
  std::vector<uint8_t> px = painter.ToRgba8();
  int ox = shelfX_ + kPad, oy = shelfY_ + kPad;
  // Once the renderer holds the page (and let its pixels go) a sprite goes
  // to it as a patch of its own.
  UiImage::Patch* patch = nullptr;
  if (page_->pixelsReleased) {
    patch = &page_->patches.emplace_back();
    patch->x = ox - kPad;
    patch->y = oy - kPad;
    patch->width = w + 2 * kPad;
    patch->height = h + 2 * kPad;
    patch->rgba.resize(size_t(patch->width) * size_t(patch->height) * 4);
  }
  // Copy with the edge pixels repeated into the padding.
  for (int y = -kPad; y < h + kPad; ++y) {
    int sy = std::clamp(y, 0, h - 1);
    for (int x = -kPad; x < w + kPad; ++x) {
      int sx = std::clamp(x, 0, w - 1);
      const uint8_t* s = &px[(size_t(sy) * w + sx) * 4];
      uint8_t* d = patch ? &patch->rgba[(size_t(y + kPad) * size_t(patch->width) + size_t(x + kPad)) * 4]
                         : &page_->rgba[(size_t(oy + y) * page_->width + (ox + x)) * 4];
      std::copy(s, s + 4, d);
    }
  }
  shelfX_ += w + 2 * kPad;
  shelfH_ = std::max(shelfH_, h + 2 * kPad);
  page_->version++;
  SpriteRef ref;
  ref.image = page_;
  ref.width = w;
  ref.height = h;
  ref.uvMin = {float(ox) / page_->width, float(oy) / page_->height};
  ref.uvMax = {float(ox + w) / page_->width, float(oy + h) / page_->height};
  if (!sprites_.count(name)) order_.push_back(name);
  sprites_[name] = ref;
  return true;
}

const SpriteRef* SpriteAtlas::Find(const std::string& name) const {
  auto it = sprites_.find(name);
  return it == sprites_.end() ? nullptr : &it->second;
}

std::vector<std::string> SpriteAtlas::names() const { return order_; }

}  // namespace hb
