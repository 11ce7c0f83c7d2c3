#include "platform/ui/Painter.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace hb {

namespace {
float Dot2(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
}  // namespace

namespace Shapes {

namespace {
using Reach = Sdf::Reach;
std::optional<Reach> Box(bool known, Vec2 mn, Vec2 mx, float slope = 1) {
  if (!known || !(mn.x <= mx.x && mn.y <= mx.y && slope > 0 && std::isfinite(mn.x + mn.y + mx.x + mx.y)))
    return std::nullopt;
  return Reach{mn, mx, slope, 0};
}
}  // namespace

Sdf Circle(Vec2 c, float r) {
  return {[=](Vec2 p) { return (p - c).Length() - r; }, Box(r >= 0, c - Vec2{r, r}, c + Vec2{r, r})};
}

Sdf Ellipse(Vec2 c, Vec2 radii) {
  // Outside its box the scaled distance grows at least as fast as the
  // smaller radius over the larger.
  const float lo = std::min(radii.x, radii.y), hi = std::max(radii.x, radii.y);
  return {[=](Vec2 p) {
            Vec2 d = p - c;
            float k = std::sqrt((d.x * d.x) / (radii.x * radii.x) + (d.y * d.y) / (radii.y * radii.y));
            // Scaled by the smaller radius: exact on the axes, close enough elsewhere.
            return (k - 1) * std::min(radii.x, radii.y);
          },
          Box(lo > 0, c - radii, c + radii, lo / hi)};
}

Sdf RoundRect(Vec2 mn, Vec2 mx, float r) {
  Vec2 c = (mn + mx) * 0.5f, h = (mx - mn) * 0.5f;
  r = std::min({r, h.x, h.y});
  return {[=](Vec2 p) {
            float qx = std::fabs(p.x - c.x) - (h.x - r), qy = std::fabs(p.y - c.y) - (h.y - r);
            float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
            return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
          },
          Box(r >= 0, mn, mx)};
}

Sdf Segment(Vec2 a, Vec2 b, float hw) {
  const Vec2 mn{std::min(a.x, b.x) - hw, std::min(a.y, b.y) - hw}, mx{std::max(a.x, b.x) + hw, std::max(a.y, b.y) + hw};
  return {[=](Vec2 p) {
            Vec2 pa = p - a, ba = b - a;
            float l2 = Dot2(ba, ba);
            float t = l2 > 0 ? Clamp01(Dot2(pa, ba) / l2) : 0;
            return (pa - ba * t).Length() - hw;
          },
          Box(hw >= 0, mn, mx)};
}

Sdf Polygon(std::vector<Vec2> v) {
  // Outside the corners' box no edge crosses the point's row to its right, so
  // the point is outside and the distance is to the nearest edge.
  Vec2 mn{1e30f, 1e30f}, mx{-1e30f, -1e30f};
  bool known = !v.empty();
  for (Vec2 p : v) {
    known = known && std::isfinite(p.x) && std::isfinite(p.y);
    mn = {std::min(mn.x, p.x), std::min(mn.y, p.y)};
    mx = {std::max(mx.x, p.x), std::max(mx.y, p.y)};
  }
  // Each edge's own figures worked out once; the nearest edge is found by
  // squared distance and one square root taken (the root keeps the order, so
  // the distance is the same to the bit).
  struct Edge {
    Vec2 from, to, along;
    float l2;
  };
  std::vector<Edge> edges;
  for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
    const Vec2 e = v[j] - v[i];
    edges.push_back({v[i], v[j], e, Dot2(e, e)});
  }
  return {[edges = std::move(edges)](Vec2 p) {
            float d2 = std::numeric_limits<float>::infinity();
            bool inside = false;
            for (const Edge& edge : edges) {
              const Vec2 vi = edge.from, e = edge.along, w = p - vi;
              float t = edge.l2 > 0 ? Clamp01(Dot2(w, e) / edge.l2) : 0;
              const Vec2 q = w - e * t;
              d2 = std::min(d2, q.x * q.x + q.y * q.y);
              if (((vi.y > p.y) != (edge.to.y > p.y)) && (p.x < e.x * (p.y - vi.y) / e.y + vi.x)) inside = !inside;
            }
            const float d = edges.empty() ? 1e9f : std::min(1e9f, std::sqrt(d2));
            return inside ? -d : d;
          },
          Box(known, mn, mx)};
}

Sdf Star(Vec2 c, float outer, float inner, int points, float rotationDeg) {
  std::vector<Vec2> v;
  for (int i = 0; i < points * 2; ++i) {
    float a = (rotationDeg + 180.0f * i / points) * kDeg2Rad;
    float r = (i % 2 == 0) ? outer : inner;
    v.push_back({c.x + r * std::sin(a), c.y - r * std::cos(a)});
  }
  return Polygon(std::move(v));
}

Sdf Union(Sdf a, Sdf b) {
  std::optional<Reach> reach;
  if (a.reach() && b.reach()) {
    const Reach &ra = *a.reach(), &rb = *b.reach();
    reach = Reach{{std::min(ra.min.x, rb.min.x), std::min(ra.min.y, rb.min.y)},
                  {std::max(ra.max.x, rb.max.x), std::max(ra.max.y, rb.max.y)},
                  std::min(ra.slope, rb.slope),
                  std::max(ra.offset, rb.offset)};
  }
  return {[=](Vec2 p) { return std::min(a(p), b(p)); }, reach};
}
Sdf Subtract(Sdf a, Sdf b) {
  std::optional<Reach> reach = a.reach();
  return {[=](Vec2 p) { return std::max(a(p), -b(p)); }, reach};
}
Sdf Intersect(Sdf a, Sdf b) {
  // At least as far as either: the smaller reach holds.
  std::optional<Reach> reach = a.reach() ? a.reach() : b.reach();
  if (a.reach() && b.reach()) {
    auto area = [](const Reach& r) { return (r.max.x - r.min.x) * (r.max.y - r.min.y); };
    if (area(*b.reach()) < area(*a.reach())) reach = b.reach();
  }
  return {[=](Vec2 p) { return std::max(a(p), b(p)); }, reach};
}
Sdf Grow(Sdf a, float by) {
  std::optional<Reach> reach = a.reach();
  if (reach) reach->offset += by;
  return {[=](Vec2 p) { return a(p) - by; }, reach};
}

}  // namespace Shapes

