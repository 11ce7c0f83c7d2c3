#include "platform/render/Terrain.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

namespace hb {
namespace {

// Bilinear resampling of a square grid with `channels` values per sample.
// The source positions and weights of each column and row are worked out
// once (the same expressions, so the same values), not per sample and channel.
std::vector<float> Resample(const std::vector<float>& src, int from, int to, int channels) {
  std::vector<float> out(size_t(to) * size_t(to) * size_t(channels), 0.0f);
  if (from <= 0 || src.empty()) return out;
  struct Tap {
    size_t i0, i1;
    float t;
  };
  std::vector<Tap> taps(static_cast<size_t>(to));
  for (int k = 0; k < to; ++k) {
    const float f = to > 1 ? float(k) * float(from - 1) / float(to - 1) : 0;
    const int k0 = std::min(int(f), from - 1), k1 = std::min(k0 + 1, from - 1);
    taps[size_t(k)] = {size_t(k0), size_t(k1), f - float(k0)};
  }
  const size_t ch = size_t(channels), stride = size_t(from) * ch;
  for (int z = 0; z < to; ++z) {
    const Tap& tz = taps[size_t(z)];
    const float* row0 = src.data() + tz.i0 * stride;
    const float* row1 = src.data() + tz.i1 * stride;
    float* dst = out.data() + size_t(z) * size_t(to) * ch;
    for (int x = 0; x < to; ++x) {
      const Tap& tx = taps[size_t(x)];
      for (size_t c = 0; c < ch; ++c) {
        const float a = Lerp(row0[tx.i0 * ch + c], row0[tx.i1 * ch + c], tx.t);
        const float b = Lerp(row1[tx.i0 * ch + c], row1[tx.i1 * ch + c], tx.t);
        dst[size_t(x) * ch + c] = Lerp(a, b, tz.t);
      }
    }
  }
  return out;
}

bool ValidResolution(int r, const char* what) {
  if (r >= 2 && r <= 4097) return true;
  Log::Warning(std::string("TerrainData: ") + what + " resolution " + std::to_string(r) + " refused (2 to 4097)");
  return false;
}

// Bilinear sample of channel `c` of a square grid spanning 0..1 in u and v.
float SampleGrid(const std::vector<float>& g, int res, int channels, int c, float u, float v) {
  if (res <= 0 || g.empty()) return 0;
  const float fx = Clamp01(u) * float(res - 1), fz = Clamp01(v) * float(res - 1);
  const int x0 = std::min(int(fx), res - 1), z0 = std::min(int(fz), res - 1);
  const int x1 = std::min(x0 + 1, res - 1), z1 = std::min(z0 + 1, res - 1);
  const float tx = fx - float(x0), tz = fz - float(z0);
  auto at = [&](int ix, int iz) { return g[(size_t(iz) * size_t(res) + size_t(ix)) * size_t(channels) + c]; };
  return Lerp(Lerp(at(x0, z0), at(x1, z0), tx), Lerp(at(x0, z1), at(x1, z1), tx), tz);
}

}  // namespace

// ---- heights ------------------------------------------------------------------------

void TerrainData::SetHeights(int resolution, std::vector<float> heights) {
  if (!ValidResolution(resolution, "height map")) return;
  if (heights.size() != size_t(resolution) * size_t(resolution)) {
    Log::Warning("TerrainData: height map of the wrong size ignored");
    return;
  }
  heightRes_ = resolution;
  heights_ = std::move(heights);
  ++version_;
}

void TerrainData::SetHeightmapResolution(int resolution) {
  if (!ValidResolution(resolution, "height map")) return;
  if (resolution == heightRes_) return;
  heights_ = heightRes_ > 0 ? Resample(heights_, heightRes_, resolution, 1)
                            : std::vector<float>(size_t(resolution) * size_t(resolution), 0.0f);
  heightRes_ = resolution;
  ++version_;
}

float TerrainData::GetHeight(int x, int z) const {
  if (heightRes_ <= 0) return 0;
  x = std::clamp(x, 0, heightRes_ - 1);
  z = std::clamp(z, 0, heightRes_ - 1);
  return heights_[size_t(z) * size_t(heightRes_) + size_t(x)];
}

float TerrainData::SampleHeight(float localX, float localZ) const {
  if (size.x <= 0 || size.z <= 0) return 0;
  return SampleGrid(heights_, heightRes_, 1, 0, localX / size.x, localZ / size.z) * size.y;
}

Vec3 TerrainData::SampleNormal(float localX, float localZ) const {
  const float e = heightRes_ > 1 ? size.x / float(heightRes_ - 1) : 1.0f;
  const float hx = SampleHeight(localX + e, localZ) - SampleHeight(localX - e, localZ);
  const float hz = SampleHeight(localX, localZ + e) - SampleHeight(localX, localZ - e);
  return Vec3{-hx, 2 * e, -hz}.Normalized();
}

// ---- splat maps -------------------------------------------------------------------------

void TerrainData::SetAlphamaps(int resolution, std::vector<float> weights) {
  if (!ValidResolution(resolution, "splat map")) return;
  if (layers.empty() || weights.size() != size_t(resolution) * size_t(resolution) * layers.size()) {
    Log::Warning("TerrainData: splat maps of the wrong size ignored");
    return;
  }
  alphaRes_ = resolution;
  alphamaps_ = std::move(weights);
  ++version_;
}

void TerrainData::SetAlphamapResolution(int resolution) {
  if (!ValidResolution(resolution, "splat map")) return;
  if (resolution == alphaRes_) return;
  const int n = std::max<int>(1, int(layers.size()));
  if (alphaRes_ > 0) {
    alphamaps_ = Resample(alphamaps_, alphaRes_, resolution, n);
  } else {
    alphamaps_.assign(size_t(resolution) * size_t(resolution) * size_t(n), 0.0f);
    for (size_t i = 0; i < alphamaps_.size(); i += size_t(n)) alphamaps_[i] = 1;  // all first layer
  }
  alphaRes_ = resolution;
  ++version_;
}

void TerrainData::SampleAlphamap(float localX, float localZ, float* out) const {
  const int n = int(layers.size());
  for (int c = 0; c < n; ++c)
    out[c] = alphaRes_ > 0 ? SampleGrid(alphamaps_, alphaRes_, n, c, localX / size.x, localZ / size.z)
                           : (c == 0 ? 1.0f : 0.0f);
}

Color TerrainData::BaseColorAt(float localX, float localZ) const {
  const int n = int(layers.size());
  if (n == 0) return Color{0.5f, 0.7f, 0.35f, 1};
  std::vector<float> w(static_cast<size_t>(n), 0.0f);
  SampleAlphamap(localX, localZ, w.data());
  float sum = 0;
  Color c{0, 0, 0, 1};
  for (int i = 0; i < n; ++i) {
    const Color mid =
        Color{(layers[i].color.r + layers[i].altColor.r) * 0.5f, (layers[i].color.g + layers[i].altColor.g) * 0.5f,
              (layers[i].color.b + layers[i].altColor.b) * 0.5f, 1};
    c.r += mid.r * w[i];
    c.g += mid.g * w[i];
    c.b += mid.b * w[i];
    sum += w[i];
  }
  if (sum > 0) c = Color{c.r / sum, c.g / sum, c.b / sum, 1};
  return c;
}

// ---- detail ------------------------------------------------------------------------------

void TerrainData::SetDetailLayer(int resolution, std::vector<float> density) {
  if (!ValidResolution(resolution, "detail")) return;
  if (density.size() != size_t(resolution) * size_t(resolution)) {
    Log::Warning("TerrainData: detail layer of the wrong size ignored");
    return;
  }
  detailRes_ = resolution;
  detail_ = std::move(density);
  ++version_;
}

void TerrainData::SetDetailResolution(int resolution, int patchesPerSide) {
  if (!ValidResolution(resolution, "detail")) return;
  if (patchesPerSide < 1 || patchesPerSide > resolution) {
    Log::Warning("TerrainData: " + std::to_string(patchesPerSide) + " detail patches per side refused");
    patchesPerSide = std::clamp(patchesPerSide, 1, resolution);
  }
  if (resolution != detailRes_) {
    // Each density is a share of a cell; a finer grid keeps the grass per area.
    detail_ = detailRes_ > 0 ? Resample(detail_, detailRes_, resolution, 1)
                             : std::vector<float>(size_t(resolution) * size_t(resolution), 0.0f);
    detailRes_ = resolution;
  }
  detailPatches_ = patchesPerSide;
  ++version_;
}

float TerrainData::DetailDensityAt(int x, int z) const {
  if (detailRes_ <= 0 || x < 0 || z < 0 || x >= detailRes_ || z >= detailRes_) return 0;
  return detail_[size_t(z) * size_t(detailRes_) + size_t(x)];
}

// ---- the component ---------------------------------------------------------------------------

std::string Terrain::BuiltinMaterial(const std::string& name) {
  if (name == "Default-Terrain-Standard" || name == "Default-Terrain-Diffuse") return name;
  Log::Warning("Terrain: no built-in material \"" + name + "\"; using Default-Terrain-Standard");
  return "Default-Terrain-Standard";
}

float Terrain::SampleHeight(Vec3 worldPosition) const {
  const Vec3 origin = transform().position();
  if (!terrainData) return origin.y;
  return origin.y + terrainData->SampleHeight(worldPosition.x - origin.x, worldPosition.z - origin.z);
}

int Terrain::LodStep(float distance, float viewHeightPixels, float fovYDegrees) const {
  if (!terrainData || terrainData->heightmapResolution() < 2) return 1;
  const float cell = terrainData->size.x / float(terrainData->heightmapResolution() - 1);
  const float pixelsPerUnit =
      viewHeightPixels / (2.0f * std::tan(fovYDegrees * 0.5f * kDeg2Rad) * std::max(distance, 1.0f));
  // Skipping samples bends the ground by about a quarter of the skipped span.
  int step = 1;
  while (step < 16 && 0.25f * float(step * 2 - 1) * cell * pixelsPerUnit <= heightmapPixelError) step *= 2;
  return step;
}

}  // namespace hb
