#pragma once
// The one arc flight that moves objects between places in the world (stacks,
// shelves, money, the car seat). The path is a Catmull-Rom curve through the
// object's current position s, the raised midpoint ((s + t) / 2 lifted by
// 2 × height) and the target t, traversed with out-quad easing. The peak lies
// twice `height` above the straight line's midpoint, not `height`.
//
// Timings used across the game (duration s, height):
//   pile → player's stack 0.3, 1.5     shelf/pile → worker or customer 0.5, 1.5
//   stack → drop place    0.75, 1.5    harvest → its pile              0.5, 1.5
//   checkout → money pile 0.5, 1.5     player → unlock pad             0.3, 1
//   money pile → player   0.2, 1       player → car seat               0.5, 1
#include <functional>

#include "platform/core/Math.h"
#include "platform/tween/Tween.h"

namespace hb {
class SceneObject;
}

// The control point of the arc from s to t.
hb::Vec3 ParabolicControlPoint(hb::Vec3 s, hb::Vec3 t, float height);

// Starts the flight of `object` to `target` (world space); `onComplete` runs
// when the path ends. Returns the tween (none when object is none).
hb::TweenPtr ParabolicMovement(hb::SceneObject* object, hb::Vec3 target, float duration, float height,
                               std::function<void()> onComplete = {});
