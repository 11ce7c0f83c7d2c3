#pragma once
// Moments of a character's motion that make a sound or an effect: the thud
// of a hoe going into the ground (Plant) and a puff of dust at a running
// footstep (RunTrail). The character's motion calls them at those moments.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Template.h"

namespace hb {
class SceneObject;
}

class AnimationEvents : public hb::Component {
 public:
  // The dust puff runners copy while there is no effect manager with its own
  // (EffectManager::dustTrail comes first).
  static inline hb::Template dustTrail;
  // Only the player's own model makes the planting sound.
  static constexpr const char* kPlayerModelName = "Player Variant";
  static constexpr int kPlantSound = 6;

  void Plant();
  void RunTrail();

  // Puffs still in the air (each removed once its particles are gone).
  size_t trailCount() const { return trails_.size(); }

  void Update() override;
  void OnEnable() override;

 private:
  void SweepTrails(bool all);
  std::vector<hb::Ref<hb::SceneObject>> trails_;
};
