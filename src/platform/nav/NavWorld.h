#pragma once
// The navigation mesh, baked with Recast from the walkable ground (NavSurface)
// and obstacle (NavObstacle) boxes of the active objects, and the Detour crowd
// that moves every NavAgent. The mesh is (re)baked before the first crowd
// update or mesh query after surfaces or obstacles changed, or on Bake().
// The mesh is tiled (128 x 128 cells, 25.6 units a side at the usual cells) on
// a grid fixed to the world's origin; a bake builds again only the tiles whose
// ground or obstacles changed, so the mesh is the same as a bake from nothing.
//
// Heights on the mesh are snapped to the exact top of the surface box under
// them, so characters stand on the ground rather than on Recast's voxel steps.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Math.h"

class dtNavMeshQuery;

namespace hb {

class NavAgent;

struct NavBakeSettings {
  float cellSize = 0.2f;
  float cellHeight = 0.1f;
  float agentRadius = 0.4f;
  float agentHeight = 1.8f;
  float agentMaxClimb = 0.4f;
  float agentMaxSlope = 45.0f;
};

class NavWorld : public EngineSystem {
 public:
  static constexpr int kMaxAgents = 128;
  // The mesh is baked in square tiles of this many cells on a grid fixed to
  // the world's origin: an area that opens or an obstacle put up bakes again
  // only the tiles it reaches into, and every other tile keeps its polygons.
  static constexpr int kTileCells = 128;

  NavWorld();
  ~NavWorld() override;
  NavBakeSettings settings;
  // Game seconds between two crowd updates (steering, avoidance, corridor
  // upkeep: the crowd's dear part). The frames between carry every agent on
  // at its velocity, so characters still move every frame. 0: every frame.
  float crowdStep = 1.0f / 30.0f;
  // Agents that do not avoid anyone keep a cheap stand-in for the walls
  // around them instead of Detour's (see LocalBoundaries); the crowd moves
  // the same either way. False: Detour's own upkeep, to compare against.
  bool lazyBoundaries = true;
  // Where baked meshes are kept between runs, keyed by the ground, the
  // obstacles and the settings (empty: always bake). The app points it into
  // the data folder.
  static inline std::string cacheDirectory;
  // Meshes baked with the game for a new game's world (read only, looked in
  // when the cache folder has no mesh for the key), so even the very first
  // start does not bake in its first frame. Empty: none.
  static inline std::string shippedDirectory;
  // Bakes now from the active surfaces and obstacles; false (and no mesh) when
  // there is nothing walkable. Agents are put back on the new mesh.
  bool Bake();
  // Bakes when something changed since the last bake.
  void EnsureBaked();
  bool hasMesh() const;
  // The last bake read its mesh from the cache folder rather than baking.
  bool lastBakeFromCache() const { return lastBakeFromCache_; }
  // Tiles the last bake built with Recast (the others were kept or read).
  int lastBakeTilesBuilt() const { return lastBakeTilesBuilt_; }
  int tileCount() const;
  // Detour's query on the current mesh (none without one), for tools and tests.
  const dtNavMeshQuery* meshQuery() const;
  int polygonCount() const;
  void MarkDirty() { dirty_ = true; }
  void OnUpdate() override;  // crowd update after the every-frame handlers

  // Nearest point on the mesh within maxDistance of p.
  bool SamplePosition(Vec3 p, float maxDistance, Vec3* out) const;
  // Moves along the mesh surface from `from` towards `to`, sliding along edges.
  // Returns `to` unchanged when there is no mesh near `from`.
  Vec3 MoveAlongSurface(Vec3 from, Vec3 to) const;
  // As above; false when there is no mesh near `from` (within 1 unit across,
  // 3 units up or down), and then *out is untouched.
  bool TryMoveAlongSurface(Vec3 from, Vec3 to, Vec3* out) const;
  // Straight path corners from a to b (empty when none).
  std::vector<Vec3> FindPath(Vec3 a, Vec3 b) const;

  struct Impl;
  Impl* impl() const { return impl_.get(); }
  void RegisterAgent(NavAgent* a);
  void UnregisterAgent(NavAgent* a);
  // Re-places the agent at its object's position, path cleared; true when on the mesh.
  bool WarpAgent(NavAgent* a);
  void ResetAgent(NavAgent* a);

 private:
  std::unique_ptr<Impl> impl_;
  bool dirty_ = true;
  bool lastBakeFromCache_ = false;
  int lastBakeTilesBuilt_ = 0;
  bool stepTaken_ = false;  // the first update always steps
  float sinceStep_ = 0;     // game seconds since the last crowd step
};

// A walkable ground box (its top face is walked on), centred on the object's
// position plus `center`, turned and scaled with the object.
class NavSurface : public Component {
 public:
  Vec3 size{10, 0.2f, 10};
  Vec3 center;
  void OnEnable() override;
  void OnDisable() override;
};

// A box the mesh is cut around (the cut keeps the agent radius from it).
class NavObstacle : public Component {
 public:
  Vec3 size{1, 2, 1};
  Vec3 center;
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace hb
