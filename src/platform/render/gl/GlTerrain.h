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
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/gl/GlCommon.h"

namespace hb {

class Engine;
class Terrain;
struct RenderStats;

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
