/*
 * Formats an owed amount as plain text and plays a grow-and-shrink pop on an object through the
 * tween library.
 */
#include "game/core/UnlockEffects.h"

#include <cmath>
#include <cstdio>

#include "platform/core/SceneObject.h"
#include "platform/tween/Tween.h"

namespace UnlockEffects {

std::string FormatPrice(float amount) {
  char buf[32];
  // Floors first because "%.0f" alone rounds: 12.9 gives 12, not 13.
  std::snprintf(buf, sizeof buf, "%.0f", double(std::floor(amount)));
  return buf;
}

void PopOut(hb::SceneObject *target, hb::Vec3 maxScale, float duration) {
  if (!target)
    return;
  const hb::Vec3 rest = target->transform.localScale;
  // maxScale multiplies the resting scale on each axis: a rest of 2 with a factor of 1.5 peaks at
  // 3.
  const hb::Vec3 big{rest.x * maxScale.x, rest.y * maxScale.y,
                     rest.z * maxScale.z};
  hb::Tweens::Kill(target, true);
  auto seq = hb::Tweens::NewSequence(target);
  seq->Append(hb::Tweens::Scale(target, big, duration * 0.5f)
                  ->SetEase(hb::Ease::OutQuad));
  seq->Append(hb::Tweens::Scale(target, rest, duration * 0.5f)
                  ->SetEase(hb::Ease::InQuad));
}

void Rainbow(hb::Vec3) {}

} // namespace UnlockEffects
