#pragma once
// Keeps the camera's follow target on whichever object is the player (the
// walking character, or the car while it is driven).
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace hb {
class SceneObject;
class CameraRig;
}

class CamFollow : public hb::Component {
 public:
  static inline hb::Ref<CamFollow> instance;
  hb::Ref<hb::SceneObject> player;
  // The player-view rig; it follows this component's object, which takes the
  // player's position every frame.
  hb::Ref<hb::CameraRig> rig;

  hb::Vec3 targetPosition;  // the follow target's position
  bool hasTarget = false;

  // Looks the player up by its tag.
  void FindPlayer();

  void OnCreate() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
};
