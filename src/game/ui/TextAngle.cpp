/*
 * Copies the camera's forward and up directions instead of looking at its position, so text stays
 * parallel to the view.
 */
#include "game/ui/TextAngle.h"

#include "platform/render/MeshRenderer.h"

void TextAngle::Start() { mainCamera = hb::Camera::main(); }

void TextAngle::LateUpdate() {
  hb::Camera* cam = mainCamera.get();
  if (!cam) return;
  const hb::Transform& ct = cam->transform();
  transform().LookAt(transform().position() + ct.forward(), ct.up());
}
