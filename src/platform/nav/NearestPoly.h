#pragma once
// The nearest navigation mesh polygon to a point, as Detour's findNearestPoly
// finds it within a reach, answered first from a small box round the point.
#include <DetourNavMeshQuery.h>

namespace hb {

// Exactly what q.findNearestPoly(p, reach, &filter, ref, nearest) gives, for
// a mesh whose tiles let off `climb` (their walkable climb) over a polygon.
dtStatus NearestPoly(const dtNavMeshQuery& q, const float* p, const float* reach, const dtQueryFilter& filter,
                     float climb, dtPolyRef* ref, float* nearest);

}  // namespace hb
