/*
 * Holds a terrain's height, splat and detail maps as square float grids and answers height,
 * normal, colour and density queries on them. World-space queries start at Terrain, which
 * subtracts its origin and asks TerrainData; that scales local positions to 0..1 and blends the
 * four nearest grid samples. Setters check their input first and bump the version only once a
 * change is accepted. The splat and detail grids may have let their values go, so code that reads
 * or resamples them calls EnsureLayers beforehand.
 */
#include "platform/render/Terrain.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

namespace hb {
namespace {

// Two samples are the fewest that enclose a cell.
bool ValidResolution(int r, const char* what) {
  if (r >= 2 && r <= 4097) return true;
  Log::Warning(std::string("TerrainData: ") + what + " resolution " + std::to_string(r) + " refused (2 to 4097)");
  return false;
}

// Bilinear sample of channel `c` of a square grid spanning 0..1 in u and v.
float SampleGrid(const TerrainGrid& g, int c, float u, float v) {
  const int res = g.resolution();
  if (res <= 0) return 0;
  // Samples sit on the edges, so `res` of them span `res - 1` cells. With 5 samples, u = 0.3 gives
  // fx = 1.2: samples 1 and 2, blended 0.2 of the way. At u = 1 both indices are 4, so nothing
  // past the last sample is read.
  const float fx = Clamp01(u) * float(res - 1), fz = Clamp01(v) * float(res - 1);
  const int x0 = std::min(int(fx), res - 1), z0 = std::min(int(fz), res - 1);
  const int x1 = std::min(x0 + 1, res - 1), z1 = std::min(z0 + 1, res - 1);
  const float tx = fx - float(x0), tz = fz - float(z0);
  auto at = [&](int ix, int iz) { return g.At(ix, iz, c); };
  return Lerp(Lerp(at(x0, z0), at(x1, z0), tx), Lerp(at(x0, z1), at(x1, z1), tx), tz);
}

}  // namespace

// ---- grids --------------------------------------------------------------------------

void TerrainGrid::Assign(int resolution, int channels, std::vector<float> values) {
  // The size of `values` is not checked here; the callers match it to resolution² × channels
  // first. Taps and the released state of the earlier grid are dropped, so a released grid can be
  // assigned anew without restoring it.
  res_ = sourceRes_ = resolution;
  channels_ = std::max(1, channels);
  values_ = std::move(values);
  taps_.clear();
  asAssigned_ = true;
  released_ = false;
}

void TerrainGrid::Release() {
  if (released_ || empty()) return;
  // Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
  // The resolutions and taps stay, so empty() is still false and Restore knows what size to
  // expect.
  std::vector<float>().swap(values_);
  released_ = true;
}

bool TerrainGrid::Restore(std::vector<float> values) {
  if (!released_) return false;
  // Measured at the source's resolution, not res_: a raised grid stores only its source values.
  const size_t size = size_t(sourceRes_) * size_t(sourceRes_) * size_t(channels_);
  const bool fits = values.size() == size;
  // Values of another size would be read out of bounds: zeros instead, for good.
  if (fits)
    values_ = std::move(values);
  else
    values_.assign(size, 0.0f);
  released_ = false;
  // Zeros put in for a misfit do not count as assigned, which keeps ReleaseLayers from letting
  // this grid go again.
  asAssigned_ = fits;
  return fits;
}

float TerrainGrid::At(int x, int z, int c) const {
  if (released_) return 0;
  const size_t ch = size_t(channels_);
  // Channels lie side by side within a sample. In a grid of resolution 4 with 3 channels, x = 1, z
  // = 2, c = 1 is at (2 * 4 + 1) * 3 + 1 = 28.
  if (taps_.empty()) return values_[(size_t(z) * size_t(res_) + size_t(x)) * ch + size_t(c)];
  // The same expressions a resampled copy is made with, so the same values.
  const Tap& tx = taps_[size_t(x)];
  // One tap table serves rows and columns alike, because the grid is square.
  const Tap& tz = taps_[size_t(z)];
  const size_t stride = size_t(sourceRes_) * ch;
  const float* row0 = values_.data() + size_t(tz.i0) * stride;
  const float* row1 = values_.data() + size_t(tz.i1) * stride;
  const float a = Lerp(row0[tx.i0 * ch + size_t(c)], row0[tx.i1 * ch + size_t(c)], tx.t);
  const float b = Lerp(row1[tx.i0 * ch + size_t(c)], row1[tx.i1 * ch + size_t(c)], tx.t);
  return Lerp(a, b, tz.t);
}

// Turns a tapped grid into a plain one at res_. The new values are gathered through At, so the old
// values and taps must stay in place until the loop is done. The result is a blend, hence no
// longer what was assigned, and a maker's values could not replace it.
void TerrainGrid::Materialize() {
  if (taps_.empty()) return;
  std::vector<float> out(size_t(res_) * size_t(res_) * size_t(channels_));
  float* dst = out.data();
  for (int z = 0; z < res_; ++z)
    for (int x = 0; x < res_; ++x)
      for (int c = 0; c < channels_; ++c) *dst++ = At(x, z, c);
  values_ = std::move(out);
  sourceRes_ = res_;
  taps_.clear();
  asAssigned_ = false;
}

void TerrainGrid::Resample(int to) {
  if (to == res_ || res_ <= 0) return;
  // A grid raised twice is blended from what the first raise gave.
  Materialize();
  const int from = res_;
  taps_.resize(size_t(to));
  // Each new row or column notes the two source samples around it and the share of the second.
  // From 3 samples to 5, k = 3 gives f = 1.5: samples 1 and 2, half each. The last, k = 4, lands
  // on sample 2 with a share of 0.
  for (int k = 0; k < to; ++k) {
    const float f = to > 1 ? float(k) * float(from - 1) / float(to - 1) : 0;
    const int k0 = std::min(int(f), from - 1), k1 = std::min(k0 + 1, from - 1);
    taps_[size_t(k)] = {uint32_t(k0), uint32_t(k1), f - float(k0)};
  }
  // Set before Materialize, which sizes its copy by res_.
  res_ = to;
  // Coarser than the source: a copy of its own is the smaller.
  if (to < from) Materialize();
}

// ---- heights ------------------------------------------------------------------------

void TerrainData::SetHeights(int resolution, std::vector<float> heights) {
  // A refused map leaves the old one and the version as they were.
  if (!ValidResolution(resolution, "height map")) return;
  if (heights.size() != size_t(resolution) * size_t(resolution)) {
    Log::Warning("TerrainData: height map of the wrong size ignored");
    return;
  }
  heights_.Assign(resolution, 1, std::move(heights));
  ++version_;
}

void TerrainData::SetHeightmapResolution(int resolution) {
  if (!ValidResolution(resolution, "height map")) return;
  // An unchanged resolution returns before the version bump, so a renderer has no reason to
  // rebuild.
  if (resolution == heights_.resolution()) return;
  if (heights_.empty())
    heights_.Assign(resolution, 1, std::vector<float>(size_t(resolution) * size_t(resolution), 0.0f));
  else
    heights_.Resample(resolution);
  ++version_;
}

float TerrainData::GetHeight(int x, int z) const {
  const int res = heights_.resolution();
  if (res <= 0) return 0;
  return heights_.At(std::clamp(x, 0, res - 1), std::clamp(z, 0, res - 1));
}

float TerrainData::SampleHeight(float localX, float localZ) const {
  // Guards the divisions below. Samples are shares of size.y: with the default height of 40, a
  // sample of 0.5 is 20 units up.
  if (size.x <= 0 || size.z <= 0) return 0;
  return SampleGrid(heights_, 0, localX / size.x, localZ / size.z) * size.y;
}

Vec3 TerrainData::SampleNormal(float localX, float localZ) const {
  const int res = heights_.resolution();
  // One cell's width in world units, used as the reach to either side on both axes.
  const float e = res > 1 ? size.x / float(res - 1) : 1.0f;
  const float hx = SampleHeight(localX + e, localZ) - SampleHeight(localX - e, localZ);
  const float hz = SampleHeight(localX, localZ + e) - SampleHeight(localX, localZ - e);
  // The slopes are hx / 2e and hz / 2e; multiplying the whole vector by 2e avoids the divisions,
  // and normalising removes the factor. Ground rising one unit per unit of x gives (-2e, 2e, 0), a
  // normal leaning 45 degrees toward -x.
  return Vec3{-hx, 2 * e, -hz}.Normalized();
}

// ---- splat maps -------------------------------------------------------------------------

void TerrainData::SetAlphamaps(int resolution, std::vector<float> weights) {
  if (!ValidResolution(resolution, "splat map")) return;
  // `layers` must be filled before this call, since its length sets the number of weights per
  // sample.
  if (layers.empty() || weights.size() != size_t(resolution) * size_t(resolution) * layers.size()) {
    Log::Warning("TerrainData: splat maps of the wrong size ignored");
    return;
  }
  alphamaps_.Assign(resolution, int(layers.size()), std::move(weights));
  ++version_;
}

void TerrainData::SetAlphamapResolution(int resolution) {
  if (!ValidResolution(resolution, "splat map")) return;
  if (resolution == alphamaps_.resolution()) return;
  // A released grid reads as 0, so the values must be back before Resample may blend from them.
  EnsureLayers();
  const int n = std::max<int>(1, int(layers.size()));
  if (!alphamaps_.empty()) {
    alphamaps_.Resample(resolution);
  } else {
    std::vector<float> w(size_t(resolution) * size_t(resolution) * size_t(n), 0.0f);
    // Steps from sample to sample, n weights at a time, setting the first of each.
    for (size_t i = 0; i < w.size(); i += size_t(n)) w[i] = 1;  // all first layer
    alphamaps_.Assign(resolution, n, std::move(w));
  }
  ++version_;
}

void TerrainData::SampleAlphamap(float localX, float localZ, float* out) const {
  EnsureLayers();
  // `out` must have room for layers.size() floats. Without a map the first layer gets full weight;
  // a layer added after the map was set has no channel in it and reads 0.
  const int n = int(layers.size());
  for (int c = 0; c < n; ++c)
    out[c] = alphamaps_.empty()          ? (c == 0 ? 1.0f : 0.0f)
             : c < alphamaps_.channels() ? SampleGrid(alphamaps_, c, localX / size.x, localZ / size.z)
                                         : 0.0f;
}

float TerrainData::GetAlphamap(int x, int z, int layer) const {
  EnsureLayers();
  const int res = alphamaps_.resolution();
  // Positions are clamped to the grid, but a layer outside it reads as no weight.
  if (res <= 0 || layer < 0 || layer >= alphamaps_.channels()) return 0;
  return alphamaps_.At(std::clamp(x, 0, res - 1), std::clamp(z, 0, res - 1), layer);
}

Color TerrainData::BaseColorAt(float localX, float localZ) const {
  const int n = int(layers.size());
  if (n == 0) return Color{0.5f, 0.7f, 0.35f, 1};
  std::vector<float> w(static_cast<size_t>(n), 0.0f);
  SampleAlphamap(localX, localZ, w.data());
  float sum = 0;
  Color c{0, 0, 0, 1};
  for (int i = 0; i < n; ++i) {
    // The noise that mixes a layer's two tones is left out here; their midpoint stands for the
    // layer.
    const Color mid =
        Color{(layers[i].color.r + layers[i].altColor.r) * 0.5f, (layers[i].color.g + layers[i].altColor.g) * 0.5f,
              (layers[i].color.b + layers[i].altColor.b) * 0.5f, 1};
    c.r += mid.r * w[i];
    c.g += mid.g * w[i];
    c.b += mid.b * w[i];
    sum += w[i];
  }
  // Dividing by the sum keeps the brightness right when weights do not add up to 1: 0.5 and 0.25
  // count as two thirds and one third. If all are 0 the colour stays black.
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
  detail_.Assign(resolution, 1, std::move(density));
  ++version_;
}

void TerrainData::SetDetailResolution(int resolution, int patchesPerSide) {
  if (!ValidResolution(resolution, "detail")) return;
  // A bad patch count is clamped and the call goes on, unlike a bad resolution, which ends it.
  if (patchesPerSide < 1 || patchesPerSide > resolution) {
    Log::Warning("TerrainData: " + std::to_string(patchesPerSide) + " detail patches per side refused");
    patchesPerSide = std::clamp(patchesPerSide, 1, resolution);
  }
  EnsureLayers();
  if (resolution != detail_.resolution()) {
    // Each density is a share of a cell; a finer grid keeps the grass per area.
    if (detail_.empty())
      detail_.Assign(resolution, 1, std::vector<float>(size_t(resolution) * size_t(resolution), 0.0f));
    else
      detail_.Resample(resolution);
  }
  // Set even when the resolution is unchanged, so the patches can be regrouped without touching
  // the densities.
  detailPatches_ = patchesPerSide;
  ++version_;
}

float TerrainData::DetailDensityAt(int x, int z) const {
  EnsureLayers();
  const int res = detail_.resolution();
  // Outside the grid there is no grass, where heights would repeat their edge sample.
  if (res <= 0 || x < 0 || z < 0 || x >= res || z >= res) return 0;
  return detail_.At(x, z);
}

// ---- holes ------------------------------------------------------------------------------------

void TerrainData::CutHole(float minX, float minZ, float maxX, float maxZ) {
  // Written as a negated "less than" so that NaN fails it too; the finite checks then catch
  // infinite edges.
  if (!(minX < maxX && minZ < maxZ) || !std::isfinite(minX) || !std::isfinite(minZ) || !std::isfinite(maxX) ||
      !std::isfinite(maxZ)) {
    Log::Warning("TerrainData: an empty hole ignored");
    return;
  }
  holes_.push_back({minX, minZ, maxX, maxZ});
  ++version_;
}

void TerrainData::ClearHoles() {
  if (holes_.empty()) return;
  holes_.clear();
  ++version_;
}

// ---- maps only a renderer reads ---------------------------------------------------------------

bool TerrainData::ReleaseLayers() {
  // Without a maker the values could not be brought back, so they are kept.
  if (!remakeLayers) return false;
  bool released = false;
  // A grid raised once still qualifies, as it keeps its source values; one lowered, or resampled
  // again after a raise, holds blended values and stays.
  for (TerrainGrid* g : {&alphamaps_, &detail_})
    if (!g->empty() && !g->released() && g->asAssigned()) {
      g->Release();
      released = true;
    }
  return released;
}

// Const because plain reads trigger it; the two grids are mutable for this. `remakeLayers` must
// not read these maps through the same object: they still count as released while it runs, and it
// would be called again without end.
void TerrainData::EnsureLayers() const {
  if (!layersReleased()) return;
  // If the maker has been removed since the release, the empty vectors fail the size check and the
  // grids fall back to zeros with an error logged.
  Layers made = remakeLayers ? remakeLayers() : Layers{};
  auto restore = [&](TerrainGrid& g, std::vector<float>& values, const char* what) {
    if (g.released() && !g.Restore(std::move(values)))
      Log::Error(std::string("TerrainData: the ") + what +
                 " made again is not the size of the one let go; it reads as empty from now on");
  };
  restore(alphamaps_, made.alphamaps, "splat map");
  restore(detail_, made.detail, "detail map");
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
  // Only the position is taken off, so a rotation or scale on the object has no effect on the
  // result.
  return origin.y + terrainData->SampleHeight(worldPosition.x - origin.x, worldPosition.z - origin.z);
}

int Terrain::LodStep(float distance, float viewHeightPixels, float fovYDegrees) const {
  if (!terrainData || terrainData->heightmapResolution() < 2) return 1;
  const float cell = terrainData->size.x / float(terrainData->heightmapResolution() - 1);
  // Pixels one world unit covers at this distance: the view's height over the world height it
  // shows there. The floor of 1 on the distance avoids a division by zero. For 1000 pixels, 90
  // degrees and distance 500 that is 1. With cells 1 unit wide and an allowed error of 1, going to
  // step 2 costs 0.25 and to 4 costs 0.75, but 8 would cost 1.75, so the step is 4.
  const float pixelsPerUnit =
      viewHeightPixels / (2.0f * std::tan(fovYDegrees * 0.5f * kDeg2Rad) * std::max(distance, 1.0f));
  // Skipping samples bends the ground by about a quarter of the skipped span.
  int step = 1;
  while (step < 16 && 0.25f * float(step * 2 - 1) * cell * pixelsPerUnit <= heightmapPixelError) step *= 2;
  // A power of two from 1 to 16.
  return step;
}

}  // namespace hb
