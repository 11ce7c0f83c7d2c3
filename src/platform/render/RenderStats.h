#pragma once
// What the last frame cost the renderer: draw calls, triangles and the time
// of each pass. The debug panel reads the last frame's figures; the render
// benchmark reads them off the renderer it drives.
#include <cstdint>

namespace hb {

struct RenderStats {
  int drawCalls = 0;
  int shadowDrawCalls = 0;  // of drawCalls, those that drew into a shadow map
  int meshObjects = 0;      // mesh renderers looked at
  int meshesDrawn = 0;      // instances drawn in the main pass
  int meshesCulled = 0;     // outside the view
  int batches = 0;
  int blobs = 0;        // soft shadows under moving things
  int shadowBakes = 0;  // static shadow map rendered this frame (0 or 1)
  int64_t triangles = 0;
  int64_t meshVertices = 0;    // mesh vertices shaded in the main pass, each instance's
  int64_t uiMaskedPixels = 0;  // under opaque UI panels, kept from the world's shading (overlaps counted twice)
  // Milliseconds per pass. Without `timePasses` these are the CPU's time to
  // issue the pass; a software rasteriser does the work later, at the flush.
  float collectMs = 0, shadowMs = 0, opaqueMs = 0, blendMs = 0, uiMs = 0, totalMs = 0;

  // The most recent frame's figures.
  static RenderStats& Last();
  // When set, the renderer waits for each pass to finish before the next, so
  // the pass times are the real cost (slower: only while someone looks).
  static inline bool timePasses = false;
};

}  // namespace hb
