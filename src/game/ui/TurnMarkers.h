#pragma once
// Shared arithmetic of the markers that turn toward something on the ground
// plane: they ignore height, and a target straight above or below (a zero
// horizontal offset) leaves the rotation as it is.
#include <optional>

#include "platform/core/Math.h"

namespace markers {

// B − A with y set to 0, or nothing when it is (nearly) zero.
inline std::optional<hb::Vec3> HorizontalOffset(hb::Vec3 from, hb::Vec3 to) {
  hb::Vec3 o{to.x - from.x, 0, to.z - from.z};
  if (o.SqrLength() < 1e-10f) return std::nullopt;
  return o;
}

}  // namespace markers