Painter::Painter(int width, int height)
    : w_(std::max(1, width)), h_(std::max(1, height)), px_(size_t(w_) * h_, Color{0, 0, 0, 0}) {}

void Painter::Blend(int x, int y, Color c, float cov) {
  if (cov <= 0) return;
  float a = c.a * std::min(cov, 1.0f);
  Color& d = px_[size_t(y) * w_ + x];
  d.r = c.r * a + d.r * (1 - a);
  d.g = c.g * a + d.g * (1 - a);
  d.b = c.b * a + d.b * (1 - a);
  d.a = a + d.a * (1 - a);
}

void Painter::Span(const Sdf& shape, int& x0, int& y0, int& x1, int& y1) const {
  x0 = y0 = 0;
  x1 = w_;
  y1 = h_;
  const std::optional<Sdf::Reach>& r = shape.reach();
  if (!r) return;
  // Beyond this the distance is at least 1.5: no coverage, with a pixel's
  // worth to spare for rounding.
  // Inside the box nothing is known.
  const double out = std::max(0.0, (1.5 + double(r->offset)) / double(r->slope));
  if (!std::isfinite(out)) return;
  // A pixel's centre is at x + 0.5.
  auto lo = [&](double edge, int n) { return int(std::clamp(std::floor(edge - out - 0.5), 0.0, double(n))); };
  auto hi = [&](double edge, int n) { return int(std::clamp(std::ceil(edge + out + 0.5), 0.0, double(n))); };
  x0 = lo(r->min.x, w_);
  x1 = hi(r->max.x, w_);
  y0 = lo(r->min.y, h_);
  y1 = hi(r->max.y, h_);
}

void Painter::Fill(const Sdf& shape, Color color, float outline, Color outlineColor) {
  if (outline > 0) Fill(Shapes::Grow(shape, outline), outlineColor);
  int x0, y0, x1, y1;
  Span(shape, x0, y0, x1, y1);
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) Blend(x, y, color, 0.5f - shape({x + 0.5f, y + 0.5f}));
}

void Painter::FillGradient(const Sdf& shape, Color top, Color bottom, float y0, float y1) {
  int fx0, fy0, fx1, fy1;
  Span(shape, fx0, fy0, fx1, fy1);
  for (int y = fy0; y < fy1; ++y) {
    float t = y1 > y0 ? Clamp01((y + 0.5f - y0) / (y1 - y0)) : 0;
    Color c{Lerp(top.r, bottom.r, t), Lerp(top.g, bottom.g, t), Lerp(top.b, bottom.b, t), Lerp(top.a, bottom.a, t)};
    for (int x = fx0; x < fx1; ++x) Blend(x, y, c, 0.5f - shape({x + 0.5f, y + 0.5f}));
  }
}

std::vector<uint8_t> Painter::ToRgba8() const {
  std::vector<uint8_t> out(size_t(w_) * h_ * 4);
  for (size_t i = 0; i < px_.size(); ++i) {
    const Color& c = px_[i];
    float a = c.a;
    // Rounded half away from zero as lround does; exact for these
    // non-negative values without the library call.
    auto u8 = [](float v) {
      const float y = Clamp01(v) * 255.0f;
      return y >= 0.5f ? uint8_t(int(double(y) + 0.5)) : uint8_t(0);
    };
    out[i * 4 + 0] = a > 0 ? u8(c.r / a) : 0;
    out[i * 4 + 1] = a > 0 ? u8(c.g / a) : 0;
    out[i * 4 + 2] = a > 0 ? u8(c.b / a) : 0;
    out[i * 4 + 3] = u8(a);
  }
  return out;
}

}  // namespace hb
