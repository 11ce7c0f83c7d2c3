#include "platform/nav/NearestPoly.h"

#include <DetourCommon.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace hb {

namespace {

// Asked within a box of `half` across round p (never wider than the reach).
// Detour keeps the first nearest polygon it meets, and a smaller box meets
// its polygons in the order a wider one does; a polygon it finds nearer than
// anything outside it can be is therefore the wide search's answer too.
bool WithinBox(const dtNavMeshQuery& q, const float* p, const float* reach, const dtQueryFilter& filter, float climb,
               float half, dtPolyRef* ref, float* nearest) {
  const float near[3] = {std::min(reach[0], half), std::min(reach[1], climb + 1.0f), std::min(reach[2], half)};
  // Anything the wide box holds beyond this one lies past it along an axis
  // where it is smaller: that far across, or over the polygon but that far
  // above or below it less the climb Detour lets off.
  float bound = std::numeric_limits<float>::infinity();
  if (near[0] < reach[0]) bound = std::min(bound, near[0] * near[0]);
  if (near[2] < reach[2]) bound = std::min(bound, near[2] * near[2]);
  if (near[1] < reach[1] && near[1] > climb) bound = std::min(bound, (near[1] - climb) * (near[1] - climb));
  if (near[1] < reach[1] && near[1] <= climb) bound = 0;
  if (!(bound > 0 && bound < std::numeric_limits<float>::infinity())) return false;
  dtPolyRef r = 0;
  float pt[3];
  bool over = false;
  if (dtStatusFailed(q.findNearestPoly(p, near, &filter, &r, pt, &over)) || !r) return false;
  float diff[3];
  dtVsub(diff, p, pt);
  float d;
  if (over) {
    d = std::fabs(diff[1]) - climb;
    d = d > 0 ? d * d : 0;
  } else {
    d = dtVlenSqr(diff);
  }
  if (!(d < 0.99f * bound)) return false;
  *ref = r;
  dtVcopy(nearest, pt);
  return true;
}

}  // namespace

// Most points asked about stand on the mesh (a walker's own place), and a box
// a tenth of a unit across holds a polygon or two where one a unit across
// holds a dozen; the unit box, then the whole reach (a hundred polygons over
// up to four tiles), are asked only when nothing is that near.
dtStatus NearestPoly(const dtNavMeshQuery& q, const float* p, const float* reach, const dtQueryFilter& filter,
                     float climb, dtPolyRef* ref, float* nearest) {
  for (const float half : {0.1f, 1.0f})
    if (WithinBox(q, p, reach, filter, climb, half, ref, nearest)) return DT_SUCCESS;
  return q.findNearestPoly(p, reach, &filter, ref, nearest);
}

}  // namespace hb
