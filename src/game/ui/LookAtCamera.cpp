/*
 * Turns to face the target's position, keeping its rotation when both points nearly coincide.
 */
#include "game/ui/LookAtCamera.h"

void LookAtCamera::Update() {
  hb::SceneObject* c = cameraTransform.get();
  if (!c) return;
  hb::Vec3 d = c->transform.position() - transform().position();
  if (d.SqrLength() < 1e-10f) return;
  transform().LookAt(c->transform.position());
}
