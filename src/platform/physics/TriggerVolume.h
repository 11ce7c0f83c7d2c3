#pragma once
// Trigger volumes: non-solid shapes that report enter / stay / exit on every
// fixed step to every enabled component of both objects, with the other volume
// as argument. A pair counts when at least one side is a body (an object with a
// CharacterMover or NavAgent, or markedAsBody). Trigger-to-trigger pairs count.
// Switching a volume off (SetEnabled(false)), deactivating or destroying its
// object ends its pairs with exits, delivered at once from OnDisable (so a
// destroyed volume is still alive when its partners hear of it).
//
// Shapes use the object's world position, rotation and lossy scale. A volume
// never pairs with a volume of its own object, its ancestors or descendants.
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace hb {

enum class VolumeShape { Box, Sphere, Capsule };

class TriggerVolume : public Component {
 public:
  Vec3 center;  // local offset
  virtual VolumeShape shape() const = 0;
  // World-space bounds (axis aligned) for the broad phase.
  virtual void WorldBounds(Vec3& min, Vec3& max) const = 0;
  bool IsBody() const;

  void OnEnable() override;
  void OnDisable() override;

  size_t physicsSlot = SIZE_MAX;  // owned by PhysicsWorld
  class PhysicsWorld* physicsWorld = nullptr;
};

class BoxVolume : public TriggerVolume {
 public:
  Vec3 size{1, 1, 1};
  explicit BoxVolume(Vec3 s = {1, 1, 1}, Vec3 c = {}) : size(s) { center = c; }
  VolumeShape shape() const override { return VolumeShape::Box; }
  void WorldBounds(Vec3& min, Vec3& max) const override;
};

class SphereVolume : public TriggerVolume {
 public:
  float radius = 0.5f;
  explicit SphereVolume(float r = 0.5f, Vec3 c = {}) : radius(r) { center = c; }
  VolumeShape shape() const override { return VolumeShape::Sphere; }
  void WorldBounds(Vec3& min, Vec3& max) const override;
};

// Upright capsule (local axis y): total height including the caps; the radius
// scales with the larger of x and z, the height with y.
class CapsuleVolume : public TriggerVolume {
 public:
  float radius = 0.5f, height = 2.0f;
  CapsuleVolume(float r = 0.5f, float h = 2.0f, Vec3 c = {}) : radius(r), height(h) { center = c; }
  VolumeShape shape() const override { return VolumeShape::Capsule; }
  void WorldBounds(Vec3& min, Vec3& max) const override;
};

// Shape test in world space (touching counts).
bool Overlaps(const TriggerVolume& a, const TriggerVolume& b);

}  // namespace hb
