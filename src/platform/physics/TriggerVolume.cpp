/*
 * Ties volumes to the physics world while they are enabled, and answers bounds and overlap queries
 * by computing the world shape anew on each call. The volume kinds share one bounds path, because
 * ComputeShape takes the base type.
 */
#include "platform/physics/TriggerVolume.h"

#include "platform/core/Engine.h"
#include "platform/nav/NavAgent.h"
#include "platform/physics/CharacterMover.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Shapes.h"

namespace hb {

bool TriggerVolume::IsBody() const {
  SceneObject* o = object();
  return o && (o->markedAsBody || o->GetComponent<CharacterMover>() || o->GetComponent<NavAgent>());
}

void TriggerVolume::OnEnable() {
  if (Engine* e = Engine::TryGet()) e->System<PhysicsWorld>().Register(this);
}

void TriggerVolume::OnDisable() {
  // Null if the volume was never registered, as when no engine existed at enable.
  if (physicsWorld) physicsWorld->Unregister(this);
}

static void BoundsOf(const TriggerVolume& v, Vec3& min, Vec3& max) {
  WorldShape s = ComputeShape(v);
  min = s.min;
  max = s.max;
}

void BoxVolume::WorldBounds(Vec3& min, Vec3& max) const { BoundsOf(*this, min, max); }
void SphereVolume::WorldBounds(Vec3& min, Vec3& max) const { BoundsOf(*this, min, max); }
void CapsuleVolume::WorldBounds(Vec3& min, Vec3& max) const { BoundsOf(*this, min, max); }

bool Overlaps(const TriggerVolume& a, const TriggerVolume& b) {
  return ShapesOverlap(ComputeShape(a), ComputeShape(b));
}

}  // namespace hb
