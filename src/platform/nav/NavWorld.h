#pragma once
// The navigation mesh, baked with Recast from the walkable ground (NavSurface)
// and obstacle (NavObstacle) boxes of the loaded scenes, and the Detour crowd
// that moves every NavAgent. The mesh is (re)baked before the first crowd
// update after surfaces or obstacles changed, or on Bake().
#include <memory>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Math.h"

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
  NavWorld();
  ~NavWorld() override;
  NavBakeSettings settings;
  bool Bake();
  bool hasMesh() const;
  void MarkDirty() { dirty_ = true; }
  void OnUpdate() override;  // crowd update after the every-frame handlers

  // Nearest point on the mesh within maxDistance of p.
  bool SamplePosition(Vec3 p, float maxDistance, Vec3* out) const;
  // Moves along the mesh surface from `from` towards `to`, sliding along edges.
  Vec3 MoveAlongSurface(Vec3 from, Vec3 to) const;
  // Straight path corners from a to b (empty when none).
  std::vector<Vec3> FindPath(Vec3 a, Vec3 b) const;

  struct Impl;
  Impl* impl() const { return impl_.get(); }
  void RegisterAgent(NavAgent* a);
  void UnregisterAgent(NavAgent* a);

 private:
  std::unique_ptr<Impl> impl_;
  bool dirty_ = true;
};

// A walkable ground box (its top face is walked on).
class NavSurface : public Component {
 public:
  Vec3 size{10, 0.2f, 10};
  void OnEnable() override;
  void OnDisable() override;
};

// A box the mesh is cut around.
class NavObstacle : public Component {
 public:
  Vec3 size{1, 2, 1};
  Vec3 center;
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace hb
