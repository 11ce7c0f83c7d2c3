#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/Log.h"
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

namespace {

// Splat maps (three layers) and grass densities, random, and every value a
// renderer can read of them.
struct LayerMaps {
  std::vector<float> weights, density;
};
LayerMaps RandomMaps(int res, uint32_t seed) {
  Random::Seed(seed);
  LayerMaps m{std::vector<float>(size_t(res) * size_t(res) * 3), std::vector<float>(size_t(res) * size_t(res))};
  for (float& v : m.weights) v = Random::Range(0.0f, 1.0f);
  for (float& v : m.density) v = Random::Range(0.0f, 1.0f);
  return m;
}
std::vector<float> Readings(const TerrainData& d) {
  std::vector<float> out;
  for (int z = 0; z < d.alphamapResolution(); ++z)
    for (int x = 0; x < d.alphamapResolution(); ++x)
      for (int k = 0; k < 3; ++k) out.push_back(d.GetAlphamap(x, z, k));
  for (int z = 0; z < d.detailResolution(); ++z)
    for (int x = 0; x < d.detailResolution(); ++x) out.push_back(d.DetailDensityAt(x, z));
  float w[3];
  d.SampleAlphamap(3.3f, 7.1f, w);
  out.insert(out.end(), w, w + 3);
  const Color base = d.BaseColorAt(6.2f, 1.4f);
  out.insert(out.end(), {base.r, base.g, base.b});
  return out;
}

}  // namespace

// The maps only a renderer reads are let go and made again by their maker on
// the next read, the same to the bit through a raised grid, without a change
// of version; a map no longer as given (raised twice) is kept.
TEST(TerrainLayers, LetGoAndMadeAgainOnTheNextRead) {
  const LayerMaps maps = RandomMaps(9, 77);
  struct Case {
    const char* what;
    bool raiseDetailTwice;
  };
  for (const Case c : {Case{"raised once", false}, Case{"detail raised twice", true}}) {
    TerrainData d;
    d.size = {10, 2, 10};
    d.layers.resize(3);
    d.SetAlphamaps(9, maps.weights);
    d.SetAlphamapResolution(17);
    d.SetDetailLayer(9, maps.density);
    d.SetDetailResolution(13, 1);
    if (c.raiseDetailTwice) d.SetDetailResolution(21, 3);
    int made = 0;
    d.remakeLayers = [&] {
      ++made;
      return TerrainData::Layers{maps.weights, maps.density};
    };
    const std::vector<float> before = Readings(d);
    const uint64_t version = d.version();
    ASSERT_TRUE(d.ReleaseLayers()) << c.what;
    EXPECT_TRUE(d.layersReleased()) << c.what;
    // A detail map blended from an earlier grid is not the maker's: it stays
    // (the maker's, at the first grid's size, would not read the same).
    EXPECT_EQ(Readings(d), before) << c.what;
    EXPECT_FALSE(d.layersReleased()) << c.what;
    EXPECT_EQ(made, 1) << c.what << ": made again once, for the first read";
    EXPECT_EQ(d.version(), version) << c.what;
    // Each time it is let go, one more making.
    ASSERT_TRUE(d.ReleaseLayers()) << c.what;
    EXPECT_EQ(Readings(d), before) << c.what;
    EXPECT_EQ(made, 2) << c.what;
  }
  TerrainData kept;  // no maker: nothing is let go
  kept.layers.resize(3);
  kept.SetAlphamaps(9, maps.weights);
  EXPECT_FALSE(kept.ReleaseLayers());
  EXPECT_FALSE(kept.layersReleased());
}

// A maker that gives maps of another size than those let go: logged, and the
// map reads as empty rather than out of bounds; the other map is unharmed.
TEST(TerrainLayers, AMapMadeAgainAtAnotherSizeReadsAsEmpty) {
  const LayerMaps maps = RandomMaps(9, 78);
  TerrainData d;
  d.layers.resize(3);
  d.SetAlphamaps(9, maps.weights);
  d.SetDetailLayer(9, maps.density);
  d.remakeLayers = [&] { return TerrainData::Layers{std::vector<float>(5), maps.density}; };
  std::vector<std::string> errors;
  const int hook = Log::AddHook([&](LogLevel l, std::string_view t) {
    if (l == LogLevel::Error) errors.emplace_back(t);
  });
  // Twice: the zeros are not the maker's, so the second time only the detail
  // map is let go, and made again right.
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(d.ReleaseLayers());
    for (int z = 0; z < 9; ++z)
      for (int x = 0; x < 9; ++x) {
        ASSERT_EQ(d.GetAlphamap(x, z, 1), 0.0f);
        ASSERT_EQ(d.DetailDensityAt(x, z), maps.density[size_t(z) * 9 + size_t(x)]);
      }
  }
  Log::RemoveHook(hook);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("splat map made again is not the size of the one let go"), std::string::npos) << errors[0];
}
