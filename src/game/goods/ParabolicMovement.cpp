/*
 * Sends an object along a two-point path, raised midpoint then target, through the tween system.
 */
#include "game/goods/ParabolicMovement.h"

#include "platform/core/SceneObject.h"

hb::Vec3 ParabolicControlPoint(hb::Vec3 s, hb::Vec3 t, float height) {
  // From y 0 to y 2 with height 1.5, the point sits at 1 + 3 = 4.
  return {(s.x + t.x) / 2, (s.y + t.y) / 2 + 2 * height, (s.z + t.z) / 2};
}

hb::TweenPtr ParabolicMovement(hb::SceneObject* object, hb::Vec3 target, float duration, float height,
                               std::function<void()> onComplete) {
  if (!object) return nullptr;
  hb::Vec3 s = object->transform.position();
  auto tween = hb::Tweens::Path(object, {ParabolicControlPoint(s, target, height), target}, duration, 10);
  // On this return, as for a null object, onComplete never runs.
  if (!tween) return nullptr;
  tween->SetEase(hb::Ease::OutQuad);
  if (onComplete) tween->OnComplete(std::move(onComplete));
  return tween;
}
