#pragma once
// A height-map terrain: a square grid of heights, splat (alpha) maps that blend
// a few coloured ground layers, and a detail map of grass clumps that wave in
// the wind. Plain data on a scene object, like MeshRenderer; the OpenGL
// renderer draws it (render/gl/GlTerrain) and the settings below change what
// it draws:
//   drawHeightmap / drawTreesAndFoliage   the ground / the grass at all
//   heightmapPixelError                   coarser ground grid far away (more error allowed, fewer triangles)
//   basemapDistance                       beyond it the ground shows the flat base map, not the layer blend
//   shadowCastingMode                     whether hills cast shadows
//   detailObjectDistance / Density        how far grass is drawn, and what share of its clumps
//   holes (on the data)                   flat ground hidden under floors, left out of the drawing
//   wavingGrass* (on the data)            the wind: speed, amount (sway), strength (bend) and tint
// The tree settings are kept for terrains that carry trees; this one carries none.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace hb {

enum class ShadowCastingMode { Off, On };
enum class ReflectionProbeUsage { Off, BlendProbes, Simple };

// A ground layer of the splat maps: a colour, a second tone and the scale of
// the noise that mixes them (world units), so a layer is not one flat colour.
struct SplatLayer {
  Color color;
  Color altColor;
  float noiseScale = 3.0f;
};

// A square grid of `channels` values per sample. A grid raised to a finer
// resolution keeps its source and the source taps of each row and column, so
// every sample reads the same bilinear blend a resampled copy would hold, at
// the source's memory (a 256² map raised to 1024² stays 256²).
class TerrainGrid {
 public:
  int resolution() const { return res_; }
  int channels() const { return channels_; }
  void Assign(int resolution, int channels, std::vector<float> values);
  // Bilinear through the samples; a coarser grid is stored at its own size.
  void Resample(int resolution);
  float At(int x, int z, int c = 0) const;  // 0 <= x, z < resolution (0 while released)
  bool empty() const { return res_ <= 0; }
  // Its values can be let go and given back as they were assigned, while
  // they still are those (not blended from an earlier grid by a second
  // resample); resolution and taps are kept meanwhile.
  bool asAssigned() const { return asAssigned_; }
  bool released() const { return released_; }
  void Release();
  // Values of another size than those let go are refused: the grid then
  // holds zeros (false).
  bool Restore(std::vector<float> values);

 private:
  struct Tap {
    uint32_t i0, i1;
    float t;
  };
  void Materialize();
  int res_ = 0, channels_ = 1, sourceRes_ = 0;
  std::vector<float> values_;  // sourceRes_² × channels_
  std::vector<Tap> taps_;      // per row and column; empty when values_ is at res_
  bool asAssigned_ = false, released_ = false;
};

class TerrainData {
 public:
  // World size: x across, y the height of a sample of 1, z deep. The terrain
  // object's position is its corner at (0, 0, 0).
  Vec3 size{400, 40, 400};

  // ---- height map: resolution × resolution samples in 0..1 ---------------------
  int heightmapResolution() const { return heights_.resolution(); }
  // Resamples the heights (bilinear), so the shape is kept.
  void SetHeightmapResolution(int resolution);
  void SetHeights(int resolution, std::vector<float> heights);
  float GetHeight(int x, int z) const;  // sample, clamped to the grid
  // Height (world units above the terrain's origin) at a local x, z, bilinear.
  float SampleHeight(float localX, float localZ) const;
  Vec3 SampleNormal(float localX, float localZ) const;

  // ---- splat maps: resolution² weights per layer, layer-minor ----------------------
  std::vector<SplatLayer> layers;
  int alphamapResolution() const { return alphamaps_.resolution(); }
  void SetAlphamapResolution(int resolution);                     // resamples the weights
  void SetAlphamaps(int resolution, std::vector<float> weights);  // resolution² × layers.size()
  float GetAlphamap(int x, int z, int layer) const;               // sample, clamped to the grid
  // The blended weights at a local x, z (bilinear), one per layer.
  void SampleAlphamap(float localX, float localZ, float* out) const;
  // The flat colour the layers blend to at a point (what the base map holds).
  Color BaseColorAt(float localX, float localZ) const;
  int baseMapResolution = 512;

