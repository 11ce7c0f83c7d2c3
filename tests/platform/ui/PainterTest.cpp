// Fills visit only the pixels a shape can cover: what they paint must be, to
// the bit, what visiting every pixel paints.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "platform/ui/Painter.h"

namespace {

using hb::Color;
using hb::Painter;
using hb::Sdf;
using hb::Vec2;
namespace S = hb::Shapes;

// The same distances with nothing known of their reach.
Sdf Everywhere(const Sdf& s) {
  return [s](Vec2 p) { return s(p); };
}

bool SamePixels(const Painter& a, const Painter& b) {
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const Color ca = a.At(x, y), cb = b.At(x, y);
      if (std::memcmp(&ca, &cb, sizeof ca) != 0) return false;
    }
  return true;
}

TEST(Painter, FillsPaintWhatAFullPassPaints) {
  struct Case {
    const char* what;
    Sdf shape;
    float outline;
  };
  const std::vector<Case> cases = {
      {"circle", S::Circle({40, 30}, 12), 0},
      {"circle over the edge", S::Circle({2, 60}, 20), 3},
      {"thin ellipse", S::Ellipse({50, 40}, {40, 2.5f}), 0},
      {"tall ellipse with an outline", S::Ellipse({30, 40}, {4, 30}), 4},
      {"round rect", S::RoundRect({10, 12}, {70, 40}, 8), 2},
      {"segment", S::Segment({5, 70}, {60, 20}, 3), 1.5f},
      {"star", S::Star({40, 40}, 30, 12, 5, 17), 3},
      {"concave polygon", S::Polygon({{10, 10}, {70, 12}, {40, 30}, {68, 70}, {12, 66}}), 0},
      {"union", S::Union(S::Circle({20, 20}, 9), S::Ellipse({60, 60}, {14, 6})), 2},
      {"hole", S::Subtract(S::Circle({40, 40}, 30), S::Circle({40, 40}, 18)), 0},
      {"intersection", S::Intersect(S::RoundRect({0, 0}, {50, 80}, 4), S::Circle({45, 40}, 25)), 1},
      {"grown", S::Grow(S::Segment({20, 20}, {60, 50}, 1), 6), 0},
      {"shrunk", S::Grow(S::Circle({40, 40}, 20), -8), 0},
      {"shrunk past nothing", S::Grow(S::Circle({40, 40}, 3), -8), 0},
      // Its reach grows slowly outside its box (the thin ellipse), yet well
      // inside, the disc stays.
      {"shrunk union", S::Grow(S::Union(S::Circle({40, 40}, 30), S::Ellipse({40, 70}, {40, 2.5f})), -8), 0},
      {"nested",
       S::Union(S::Union(S::Star({20, 60}, 14, 6), S::Circle({60, 20}, 8)), S::Polygon({{30, 30}, {50, 30}, {40, 45}})),
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Painter reached(80, 80), full(80, 80);
    for (Painter* p : {&reached, &full}) p->Fill(S::Circle({40, 40}, 60), {0.2f, 0.4f, 0.6f, 0.5f});  // a backdrop
    reached.Fill(c.shape, {1, 0.5f, 0.25f, 0.9f}, c.outline, {0, 0, 0, 1});
    // An outline is the shape grown, filled first.
    if (c.outline > 0) full.Fill(Everywhere(S::Grow(c.shape, c.outline)), {0, 0, 0, 1});
    full.Fill(Everywhere(c.shape), {1, 0.5f, 0.25f, 0.9f});
    EXPECT_TRUE(SamePixels(reached, full));
    Painter rg(80, 80), fg(80, 80);
    rg.FillGradient(c.shape, {1, 1, 0, 1}, {0, 0, 1, 0.5f}, 10, 70);
    fg.FillGradient(Everywhere(c.shape), {1, 1, 0, 1}, {0, 0, 1, 0.5f}, 10, 70);
    EXPECT_TRUE(SamePixels(rg, fg)) << "gradient";
  }
}

}  // namespace
