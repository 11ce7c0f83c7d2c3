/*
 * Smooths the targets of the enabled rigs, picks the winning rig and moves the camera object to
 * its pose. LateUpdate advances the rigs before it reads a pose, so the camera uses this frame's
 * target. Smoothing and blends run on unscaled time.
 */
#include "platform/render/CameraRig.h"

#include <cmath>

#include "platform/core/Engine.h"

namespace hb {

Vec3 CameraRig::TargetPoint() const {
  if (hasSmoothed_) return smoothed_;
  SceneObject* f = follow.get();
  return (f ? f->transform.position() : transform().position()) + targetOffset;
}

void CameraRig::Advance(float dt) {
  SceneObject* f = follow.get();
  Vec3 goal = (f ? f->transform.position() : transform().position()) + targetOffset;
  if (!hasSmoothed_ || damping <= 0) {
    smoothed_ = goal;
  } else {
    // Exponential decay keeps the speed independent of frame rate for a still goal: with damping
    // 0.5, one dt of 0.5 gives k = 0.63, and two steps of 0.25 close the same share.
    float k = 1.0f - std::exp(-dt / damping);
    smoothed_ = Lerp(smoothed_, goal, k);
  }
  hasSmoothed_ = true;
}

CameraRig* CameraBrain::ActiveRig() {
  CameraRig* best = nullptr;
  for (CameraRig* r : Engine::Get().FindAll<CameraRig>()) {
    if (!r->enabled()) continue;
    if (!best || r->priority > best->priority) best = r;
  }
  return best;
}

void CameraBrain::Snap() {
  CameraRig* rig = ActiveRig();
  current_ = rig;
  blendT_ = blendDuration_ = 0;
  // Leaves placed_ as it was, so a camera not yet placed still cuts to the first rig it gets.
  if (!rig) return;
  transform().SetPosition(rig->PositionFor(rig->TargetPoint()));
  transform().SetRotation(rig->Rotation());
  placed_ = true;
}

void CameraBrain::LateUpdate() {
  for (CameraRig* r : Engine::Get().FindAll<CameraRig>())
    if (r->enabled()) r->Advance(Time::unscaledDeltaTime());
  CameraRig* rig = ActiveRig();
  if (!rig) return;
  if (!placed_) {
    Snap();
    return;
  }
  if (rig != current_.get()) {
    // Blend from wherever the camera is now, so a switch mid-blend stays smooth.
    fromPos_ = transform().position();
    fromRot_ = transform().rotation();
    blendDuration_ = rig->blendTime;
    blendT_ = 0;
    current_ = rig;
  }
  Vec3 pos = rig->PositionFor(rig->TargetPoint());
  Quat rot = rig->Rotation();
  // A blendTime of 0 skips this, which cuts at once and avoids dividing by zero.
  if (blendT_ < blendDuration_) {
    blendT_ += Time::unscaledDeltaTime();
    float t = Clamp01(blendT_ / blendDuration_);
    t = t * t * (3 - 2 * t);  // ease in and out
    pos = Lerp(fromPos_, pos, t);
    rot = Slerp(fromRot_, rot, t);
  }
  transform().SetPosition(pos);
  transform().SetRotation(rot);
}

}  // namespace hb