  // ---- detail (grass): resolution² densities 0..1, grouped in square patches ------
  int detailResolution() const { return detail_.resolution(); }
  int detailPatchesPerSide() const { return detailPatches_; }
  // Resamples the densities; the patches are the units the renderer culls.
  void SetDetailResolution(int resolution, int patchesPerSide);
  void SetDetailLayer(int resolution, std::vector<float> density);
  float DetailDensityAt(int x, int z) const;
  Color grassColor = Color::Hex(0x6DBE45);
  Color grassDryColor = Color::Hex(0xB5C84B);
  float grassHeight = 0.55f;

  // ---- the wind in the grass ------------------------------------------------------
  float wavingGrassSpeed = 0.5f;
  float wavingGrassAmount = 0.5f;
  float wavingGrassStrength = 0.5f;
  Color wavingGrassTint{0.7f, 0.6f, 0.5f, 1};

  // ---- holes: ground hidden for good under something laid on it ------------------
  // A road or a floor laid flat on the ground hides it, and a rasteriser
  // would shade the hidden ground there for nothing. Each rectangle (local x
  // and z, as SampleHeight takes them) marks ground the renderer may leave
  // out: the cells (squares between four neighbouring samples) wholly inside
  // it, where the ground is flat. Heights, SampleHeight and the grass are
  // unchanged. Only what stays in place and lets no light through may cut one.
  struct Hole {
    float minX, minZ, maxX, maxZ;
  };
  void CutHole(float localMinX, float localMinZ, float localMaxX, float localMaxZ);
  const std::vector<Hole>& holes() const { return holes_; }
  void ClearHoles();

  // Bumped by every change of the maps, so a renderer knows to rebuild.
  uint64_t version() const { return version_; }

  // ---- maps only a renderer reads -------------------------------------------------
  // The splat and detail maps are read when a renderer makes the ground's
  // colours and the grass from them, and by nothing else. A maker that can
  // make them again sets `remakeLayers` to give them as SetAlphamaps and
  // SetDetailLayer took them; a renderer then lets them go once its textures
  // hold them (ReleaseLayers), and the next read makes them again, the same
  // to the bit. Neither changes version().
  struct Layers {
    std::vector<float> alphamaps, detail;
  };
  std::function<Layers()> remakeLayers;
  // False when nothing was let go: no maker, or the maps are no longer as
  // given (resampled twice, or the maker's size does not match).
  bool ReleaseLayers();
  bool layersReleased() const { return alphamaps_.released() || detail_.released(); }

 private:
  void EnsureLayers() const;
  int detailPatches_ = 1;
  std::vector<Hole> holes_;
  TerrainGrid heights_;
  mutable TerrainGrid alphamaps_, detail_;  // made again on a read after ReleaseLayers
  uint64_t version_ = 1;
};

class Terrain : public Component {
 public:
  std::shared_ptr<TerrainData> terrainData;
  bool drawHeightmap = true;
  bool drawTreesAndFoliage = true;
  float heightmapPixelError = 1;
  float basemapDistance = 1000;
  ShadowCastingMode shadowCastingMode = ShadowCastingMode::On;
  ReflectionProbeUsage reflectionProbeUsage = ReflectionProbeUsage::BlendProbes;
  float treeDistance = 5000;
  float detailObjectDistance = 80;
  float detailObjectDensity = 1;
  float treeBillboardDistance = 50;
  float treeCrossFadeLength = 5;
  int treeMaximumFullLODCount = 50;
  std::string materialTemplate = "Default-Terrain-Standard";

  // The built-in material names the renderer knows; an unknown name logs a
  // warning and gives the standard one.
  static std::string BuiltinMaterial(const std::string& name);

  // World height of the ground under a world x, z (the terrain's origin
  // height where it has no data).
  float SampleHeight(Vec3 worldPosition) const;

  // The ground grid step (in height-map samples) for a patch at `distance`
  // from the camera: 1 near, doubling as the allowed error grows.
  int LodStep(float distance, float viewHeightPixels, float fovYDegrees) const;
};

}  // namespace hb
