#pragma once
// Draws the scene's height-map terrains for the OpenGL renderer: the ground
// in chunks (each at a grid step chosen from its distance and the terrain's
// pixel error, with skirts so steps never open cracks), coloured from a map of
// its layers blended once from the splat maps and the noise near the camera
// and the baked base map beyond the base map distance, and the grass of the
// detail map in patches, waving in the vertex shader. Keeps its GPU copies
// until the terrain data (or its layers) change.
#include <GL/glcorearb.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/gl/GlCommon.h"

namespace hb {

class Engine;
class Terrain;
struct RenderStats;

// The ground is drawn in chunks of this many cells a side.
constexpr int kGroundChunkCells = 32;

// Flat ground with holes in it (TerrainData::CutHole), and a flat chunk
// beside such ground whose shared edge the holes cut, is drawn from index
// lists of its own: the ground left in a chunk is cut into rectangles, and
// each rectangle's outline carries every corner lying on it (its chunk's
// rectangles', the coarsest grid step's and, along a chunk's edge, the
// neighbour's), so no triangle meets another at a T and no crack can open.
struct GroundCut {
  int chunk = 0;                    // row by row, `side` a row
  std::vector<uint32_t> triangles;  // samples of the chunk, numbered z * (kGroundChunkCells + 1) + x
  // Along each edge (z = 0, x = cells, z = cells, x = 0): the stretches of
  // ground from point to point, where a skirt may hang; and whether its
  // points are only those of the coarsest step, which a neighbour of that
  // step shares.
  std::vector<std::pair<int, int>> skirts[4];
  bool plain[4] = {true, true, true, true};
};
// `flat`: per chunk, whether it may have holes; `holeCells`: cells x cells,
// row by row, 1 where the ground is left out.
std::vector<GroundCut> CutFlatGround(int side, const std::vector<bool>& flat, const std::vector<uint8_t>& holeCells,
                                     int cells);

// What the main pass knows about the frame.
struct GlTerrainFrame {
  Mat4 viewProj;
  Vec3 camPos;
  GlSunAndFog sun;
  bool plain = false;  // the benchmark's reference: one light, no shadows, no fog
  float time = 0;
  int viewHeight = 720;
  float fovY = 40;
};

class GlTerrain {
 public:
  GlTerrain();
  ~GlTerrain();
  bool Init(bool gles);
  void Shutdown();
  // Hills into the shadow map (the depth pass's framebuffer and state are set).
  void DrawShadow(Engine& engine, const Mat4& lightViewProj, Vec3 camPos, RenderStats& stats);
  // Ground and grass in the main pass (depth test on; leaves face culling on).
  void Draw(Engine& engine, const GlTerrainFrame& frame, RenderStats& stats);

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace hb
