// The ground of the gameplay scene: a height-map terrain, flat wherever the
// game is played and rising into rolling hills beyond, painted with four
// layers (meadow grass, lush grass, trodden earth, dry hillside) and grown
// with waving grass clumps where nobody walks.
#include "world/TerrainSection.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "game/shell/OptimizeTerrain.h"
#include "platform/core/Engine.h"
#include "platform/render/Terrain.h"
#include "world/BuildHelpers.h"
#include "world/Environment.h"
#include "world/EventsSection.h"
#include "world/GoodsLayout.h"

namespace world {
namespace {

using hb::Color;
using hb::Vec3;

constexpr float kTerrainSize = 400;
constexpr float kTerrainHeight = 40;
constexpr int kHeightRes = 257, kAlphaRes = 256, kDetailRes = 512;
// The hills begin this far out (a box distance from the centre) and are full
// height another 40 units on.
constexpr float kFlatHalf = 62, kHillRamp = 40;

// Smooth value noise, independent of the game's random source.
float Hash(int x, int z, int seed) {
  uint32_t h = uint32_t(x) * 374761393u + uint32_t(z) * 668265263u + uint32_t(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return float((h ^ (h >> 16)) & 0xFFFFFF) / float(0xFFFFFF);
}
float Noise(float x, float z, int seed) {
  const int ix = int(std::floor(x)), iz = int(std::floor(z));
  const float fx = x - float(ix), fz = z - float(iz);
  const float sx = fx * fx * (3 - 2 * fx), sz = fz * fz * (3 - 2 * fz);
  return hb::Lerp(hb::Lerp(Hash(ix, iz, seed), Hash(ix + 1, iz, seed), sx),
                  hb::Lerp(Hash(ix, iz + 1, seed), Hash(ix + 1, iz + 1, seed), sx), sz);
}
float Fbm(float x, float z, int seed, int octaves = 4) {
  float v = 0, a = 0.5f, f = 1, total = 0;
  for (int o = 0; o < octaves; ++o, a *= 0.5f, f *= 2) {
    v += a * Noise(x * f, z * f, seed + o);
    total += a;
  }
  return v / total;
}
float Smooth(float e0, float e1, float x) {
  const float t = hb::Clamp01((x - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}

// World x, z of a grid sample.
struct Grid {
  int res;
  float At(int i) const { return -kTerrainSize * 0.5f + float(i) * kTerrainSize / float(res - 1); }
};

// 0 where the game is played, 1 on the hills.
float HillMask(float x, float z) {
  const float box = std::max(std::fabs(x), std::fabs(z + 4));
  float m = Smooth(kFlatHalf, kFlatHalf + kHillRamp, box);
  // The road runs out flat through the hills on both sides.
  m *= Smooth(kRoadWidth * 0.5f + 3, kRoadWidth * 0.5f + 14, std::fabs(z - kRoadZ));
  return m;
}

float HeightAt(float x, float z) {
  const float m = HillMask(x, z);
  if (m <= 0) return 0;
  const float hills = 4 + 14 * Fbm(x / 38, z / 38, 11);
  return m * hills;
}

bool InBox(float x, float z, Vec3 c, float hx, float hz) { return std::fabs(x - c.x) < hx && std::fabs(z - c.z) < hz; }

// Where people and goods go, grass would hide them: no clumps there.
bool Trodden(float x, float z) {
  if (InBox(x, z, kShopCenter, kShopSize.x * 0.5f + 1.2f, kShopSize.z * 0.5f + 1.2f)) return true;
  if (InBox(x, z, kFarmCenter, kFarmSize.x * 0.5f + 2.5f, kFarmSize.z * 0.5f + 2.5f)) return true;
  if (std::fabs(z - kRoadZ) < kRoadWidth * 0.5f + 1.0f) return true;
  if (std::fabs(x - 14) < kRoadWidth * 0.5f + 1.0f && z < kRoadZ && z > -44) return true;
  if (std::fabs(x) < 3.2f && z > kShopCenter.z && z < kRoadZ) return true;  // shop path
  if (x < 0 && x > kFarmCenter.x && std::fabs(z - (kFarmCenter.z + kFarmSize.z * 0.5f + 1.8f)) < 2.4f) return true;
  if (InBox(x, z, {-12.5f, 0, -3.75f}, 3.0f, 5.0f)) return true;  // the piles
  if (InBox(x, z, kCarParking, 3.5f, 4.0f)) return true;
  if (InBox(x, z, kZombiePos, 3.0f, 3.0f)) return true;
  if (InBox(x, z, {0, 0, 4}, 6.0f, 4.0f)) return true;  // where customers wait
  return false;
}

std::vector<float> SplatWeights() {
  Grid ag{kAlphaRes};
  std::vector<float> w(size_t(kAlphaRes) * kAlphaRes * 4);
  for (int z = 0; z < kAlphaRes; ++z)
    for (int x = 0; x < kAlphaRes; ++x) {
      const float wx = ag.At(x), wz = ag.At(z);
      const float hill = HillMask(wx, wz);
      const float lush = Smooth(0.45f, 0.7f, Fbm(wx / 14, wz / 14, 3)) * (1 - hill);
      // Earth along the road's verges and the paths people take.
      float earth = 0;
      if (std::fabs(wz - kRoadZ) < kRoadWidth * 0.5f + 1.6f) earth = 0.8f;
      if (std::fabs(wx - 14) < kRoadWidth * 0.5f + 1.4f && wz < kRoadZ && wz > -44) earth = 0.7f;
      if (InBox(wx, wz, kFarmCenter, kFarmSize.x * 0.5f + 1.8f, kFarmSize.z * 0.5f + 1.8f)) earth = 0.6f;
      const float dry = hill * Smooth(0.35f, 0.75f, Fbm(wx / 20, wz / 20, 5) + hill * 0.3f);
      float* o = &w[(size_t(z) * kAlphaRes + size_t(x)) * 4];
      o[1] = lush;
      o[2] = earth;
      o[3] = dry;
      o[0] = std::max(0.0f, 1 - lush - earth - dry);
    }
  return w;
}

std::vector<float> GrassDensity() {
  Grid dg{kDetailRes};
  std::vector<float> dens(size_t(kDetailRes) * kDetailRes, 0.0f);
  for (int z = 0; z < kDetailRes; ++z)
    for (int x = 0; x < kDetailRes; ++x) {
      const float wx = dg.At(x), wz = dg.At(z);
      // Out of sight past the fog there is no point growing any.
      if (std::fabs(wx) > 85 || std::fabs(wz) > 85 || Trodden(wx, wz)) continue;
      const float meadow = Smooth(0.5f, 0.68f, Fbm(wx / 7, wz / 7, 21, 2));
      const float hill = HillMask(wx, wz);
      dens[size_t(z) * kDetailRes + size_t(x)] = 0.75f * meadow * (1 - 0.5f * hill);
    }
  return dens;
}

std::shared_ptr<hb::TerrainData> MakeTerrainData() {
  auto d = std::make_shared<hb::TerrainData>();
  d->size = {kTerrainSize, kTerrainHeight, kTerrainSize};
  d->layers = {
      {Color::Hex(0x8ACF5E), Color::Hex(0x7DC455), 3},  // meadow
      {Color::Hex(0x6FB84B), Color::Hex(0x63AB43), 5},  // lush
      {Color::Hex(0xC2A070), Color::Hex(0xAE8C5E), 2},  // trodden earth
      {Color::Hex(0xB9B48E), Color::Hex(0xA29E7E), 6},  // dry hillside
  };
  d->grassColor = Color::Hex(0x7FD457);
  d->grassDryColor = Color::Hex(0xC8DA62);
  d->grassHeight = 0.7f;

  Grid hg{kHeightRes};
  std::vector<float> h(size_t(kHeightRes) * kHeightRes);
  for (int z = 0; z < kHeightRes; ++z)
    for (int x = 0; x < kHeightRes; ++x)
      h[size_t(z) * kHeightRes + size_t(x)] = HeightAt(hg.At(x), hg.At(z)) / kTerrainHeight;
  d->SetHeights(kHeightRes, std::move(h));

  d->SetAlphamaps(kAlphaRes, SplatWeights());
  d->SetDetailLayer(kDetailRes, GrassDensity());
  // Only the renderer reads these two, once for its textures: it lets them
  // go then, and they are made again the same if anything reads them later.
  d->remakeLayers = [] { return hb::TerrainData::Layers{SplatWeights(), GrassDensity()}; };
  return d;
}

}  // namespace

bool TerrainEnabled() {
  const char* off = std::getenv("HB_NO_TERRAIN");
  return !(off && *off && *off != '0');
}

hb::SceneObject* BuildTerrain(hb::SceneObject* parent) {
  hb::SceneObject* o = MakeObject("Terrain", parent);
  // The terrain's origin is its corner; the flat middle sits at ground height.
  o->transform.SetPosition({-kTerrainSize * 0.5f, kGroundY, -kTerrainSize * 0.5f});
  auto* t = o->AddComponent<hb::Terrain>();
  t->terrainData = MakeTerrainData();
  o->AddComponent<OptimizeTerrain>();
  return o;
}

}  // namespace world
