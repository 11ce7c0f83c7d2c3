#pragma once
// The guide arrow at the player's feet: turns toward the pad on offer now
// (GameManager::focusPosition), quickly at first and slowing as it closes in.
#include "platform/core/Engine.h"

class arrow_waypoints : public hb::Component {
 public:
  float rotationSpeed = 5;
  // The arrow's picture (a child); hidden while the player stands within
  // `hideWithin` of the goal, where pointing would only spin it. 0: never.
  hb::Ref<hb::SceneObject> visual;
  float hideWithin = 0;
  // When set, the arrow stands at this object's feet (the player) without
  // being its child, so it does not swing each time the player turns.
  hb::Ref<hb::SceneObject> follow;
  // How far above the followed object's feet the arrow lies.
  float lift = 0.08f;
  // While set, the arrow points at `goal` instead (the newcomer's hints lead
  // to a field or a shelf before any pad matters).
  bool hasGoal = false;
  hb::Vec3 goal;
  void Update() override;
};
