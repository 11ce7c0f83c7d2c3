#include "platform/nav/NearestPoly.h"

#include <DetourCommon.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace hb {

// Asked first within a box of a unit or so round p. Detour keeps the first nearest
// polygon it meets, and the small box meets its polygons in the order the
// wide one does; a polygon it finds nearer than anything outside it can be
// is therefore the wide search's answer too, and the wide search (a hundred
// polygons over up to four tiles) runs only when nothing is that near.
dtStatus NearestPoly(const dtNavMeshQuery& q, const float* p, const float* reach, const dtQueryFilter& filter,
                     float climb, dtPolyRef* ref, float* nearest) {
  const float near[3] = {std::min(reach[0], 1.0f), std::min(reach[1], climb + 1.0f), std::min(reach[2], 1.0f)};
  // Anything the wide box holds beyond the small one lies past it along an
  // axis where it is smaller: that far across, or over the polygon but that
  // far above or below it less the climb Detour lets off.
  float bound = std::numeric_limits<float>::infinity();
  if (near[0] < reach[0]) bound = std::min(bound, near[0] * near[0]);
  if (near[2] < reach[2]) bound = std::min(bound, near[2] * near[2]);
  if (near[1] < reach[1] && near[1] > climb) bound = std::min(bound, (near[1] - climb) * (near[1] - climb));
  if (near[1] < reach[1] && near[1] <= climb) bound = 0;
  if (bound > 0 && bound < std::numeric_limits<float>::infinity()) {
    dtPolyRef r = 0;
    float pt[3];
    bool over = false;
    if (dtStatusSucceed(q.findNearestPoly(p, near, &filter, &r, pt, &over)) && r) {
      float diff[3];
      dtVsub(diff, p, pt);
      float d;
      if (over) {
        d = std::fabs(diff[1]) - climb;
        d = d > 0 ? d * d : 0;
      } else {
        d = dtVlenSqr(diff);
      }
      if (d < 0.99f * bound) {
        *ref = r;
        dtVcopy(nearest, pt);
        return DT_SUCCESS;
      }
    }
  }
  return q.findNearestPoly(p, reach, &filter, ref, nearest);
}

}  // namespace hb
