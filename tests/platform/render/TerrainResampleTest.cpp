#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/core/Random.h"
#include "platform/render/Terrain.h"

using namespace hb;

namespace {

// Bilinear resampling written out sample by sample, as a changed resolution
// must give it.
float Expected(const std::vector<float>& src, int from, int to, int x, int z, int channels = 1, int c = 0) {
  const float fx = float(x) * float(from - 1) / float(to - 1);
  const float fz = float(z) * float(from - 1) / float(to - 1);
  const int x0 = std::min(int(fx), from - 1), z0 = std::min(int(fz), from - 1);
  const int x1 = std::min(x0 + 1, from - 1), z1 = std::min(z0 + 1, from - 1);
  const float tx = fx - float(x0), tz = fz - float(z0);
  auto at = [&](int ix, int iz) {
    return src[(size_t(iz) * size_t(from) + size_t(ix)) * size_t(channels) + size_t(c)];
  };
  const float a = Lerp(at(x0, z0), at(x1, z0), tx), b = Lerp(at(x0, z1), at(x1, z1), tx);
  return Lerp(a, b, tz);
}

}  // namespace

// Heights, splat weights (three layers) and grass densities keep their shape, bit for bit, through a finer
// or a coarser grid.
TEST(TerrainResample, FinerAndCoarserGridsInterpolateTheSamples) {
  struct Case {
    int from, to;
  };
  for (const Case c : {Case{5, 9}, Case{9, 4}, Case{17, 33}, Case{33, 32}, Case{2, 7}}) {
    Random::Seed(uint32_t(c.from * 100 + c.to));
    std::vector<float> grid(size_t(c.from) * size_t(c.from));
    for (float& v : grid) v = Random::Range(0.0f, 1.0f);
    TerrainData d;
    d.SetHeights(c.from, grid);
    d.SetHeightmapResolution(c.to);
    d.SetDetailLayer(c.from, grid);
    d.SetDetailResolution(c.to, 1);
    ASSERT_EQ(d.heightmapResolution(), c.to);
    for (int z = 0; z < c.to; ++z)
      for (int x = 0; x < c.to; ++x) {
        const float want = Expected(grid, c.from, c.to, x, z);
        ASSERT_EQ(d.GetHeight(x, z), want) << c.from << " to " << c.to << " at " << x << "," << z;
        ASSERT_EQ(d.DetailDensityAt(x, z), want) << c.from << " to " << c.to << " at " << x << "," << z;
      }
    std::vector<float> weights(grid.size() * 3);
    for (float& v : weights) v = Random::Range(0.0f, 1.0f);
    d.layers.resize(3);
    d.SetAlphamaps(c.from, weights);
    d.SetAlphamapResolution(c.to);
    ASSERT_EQ(d.alphamapResolution(), c.to);
    for (int z = 0; z < c.to; ++z)
      for (int x = 0; x < c.to; ++x)
        for (int k = 0; k < 3; ++k)
          ASSERT_EQ(d.GetAlphamap(x, z, k), Expected(weights, c.from, c.to, x, z, 3, k))
              << c.from << " to " << c.to << " at " << x << "," << z << " layer " << k;
    // The corners are the source's corners.
    EXPECT_EQ(d.GetHeight(c.to - 1, c.to - 1), grid.back());
    EXPECT_EQ(d.GetHeight(0, 0), grid.front());
  }
}

// A grid raised and then changed again blends from what the first change gave,
// whichever way each step goes; the height under a point follows the grid.
TEST(TerrainResample, ASecondChangeStartsFromTheFirst) {
  struct Case {
    int from, mid, to;
  };
  for (const Case c : {Case{5, 9, 17}, Case{5, 12, 7}, Case{9, 4, 11}}) {
    Random::Seed(uint32_t(c.from * 1000 + c.mid * 10 + c.to));
    std::vector<float> grid(size_t(c.from) * size_t(c.from));
    for (float& v : grid) v = Random::Range(0.0f, 1.0f);
    std::vector<float> mid(size_t(c.mid) * size_t(c.mid));
    for (int z = 0; z < c.mid; ++z)
      for (int x = 0; x < c.mid; ++x) mid[size_t(z) * size_t(c.mid) + size_t(x)] = Expected(grid, c.from, c.mid, x, z);
    TerrainData d;
    d.size = {10, 2, 10};
    d.SetHeights(c.from, grid);
    d.SetHeightmapResolution(c.mid);
    d.SetHeightmapResolution(c.to);
    for (int z = 0; z < c.to; ++z)
      for (int x = 0; x < c.to; ++x)
        ASSERT_EQ(d.GetHeight(x, z), Expected(mid, c.mid, c.to, x, z)) << c.from << ">" << c.mid << ">" << c.to;
    // Out of the grid the edge sample holds; between samples, the blend of the four around.
    EXPECT_EQ(d.GetHeight(-3, c.to + 4), d.GetHeight(0, c.to - 1));
    const float cell = d.size.x / float(c.to - 1);
    EXPECT_FLOAT_EQ(d.SampleHeight(cell * 1.5f, cell), (d.GetHeight(1, 1) + d.GetHeight(2, 1)) * 0.5f * d.size.y);
  }
}
