#pragma once
// The OpenGL renderer: draws what the scene holds (meshes with sun, shadows,
// ambient, fog and sky; billboards, particles and world texts; off-screen
// markers) and then the UI's draw list on top. Needs a current GL 3.3 core or
// GLES 3.0 context with the functions of GlApi.h loaded. Never made headless.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/RenderStats.h"
#include "platform/ui/UiDraw.h"

namespace hb {

class Engine;
class GlTerrain;
class WorldText;
struct MeshData;

// Where images come from. Both are optional: without a text source world
// texts are not drawn; without a sprite source billboards and markers use a
// plain disc in their colour.
struct RenderImageSources {
  struct Region {
    UiImagePtr image;
    Vec2 uvMin{0, 0}, uvMax{1, 1};
  };
  std::function<bool(const WorldText&, Region&)> text;
  std::function<bool(const std::string& sprite, Region&)> sprite;
  // Images to upload at the start of a frame, before its meshes and terrain
  // (the sprite page): one the renderer alone reads then lets go of its
  // pixels before the frame's other uploads take their memory.
  std::function<std::vector<UiImagePtr>()> pages;
};

class GlRenderer {
 public:
  GlRenderer();
  ~GlRenderer();
  // `gles`: the context is OpenGL ES 3.0 (shaders get the ES version line).
  bool Init(bool gles);
  void Shutdown();
  // Draws one frame into the default framebuffer (drawable pixels).
  void Render(Engine& engine, int width, int height, const UiDrawList* ui);
  // Reads the default framebuffer's back buffer, rows top to bottom.
  bool ReadPixels(int width, int height, std::vector<uint8_t>& rgba);

  RenderImageSources images;
  RenderStats stats;
  int msaaSamples() const { return samples_; }
  // The static shadow map's side in texels (it spans a square 68 units wide
  // around where the camera looks); its bilinear step is the shadows' soft edge.
  int shadowMapSize = 2048;  // Init lowers the default to 1024 on a software rasteriser
  // Draws the meshes with one plain light, no shadows and no fog: the
  // reference the render benchmark measures the game's look against.
  bool plainShading = false;
  // Once a mesh is in this renderer's buffers its arrays are let go (on a
  // software rasteriser the buffers are a second copy in main memory);
  // Meshes::Readable reads them back for anyone who reads them again.
  bool releaseMeshData = true;
  // Shutdown reads the textures of render-only images back into their pixels,
  // and the buffers of meshes it let go back into their arrays, so a renderer
  // started later can draw them; a program that ends with its renderer turns
  // this off and skips the copy.
  bool restoreImagesOnShutdown = true;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
  std::unique_ptr<GlTerrain> terrain_;  // the height-map terrains (render/gl/GlTerrain)
  int samples_ = 0;
};

}  // namespace hb
