#pragma once
// Fades its object's mesh while it stands between the camera and the player
// (a pillar, a wall, a house or a tree the player walks behind), and brings
// it back once the player is in the clear. The test is a few sight lines from
// the camera to the player's feet, middle, head and sides against the mesh's
// box in the world.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace hb {
class MeshRenderer;
class SceneObject;
}  // namespace hb

class FadeWhenBlocking : public hb::Component {
 public:
  hb::Ref<hb::MeshRenderer> mesh;  // none: the one on the same object
  float fadedAlpha = 0.28f;
  float fadeTime = 0.15f;  // seconds from shown to faded and back
  // How far across from the player (world x) the object's origin may stand
  // and still be tested; the shop's side walls stand 8 from its middle.
  float nearAcross = 10.0f;

  // Whether the segment from `from` to `to` passes through the mesh's box.
  bool Blocks(hb::Vec3 from, hb::Vec3 to) const;
  float shown() const { return shown_; }

  void Start() override;
  void LateUpdate() override;

 private:
  float baseAlpha_ = 1;
  float shown_ = 1;
};
