/*
 * Sizes and centres an overlay canvas as soon as it is enabled, then has the UI system run a
 * layout when it starts.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>

#include "platform/ui/UiSystem.h"

namespace hb {

float Canvas::ScaleFor(Vec2 screen) const {
  float refShort = std::min(referenceResolution.x, referenceResolution.y);
  float scrShort = std::min(screen.x, screen.y);
  // A window or reference without area gives 1, which avoids dividing by zero or scaling the tree
  // to nothing.
  if (refShort <= 0 || scrShort <= 0) return 1;
  return scrShort / refShort;
}

void Canvas::OnEnable() {
  if (mode != CanvasMode::Overlay) return;
  Vec2 screen = UiSystem::Get().screenSize();
  scaleFactor = ScaleFor(screen);
  Transform& t = object()->transform;
  t.localRotation = Quat::Identity();
  t.localScale = {scaleFactor, scaleFactor, 1};
  Vec3 centre{screen.x * 0.5f, screen.y * 0.5f, 0};
  if (object()->parent())
    t.SetPosition(centre);
  else
    t.localPosition = centre;
}

void Canvas::Start() { UiSystem::Get().Layout(); }

}  // namespace hb
