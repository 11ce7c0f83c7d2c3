#pragma once
// The capsule character mover. It walks on the navigation mesh: a move is
// projected onto the mesh and slides along its edges, so no wall is crossed.
// Vertical motion (gravity) is resolved against the mesh height: the mover is
// grounded when it stands on the mesh.
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace hb {

class CharacterMover : public Component {
 public:
  float radius = 0.4f;
  float height = 1.8f;
  // Moves by `delta` (world units). Returns the movement actually made.
  Vec3 Move(Vec3 delta);
  bool isGrounded() const { return grounded_; }
  Vec3 velocity() const { return velocity_; }  // of the last Move, per second
  void OnEnable() override;

 private:
  bool grounded_ = true;
  Vec3 velocity_;
  bool placed_ = false;
};

}  // namespace hb
