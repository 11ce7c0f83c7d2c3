// Flat ground with holes is cut into triangles that cover exactly the cells
// left, and meet one another (across the chunks' edges too, and the plain
// chunks' coarsest grid) only corner to corner: a corner lying inside
// another triangle's edge would open a crack there.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "platform/render/gl/GlTerrain.h"

namespace {

constexpr int N = hb::kGroundChunkCells, kRow = N + 1;
using Point = std::array<int, 2>;  // x, z in samples of the whole ground
using Tri = std::array<Point, 3>;

long Cross(Point a, Point b, Point c) { return long(b[0] - a[0]) * (c[1] - a[1]) - long(b[1] - a[1]) * (c[0] - a[0]); }

// Whether a point lies inside the triangle (a point off every line through
// two samples, so never on an edge).
bool Inside(const Tri& t, double x, double z) {
  auto side = [&](Point a, Point b) { return double(b[0] - a[0]) * (z - a[1]) - double(b[1] - a[1]) * (x - a[0]); };
  const double s0 = side(t[0], t[1]), s1 = side(t[1], t[2]), s2 = side(t[2], t[0]);
  return (s0 > 0 && s1 > 0 && s2 > 0) || (s0 < 0 && s1 < 0 && s2 < 0);
}

TEST(GroundCut, TheCellsLeftAreCoveredOnceWithNoCornerInsideAnEdge) {
  const int side = 3, cells = side * N;
  std::vector<bool> flat(size_t(side * side), true);
  flat[8] = false;  // hills in one corner
  std::vector<uint8_t> hole(size_t(cells * cells), 0);
  auto cut = [&](int x0, int z0, int x1, int z1) {
    for (int z = z0; z < z1; ++z)
      for (int x = x0; x < x1; ++x) hole[size_t(z * cells + x)] = 1;
  };
  cut(20, 25, 41, 37);  // across four chunks' corner
  cut(40, 40, 45, 52);  // inside one chunk, touching that hole's corner
  cut(70, 66, 80, 80);  // in the hills: drawn whole
  cut(0, 70, 5, 90);    // at the ground's edge
  const std::vector<hb::GroundCut> cuts = hb::CutFlatGround(side, flat, hole, cells);

  std::map<int, const hb::GroundCut*> byChunk;
  for (const hb::GroundCut& g : cuts) byChunk[g.chunk] = &g;
  EXPECT_FALSE(byChunk.count(8)) << "hills keep their ground";
  for (int c : {0, 1, 3, 4, 6}) EXPECT_TRUE(byChunk.count(c)) << "chunk " << c << " has holes";

  // Every flat chunk's triangles, the plain ones on the coarsest grid.
  std::vector<Tri> all;
  std::vector<std::vector<Tri>> perChunk(size_t(side * side));
  for (int c = 0; c < side * side; ++c) {
    if (!flat[size_t(c)]) continue;
    const Point o{c % side * N, c / side * N};
    std::vector<Tri>& tris = perChunk[size_t(c)];
    if (byChunk.count(c)) {
      const std::vector<uint32_t>& t = byChunk[c]->triangles;
      ASSERT_EQ(t.size() % 3, 0u);
      for (size_t k = 0; k < t.size(); k += 3) {
        Tri tri;
        for (int j = 0; j < 3; ++j)
          tri[size_t(j)] = {o[0] + int(t[k + size_t(j)] % kRow), o[1] + int(t[k + size_t(j)] / kRow)};
        tris.push_back(tri);
      }
    } else {
      for (int z = 0; z < N; z += N / 2)
        for (int x = 0; x < N; x += N / 2) {
          const Point a{o[0] + x, o[1] + z}, b{a[0] + N / 2, a[1]}, cc{a[0], a[1] + N / 2},
              d{a[0] + N / 2, a[1] + N / 2};
          tris.push_back({a, cc, b});
          tris.push_back({b, cc, d});
        }
    }
    all.insert(all.end(), tris.begin(), tris.end());
  }

  std::set<Point> corners;
  for (const Tri& t : all) corners.insert(t.begin(), t.end());
  int ts = 0;
  for (const Tri& t : all)
    for (int j = 0; j < 3; ++j) {
      const Point p = t[size_t(j)], q = t[size_t((j + 1) % 3)];
      for (const Point& v : corners) {
        if (v == p || v == q || Cross(p, q, v) != 0) continue;
        if (std::min(p[0], q[0]) <= v[0] && v[0] <= std::max(p[0], q[0]) && std::min(p[1], q[1]) <= v[1] &&
            v[1] <= std::max(p[1], q[1]))
          ++ts;
      }
    }
  EXPECT_EQ(ts, 0) << "corners lying inside another triangle's edge";

  // Each cut chunk: its triangles' area is its cells left, every cell left
  // lies under one triangle and no hole's cell under any.
  for (const auto& [c, g] : byChunk) {
    const std::vector<Tri>& tris = perChunk[size_t(c)];
    long area2 = 0;
    for (const Tri& t : tris) area2 += std::labs(Cross(t[0], t[1], t[2]));
    const int x0 = c % side * N, z0 = c / side * N;
    long left = 0;
    for (int z = z0; z < z0 + N; ++z)
      for (int x = x0; x < x0 + N; ++x) {
        const bool isHole = hole[size_t(z * cells + x)] != 0;
        left += isHole ? 0 : 1;
        const long under = std::count_if(tris.begin(), tris.end(),
                                         [&](const Tri& t) { return Inside(t, x + 0.5 + 1e-3, z + 0.5 + 3.1e-4); });
        EXPECT_EQ(under, isHole ? 0 : 1) << "cell " << x << ", " << z << " of chunk " << c;
      }
    EXPECT_EQ(area2, 2 * left) << "chunk " << c;
  }
}

}  // namespace
