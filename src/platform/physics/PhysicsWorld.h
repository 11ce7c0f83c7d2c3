#pragma once
// Finds overlapping volume pairs on every fixed step with a uniform grid and
// sends enter / stay / exit. Order is stable: pairs are reported in the order
// of (first volume's registration, second volume's registration); within a
// step, the exits of pairs that stopped overlapping come first, then enter and
// stay for each overlapping pair (a new pair gets enter, then stay, at once).
// Within a pair, the components of the earlier volume's object hear first.
//
// Only pairs with a body on at least one side count. Like the fixed handlers,
// contacts reach a component only once its Start ran: a pair begins (enter)
// at the first step after every enabled component of both objects started. Handlers may switch
// volumes off, deactivate or destroy objects: a pair that ends mid-step gets
// its exit at once and nothing more. The step allocates nothing once its
// working lists have grown to the scene's size.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/physics/TriggerVolume.h"

namespace hb {

class PhysicsWorld : public EngineSystem {
 public:
  PhysicsWorld();
  ~PhysicsWorld() override;
  float cellSize = 4.0f;
  void OnFixedStep() override;
  void Register(TriggerVolume* v);
  void Unregister(TriggerVolume* v);  // sends the exits of its pairs
  // Movers and agents call this when they come or go, so volumes re-check
  // whether their object is a body.
  void MarkBodiesDirty();
  size_t volumeCount() const;
  size_t pairCount() const;
  // Volumes overlapping a point (tests, debug).
  std::vector<TriggerVolume*> VolumesAt(Vec3 p) const;

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

}  // namespace hb
