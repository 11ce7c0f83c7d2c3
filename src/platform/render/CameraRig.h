#pragma once
// Camera rigs: each rig proposes a camera pose (following a target from a
// fixed pitch, yaw and distance). The CameraBrain on the camera object takes
// the pose of the enabled rig with the highest priority and blends over
// `blendTime` seconds whenever the winning rig changes, so a focus view that
// is switched on takes over from the player view and hands back smoothly.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace hb {

class SceneObject;

class CameraRig : public Component {
 public:
  Ref<SceneObject> follow;   // none: the rig holds its own object's position as the target
  Vec3 targetOffset{0, 0, 0};
  float pitch = 50.0f;       // degrees down from the horizon
  float yaw = 180.0f;        // degrees about y; 180 looks toward -z
  float distance = 20.0f;
  int priority = 10;
  float blendTime = 0.5f;    // seconds to blend into this rig
  float damping = 0.0f;      // 0 snaps to the target; else seconds to close ~63 % of the gap

  Vec3 TargetPoint() const;
  Quat Rotation() const { return Quat::Euler(pitch, yaw, 0); }
  // Where the camera stands for this rig when looking at `target`.
  Vec3 PositionFor(Vec3 target) const { return target - Rotation() * Vec3::Forward() * distance; }

  // Moves the smoothed target toward the followed object (the brain calls it
  // every frame before reading poses, so there is no frame of lag).
  void Advance(float dt);
  // Forgets the smoothing so the next Advance lands on the target at once.
  void ResetSmoothing() { hasSmoothed_ = false; }

 private:
  Vec3 smoothed_;
  bool hasSmoothed_ = false;
};

class CameraBrain : public Component {
 public:
  // The rig in charge (highest priority, enabled, active); ties go to the first made.
  static CameraRig* ActiveRig();
  void LateUpdate() override;
  // Jumps to the active rig's pose with no blend (scene start).
  void Snap();
  bool blending() const { return blendT_ < blendDuration_; }

 private:
  Ref<CameraRig> current_;
  Vec3 fromPos_;
  Quat fromRot_;
  float blendT_ = 0, blendDuration_ = 0;
  bool placed_ = false;
};

}  // namespace hb
