#include "platform/ui/Painter.h"

#include <algorithm>
#include <cmath>

namespace hb {

namespace {
float Dot2(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
}  // namespace

namespace Shapes {

Sdf Circle(Vec2 c, float r) {
  return [=](Vec2 p) { return (p - c).Length() - r; };
}

Sdf Ellipse(Vec2 c, Vec2 radii) {
  return [=](Vec2 p) {
    Vec2 d = p - c;
    float k = std::sqrt((d.x * d.x) / (radii.x * radii.x) + (d.y * d.y) / (radii.y * radii.y));
    // Scaled by the smaller radius: exact on the axes, close enough elsewhere.
    return (k - 1) * std::min(radii.x, radii.y);
  };
}

Sdf RoundRect(Vec2 mn, Vec2 mx, float r) {
  Vec2 c = (mn + mx) * 0.5f, h = (mx - mn) * 0.5f;
  r = std::min({r, h.x, h.y});
  return [=](Vec2 p) {
    float qx = std::fabs(p.x - c.x) - (h.x - r), qy = std::fabs(p.y - c.y) - (h.y - r);
    float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
  };
}

Sdf Segment(Vec2 a, Vec2 b, float hw) {
  return [=](Vec2 p) {
    Vec2 pa = p - a, ba = b - a;
    float l2 = Dot2(ba, ba);
    float t = l2 > 0 ? Clamp01(Dot2(pa, ba) / l2) : 0;
    return (pa - ba * t).Length() - hw;
  };
}

Sdf Polygon(std::vector<Vec2> v) {
  return [v = std::move(v)](Vec2 p) {
    float d = 1e9f;
    bool inside = false;
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
      Vec2 e = v[j] - v[i], w = p - v[i];
      float l2 = Dot2(e, e);
      float t = l2 > 0 ? Clamp01(Dot2(w, e) / l2) : 0;
      d = std::min(d, (w - e * t).Length());
      if (((v[i].y > p.y) != (v[j].y > p.y)) && (p.x < (v[j].x - v[i].x) * (p.y - v[i].y) / (v[j].y - v[i].y) + v[i].x))
        inside = !inside;
    }
    return inside ? -d : d;
  };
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
  return [=](Vec2 p) { return std::min(a(p), b(p)); };
}
Sdf Subtract(Sdf a, Sdf b) {
  return [=](Vec2 p) { return std::max(a(p), -b(p)); };
}
Sdf Intersect(Sdf a, Sdf b) {
  return [=](Vec2 p) { return std::max(a(p), b(p)); };
}
Sdf Grow(Sdf a, float by) {
  return [=](Vec2 p) { return a(p) - by; };
}

}  // namespace Shapes

Painter::Painter(int width, int height) : w_(std::max(1, width)), h_(std::max(1, height)), px_(size_t(w_) * h_, Color{0, 0, 0, 0}) {}

void Painter::Blend(int x, int y, Color c, float cov) {
  if (cov <= 0) return;
  float a = c.a * std::min(cov, 1.0f);
  Color& d = px_[size_t(y) * w_ + x];
  d.r = c.r * a + d.r * (1 - a);
  d.g = c.g * a + d.g * (1 - a);
  d.b = c.b * a + d.b * (1 - a);
  d.a = a + d.a * (1 - a);
}

void Painter::Fill(const Sdf& shape, Color color, float outline, Color outlineColor) {
  if (outline > 0) Fill(Shapes::Grow(shape, outline), outlineColor);
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x) Blend(x, y, color, 0.5f - shape({x + 0.5f, y + 0.5f}));
}

void Painter::FillGradient(const Sdf& shape, Color top, Color bottom, float y0, float y1) {
  for (int y = 0; y < h_; ++y) {
    float t = y1 > y0 ? Clamp01((y + 0.5f - y0) / (y1 - y0)) : 0;
    Color c{Lerp(top.r, bottom.r, t), Lerp(top.g, bottom.g, t), Lerp(top.b, bottom.b, t), Lerp(top.a, bottom.a, t)};
    for (int x = 0; x < w_; ++x) Blend(x, y, c, 0.5f - shape({x + 0.5f, y + 0.5f}));
  }
}

std::vector<uint8_t> Painter::ToRgba8() const {
  std::vector<uint8_t> out(size_t(w_) * h_ * 4);
  for (size_t i = 0; i < px_.size(); ++i) {
    const Color& c = px_[i];
    float a = c.a;
    auto u8 = [](float v) { return uint8_t(std::lround(Clamp01(v) * 255.0f)); };
    out[i * 4 + 0] = a > 0 ? u8(c.r / a) : 0;
    out[i * 4 + 1] = a > 0 ? u8(c.g / a) : 0;
    out[i * 4 + 2] = a > 0 ? u8(c.b / a) : 0;
    out[i * 4 + 3] = u8(a);
  }
  return out;
}

}  // namespace hb
