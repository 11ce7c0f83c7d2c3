#pragma once
// What a pad shows when it opens and how it writes its price, in one place so
// the pads read the same as the rest of the screen.
#include <string>

#include "platform/core/Math.h"

namespace hb {
class SceneObject;
}

namespace UnlockEffects {

// The money still owed, in the HUD's short form.
std::string FormatPrice(float amount);
// Grows `target` to `maxScale` and back over `duration` seconds.
void PopOut(hb::SceneObject *target, hb::Vec3 maxScale, float duration);
// A rainbow burst at `position`; the copy removes itself once it has played.
void Rainbow(hb::Vec3 position);

} // namespace UnlockEffects
