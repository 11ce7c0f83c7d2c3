/*
 * Packs painted sprites into one page image that grows in height up to a limit. Add finds a spot
 * through Place, extends the page with GrowTo when the spot runs past its bottom, marks it with
 * Occupy and copies the painted pixels in with a padded border. They share the skyline, which
 * holds the first free row under what fills each stretch of columns. Repack rearranges the stored
 * sprites into fewer rows, and can do so only until the page's pixels are released.
 */
#include "platform/ui/SpriteAtlas.h"

#include <algorithm>

#include "platform/core/Log.h"

namespace hb {

namespace {
constexpr int kPad = 2;        // keeps bilinear sampling from bleeding neighbours in
constexpr int kGrowRows = 32;  // the page grows by whole bands of this many rows
}  // namespace

SpriteAtlas::SpriteAtlas(int maxPageSize, int firstPageSize)
    : maxSize_(maxPageSize), page_(std::make_shared<UiImage>()) {
  // The width is fixed at the maximum from the start; only the height changes later, so u
  // coordinates survive growth.
  page_->width = std::max(1, maxPageSize);
  page_->height = std::max(1, std::min(firstPageSize, maxPageSize));
  page_->rgba.assign(size_t(page_->width) * size_t(page_->height) * 4, 0);
  skyline_.push_back({0, 0, page_->width});
  page_->renderOnly = true;
  // A white sprite first: plain quads and the renderer's untextured draws can share the page.
  Add("white", 4, 4, [](Painter& p) { p.Fill([](Vec2) { return -10.0f; }, {1, 1, 1, 1}); });
  Add("circle", 64, 64, [](Painter& p) { p.Fill(Shapes::Circle({32, 32}, 30), {1, 1, 1, 1}); });
}

// Tries the left edge of each skyline span and takes the spot with the smallest top row, the
// leftmost on a tie. With the white sprite's 8 × 8 block at x = 0, the circle's 68-wide block
// would start at row 8 there but at row 0 from x = 8, so it goes to x = 8. Returns false when the
// width fits nowhere.
bool SpriteAtlas::Place(int w, int& x, int& y) const {
  int bestTop = -1;
  for (size_t i = 0; i < skyline_.size(); ++i) {
    const int left = skyline_[i].x;
    if (left + w > page_->width) break;
    int top = 0;
    for (size_t j = i; j < skyline_.size() && skyline_[j].x < left + w; ++j) top = std::max(top, skyline_[j].y);
    if (bestTop < 0 || top < bestTop) {
      bestTop = top;
      x = left;
    }
  }
  y = bestTop;
  return bestTop >= 0;
}

// Rebuilds the skyline with the block's span at y + h, cutting the spans it covers. push drops
// empty remainders and merges neighbours at the same row, so the spans stay ordered from left to
// right, as Place needs.
void SpriteAtlas::Occupy(int x, int y, int w, int h) {
  std::vector<Span> next;
  next.reserve(skyline_.size() + 2);
  auto push = [&](Span s) {
    if (s.width <= 0) return;
    if (!next.empty() && next.back().y == s.y && next.back().x + next.back().width == s.x)
      next.back().width += s.width;
    else
      next.push_back(s);
  };
  bool placed = false;
  for (const Span& s : skyline_) {
    if (s.x + s.width <= x || s.x >= x + w) {
      if (s.x >= x + w && !placed) {
        push({x, y + h, w});
        placed = true;
      }
      push(s);
      continue;
    }
    push({s.x, s.y, x - s.x});  // what is left of the rect
    if (!placed) {
      push({x, y + h, w});
      placed = true;
    }
    push({x + w, s.y, s.x + s.width - (x + w)});  // and right of it
  }
  if (!placed) push({x, y + h, w});
  skyline_ = std::move(next);
  usedHeight_ = std::max(usedHeight_, y + h);
}

bool SpriteAtlas::GrowTo(int rows) {
  if (rows > maxSize_) return false;
  // Rounds up to whole bands within the maximum: 33 rows become 64.
  const int h = std::min(maxSize_, (rows + kGrowRows - 1) / kGrowRows * kGrowRows);
  // Rows run the full width, so the page grows downwards: the pixels stay
  // where they are and each sprite's v follows the new height.
  if (!page_->pixelsReleased) page_->rgba.resize(size_t(page_->width) * size_t(h) * 4, 0);
  page_->height = h;
  page_->version++;
  for (auto& [n, ref] : sprites_) {
    ref.uvMin.y = float(ref.y) / float(h);
    ref.uvMax.y = float(ref.y + ref.height) / float(h);
  }
  return true;
}

bool SpriteAtlas::Add(const std::string& name, int w, int h, const std::function<void(Painter&)>& paint) {
  // The padding counts on both sides, so a 64 × 64 sprite needs 68 × 68.
  if (w <= 0 || h <= 0 || w + 2 * kPad > maxSize_ || h + 2 * kPad > maxSize_) {
    Log::Error("SpriteAtlas: sprite '" + name + "' has an impossible size");
    return false;
  }
  int px0 = 0, py0 = 0;
  if (!Place(w + 2 * kPad, px0, py0) || (py0 + h + 2 * kPad > page_->height && !GrowTo(py0 + h + 2 * kPad))) {
    Log::Error("SpriteAtlas: page full, sprite '" + name + "' not added");
    return false;
  }
  Occupy(px0, py0, w + 2 * kPad, h + 2 * kPad);
  Painter painter(w, h);
  paint(painter);
  std::vector<uint8_t> px = painter.ToRgba8();
  int ox = px0 + kPad, oy = py0 + kPad;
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
  page_->version++;
  SpriteRef ref;
  ref.image = page_;
  ref.width = w;
  ref.height = h;
  ref.x = ox;
  ref.y = oy;
  ref.uvMin = {float(ox) / page_->width, float(oy) / page_->height};
  ref.uvMax = {float(ox + w) / page_->width, float(oy + h) / page_->height};
  // A name added again replaces its entry but stays listed once, so Repack handles each entry a
  // single time.
  if (!sprites_.count(name)) order_.push_back(name);
  sprites_[name] = ref;
  return true;
}

// Packs the sprites afresh and returns whether the page got shorter. packedCount_ is set before
// the outcome is known, so a failed attempt is not repeated until another name is added.
bool SpriteAtlas::Repack() {
  if (page_->pixelsReleased || order_.size() == packedCount_) return false;
  packedCount_ = order_.size();
  std::vector<SpriteRef*> refs;
  refs.reserve(order_.size());
  for (const std::string& n : order_) refs.push_back(&sprites_[n]);
  // Tallest first, then widest; the stable sort keeps equal sizes in the order they were added.
  std::stable_sort(refs.begin(), refs.end(), [](const SpriteRef* a, const SpriteRef* b) {
    return a->height != b->height ? a->height > b->height : a->width > b->width;
  });
  // The free space as maximal rectangles (they overlap); each sprite takes
  // the place where its bottom is lowest, then the leftmost.
  struct Rect {
    int x, y, w, h;
  };
  std::vector<Rect> free{{0, 0, page_->width, maxSize_}}, placed;
  placed.reserve(refs.size());
  int used = 0;
  for (const SpriteRef* r : refs) {
    const int w = r->width + 2 * kPad, h = r->height + 2 * kPad;
    const Rect* best = nullptr;
    for (const Rect& f : free)
      if (w <= f.w && h <= f.h && (!best || f.y + h < best->y + h || (f.y + h == best->y + h && f.x < best->x)))
        best = &f;
    if (!best) return false;  // cannot happen while the layout now fits; kept as it is
    const Rect at{best->x, best->y, w, h};
    placed.push_back(at);
    used = std::max(used, at.y + h);
    std::vector<Rect> next;
    for (const Rect& f : free) {
      if (at.x >= f.x + f.w || at.x + w <= f.x || at.y >= f.y + f.h || at.y + h <= f.y) {
        next.push_back(f);
        continue;
      }
      // Cuts the free rectangle into up to four strips that may overlap, each keeping its full
      // height or width. A 4 × 4 block in the top left corner of a free 10 × 10 leaves 6 × 10 to
      // the right and 10 × 6 below.
      if (at.x > f.x) next.push_back({f.x, f.y, at.x - f.x, f.h});
      if (at.x + w < f.x + f.w) next.push_back({at.x + w, f.y, f.x + f.w - at.x - w, f.h});
      if (at.y > f.y) next.push_back({f.x, f.y, f.w, at.y - f.y});
      if (at.y + h < f.y + f.h) next.push_back({f.x, at.y + h, f.w, f.y + f.h - at.y - h});
    }
    free.clear();
    for (size_t i = 0; i < next.size(); ++i) {
      const Rect& a = next[i];
      bool inside = false;
      for (size_t j = 0; j < next.size() && !inside; ++j) {
        const Rect& b = next[j];
        // Comparing the indices keeps the first of several identical rectangles; by containment
        // alone they would remove one another.
        inside = j != i && b.x <= a.x && b.y <= a.y && b.x + b.w >= a.x + a.w && b.y + b.h >= a.y + a.h &&
                 (j < i || b.x != a.x || b.y != a.y || b.w != a.w || b.h != a.h);
      }
      if (!inside) free.push_back(a);
    }
  }
  const int rows = std::min(maxSize_, (used + kGrowRows - 1) / kGrowRows * kGrowRows);
  // The page, sprites and skyline are still untouched here, so a packing that saves no rows can
  // simply be dropped.
  if (rows >= page_->height) return false;
  // Each sprite's block, its padding included, moves whole.
  const size_t width = size_t(page_->width);
  std::vector<uint8_t> px(width * size_t(rows) * 4, 0);
  for (size_t i = 0; i < refs.size(); ++i) {
    SpriteRef& r = *refs[i];
    const Rect& at = placed[i];
    // The entry still holds its old position, so this copy must come before r.x and r.y change.
    for (int y = 0; y < at.h; ++y)
      std::copy_n(&page_->rgba[(size_t(r.y - kPad + y) * width + size_t(r.x - kPad)) * 4], size_t(at.w) * 4,
                  &px[(size_t(at.y + y) * width + size_t(at.x)) * 4]);
    r.x = at.x + kPad;
    r.y = at.y + kPad;
    r.uvMin = {float(r.x) / float(page_->width), float(r.y) / float(rows)};
    r.uvMax = {float(r.x + r.width) / float(page_->width), float(r.y + r.height) / float(rows)};
  }
  page_->rgba = std::move(px);
  page_->height = rows;
  page_->version++;
  // Sprites added later go on the skyline over what stands now.
  std::vector<int> top(width, 0);
  // Each column's top becomes the bottom edge of its lowest block; gaps higher up are not offered
  // to later sprites.
  for (const Rect& at : placed)
    for (int x = at.x; x < at.x + at.w; ++x) top[size_t(x)] = std::max(top[size_t(x)], at.y + at.h);
  skyline_.clear();
  for (int x = 0; x < page_->width; ++x) {
    if (!skyline_.empty() && skyline_.back().y == top[size_t(x)])
      skyline_.back().width++;
    else
      skyline_.push_back({x, top[size_t(x)], 1});
  }
  usedHeight_ = used;
  return true;
}

// Points at the stored entry, which GrowTo and Repack update in place, or is null for an unknown
// name.
const SpriteRef* SpriteAtlas::Find(const std::string& name) const {
  auto it = sprites_.find(name);
  return it == sprites_.end() ? nullptr : &it->second;
}

std::vector<std::string> SpriteAtlas::names() const { return order_; }

}  // namespace hb
