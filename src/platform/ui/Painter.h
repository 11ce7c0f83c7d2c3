#pragma once
// A small anti-aliased rasteriser for procedural icons. Shapes are signed
// distance functions (negative inside, in pixels); coverage is taken from the
// distance, so every edge is smooth and an outline is the same shape grown
// by its width. Pixels are straight-alpha RGBA, composited "over".
#include <functional>
#include <optional>
#include <type_traits>
#include <vector>

#include "platform/core/Math.h"

namespace hb {

// A signed distance function. The shapes below also tell how far out they
// reach: outside a box the distance is at least `slope` times the larger of
// the point's two distances to the box along the axes, less `offset`. A fill
// then visits only the pixels that the shape can cover.
class Sdf {
 public:
  struct Reach {
    Vec2 min, max;
    float slope = 1, offset = 0;
  };
  Sdf() = default;
  template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, Sdf> &&
                                              std::is_invocable_r_v<float, const F&, Vec2>>>
  Sdf(F f, std::optional<Reach> reach = std::nullopt) : f_(std::move(f)), reach_(reach) {}
  float operator()(Vec2 p) const { return f_(p); }
  const std::optional<Reach>& reach() const { return reach_; }

 private:
  std::function<float(Vec2)> f_;
  std::optional<Reach> reach_;
};

namespace Shapes {
Sdf Circle(Vec2 c, float r);
Sdf Ellipse(Vec2 c, Vec2 radii);  // approximate distance, fine for fills
Sdf RoundRect(Vec2 min, Vec2 max, float radius);
Sdf Segment(Vec2 a, Vec2 b, float halfWidth);  // a capsule
Sdf Polygon(std::vector<Vec2> points);         // any simple polygon
Sdf Star(Vec2 c, float outer, float inner, int points = 5, float rotationDeg = 0);
Sdf Union(Sdf a, Sdf b);
Sdf Subtract(Sdf a, Sdf b);  // a without b
Sdf Intersect(Sdf a, Sdf b);
Sdf Grow(Sdf a, float by);
}  // namespace Shapes

class Painter {
 public:
  Painter(int width, int height);
  int width() const { return w_; }
  int height() const { return h_; }

  // Fills the shape; `outline` > 0 first fills the shape grown by that many
  // pixels in `outlineColor`.
  void Fill(const Sdf& shape, Color color, float outline = 0, Color outlineColor = {0, 0, 0, 1});
  // Fills with a vertical gradient from `top` to `bottom` across [y0, y1].
  void FillGradient(const Sdf& shape, Color top, Color bottom, float y0, float y1);
  // Straight-alpha RGBA8, rows top to bottom.
  std::vector<uint8_t> ToRgba8() const;
  Color At(int x, int y) const { return px_[size_t(y) * w_ + x]; }

 private:
  void Blend(int x, int y, Color c, float coverage);
  // The pixels the shape may cover: [x0, x1) × [y0, y1).
  void Span(const Sdf& shape, int& x0, int& y0, int& x1, int& y1) const;
  int w_, h_;
  std::vector<Color> px_;  // premultiplied while painting
};

}  // namespace hb
