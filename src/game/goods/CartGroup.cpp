#include "game/goods/CartGroup.h"

#include "platform/core/SceneObject.h"

void CartGroup::Start() { _transform = &transform(); }

// The stack takes its carrier's facing in the world. A holder hung from an
// unturned object takes that facing as its local rotation directly; one hung
// from the carrier itself (which already turns it) takes the facing relative
// to its own parent, so the stack never turns twice as far as the carrier.
void CartGroup::LateUpdate() {
  hb::SceneObject* p = parent.get();
  if (!p) return;
  if (!_transform) _transform = &transform();
  hb::Quat facing = p->transform.rotation();
  if (hb::SceneObject* up = object()->parent()) facing = up->transform.rotation().Inverse() * facing;
  if (hb::Dot(_transform->localRotation, facing) > 0.999999f) return;
  _transform->localRotation = facing;
}
