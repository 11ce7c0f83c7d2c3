#pragma once
// Finds overlapping volume pairs on every fixed step with a uniform grid and
// sends enter / stay / exit. Order is stable: pairs are reported in the order
// of (first volume's registration, second volume's registration).
#include <unordered_map>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/physics/TriggerVolume.h"

namespace hb {

class PhysicsWorld : public EngineSystem {
 public:
  float cellSize = 4.0f;
  void OnFixedStep() override;
  void Register(TriggerVolume* v);
  void Unregister(TriggerVolume* v);  // sends the exits of its pairs
  size_t volumeCount() const;
  size_t pairCount() const;
  // Volumes overlapping a point (tests, debug).
  std::vector<TriggerVolume*> VolumesAt(Vec3 p) const;

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

}  // namespace hb
