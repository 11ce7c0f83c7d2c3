#include "game/goods/CartGroup.h"

#include "platform/core/SceneObject.h"

void CartGroup::Start() { _transform = &transform(); }

void CartGroup::LateUpdate() {
  hb::SceneObject* p = parent.get();
  if (!p) return;
  if (!_transform) _transform = &transform();
  hb::Quat facing = p->transform.rotation();
  if (hb::Dot(_transform->localRotation, facing) > 0.999999f) return;
  _transform->localRotation = facing;
}
