#pragma once
// Two reusable tween effects: a jump-and-swell for things that appear in the
// world (an opened pad) and a short pulse of a HUD element.
#include "platform/core/Engine.h"

class TweenEffects : public hb::Component {
 public:
  static inline hb::Ref<TweenEffects> instance;

  // Swells `targetTransform` to `maxSize` and back while it hops half a unit
  // up and settles where it stood, all within 2.2 × `duration`.
  void PopOut(hb::Transform* targetTransform, hb::Vec3 maxSize, float duration);
  // Scales `go` to `amount` and back to 1 (absolute, whatever its scale was).
  void ScaleBig(hb::SceneObject* go, float amount, float duration);

  void OnCreate() override;
  void OnDestroy() override;
};
