#pragma once
// The capsule character mover. It walks on the navigation mesh: a move is
// projected onto the mesh and slides along its edges, so no wall is crossed
// (the mesh keeps NavBakeSettings::agentRadius from every wall).
// The object's position is the capsule's foot. Vertical motion is the
// caller's: it adds gravity while the mover is not grounded; the mover lands
// on the mesh height, follows it down steps up to stepOffset while grounded,
// and reports grounded when it stands on the mesh.
// Off the mesh (no mesh baked, or no mesh within reach) it moves freely on the
// plane of its current height and stays grounded.
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace hb {

class CharacterMover : public Component {
 public:
  float radius = 0.4f;
  float height = 1.8f;
  float stepOffset = 0.4f;
  // Moves by `delta` (world units). Returns the movement actually made
  // (none while the mover is disabled or its object inactive).
  Vec3 Move(Vec3 delta);
  bool isGrounded() const { return grounded_; }
  Vec3 velocity() const { return velocity_; }  // of the last Move, per second
  void OnEnable() override;
  void OnDisable() override;

 private:
  bool grounded_ = true;
  Vec3 velocity_;
};

}  // namespace hb
