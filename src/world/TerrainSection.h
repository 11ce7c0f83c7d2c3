#pragma once
// The gameplay scene's height-map terrain (see TerrainSection.cpp).
namespace hb {
class SceneObject;
}

namespace world {

// False when the environment variable HB_NO_TERRAIN is set (to anything but
// 0): the ground is then the plain grass plane, for comparing frame rates.
bool TerrainEnabled();
// The terrain object ("Terrain") under `parent`, with its OptimizeTerrain.
hb::SceneObject* BuildTerrain(hb::SceneObject* parent);

}  // namespace world
