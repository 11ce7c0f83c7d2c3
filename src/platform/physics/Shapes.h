#pragma once
// World-space volume shapes and their overlap tests. A sphere is a capsule
// whose segment has no length, so three tests cover every pair of shapes:
// swept sphere against swept sphere, box against swept sphere, box against box.
#include "platform/core/Math.h"

namespace hb {

class TriggerVolume;

struct WorldShape {
  bool box = false;
  Vec3 c;        // centre
  Quat rot;      // box orientation
  Vec3 half;     // box half extents
  Vec3 a, b;     // swept-sphere segment
  float r = 0;   // swept-sphere radius
  Vec3 min, max; // axis-aligned bounds
};

WorldShape ComputeShape(const TriggerVolume& v);
// Touching counts as overlapping.
bool ShapesOverlap(const WorldShape& s, const WorldShape& t);
inline bool BoundsOverlap(const WorldShape& s, const WorldShape& t) {
  return s.min.x <= t.max.x && t.min.x <= s.max.x && s.min.y <= t.max.y && t.min.y <= s.max.y &&
         s.min.z <= t.max.z && t.min.z <= s.max.z;
}
bool ShapeContains(const WorldShape& s, Vec3 p);

}  // namespace hb
