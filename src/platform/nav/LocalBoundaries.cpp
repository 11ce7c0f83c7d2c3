#include "platform/nav/LocalBoundaries.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>

namespace hb {

namespace {
// The stand-in's centre is lifted off the agent (Detour's distance test is
// flat), so a boundary Detour takes itself always has another centre.
constexpr float kStandInLift = 1.0f;
}  // namespace

LocalBoundaries::Agent& LocalBoundaries::At(int idx) {
  if (idx >= int(agents_.size())) agents_.resize(size_t(idx) + 1);
  return agents_[size_t(idx)];
}

void LocalBoundaries::Added(int idx) {
  if (idx >= 0) At(idx) = Agent{};
}

void LocalBoundaries::BeforeUpdate(dtCrowd& crowd, dtNavMeshQuery& query, int idx) {
  dtCrowdAgent* ag = crowd.getEditableAgent(idx);
  if (!ag || !ag->active || ag->state != DT_CROWDAGENT_STATE_WALKING) return;
  Agent& b = At(idx);
  const dtQueryFilter* filter = crowd.getFilter(ag->params.queryFilterType);
  const bool avoids = (ag->params.updateFlags & DT_CROWD_OBSTACLE_AVOIDANCE) != 0;
  // Detour's own test: a quarter of the collision range walked since the last one.
  const float updateThr = ag->params.collisionQueryRange * 0.25f;
  const bool moved = !b.known || dtVdist2DSqr(ag->npos, b.center) > dtSqr(updateThr);
  b.seen = true;
  if (b.real && (!moved || avoids)) {
    // Detour keeps it, or takes it again where it would have anyway.
    dtVcopy(b.left, ag->boundary.getCenter());
    return;
  }
  if (moved) {
    dtVcopy(b.center, ag->npos);
    b.range = ag->params.collisionQueryRange;
    b.poly = ag->corridor.getFirstPoly();
    b.known = true;
    b.real = false;
  }
  if (avoids) {
    ag->boundary.update(b.poly, b.center, b.range, &query, filter);
    b.real = true;
  } else if (!b.standIn || dtVdist2DSqr(ag->npos, ag->boundary.getCenter()) > dtSqr(updateThr)) {
    const float at[3] = {ag->npos[0], ag->npos[1] + kStandInLift, ag->npos[2]};
    ag->boundary.update(ag->corridor.getFirstPoly(), at, 0.0f, &query, filter);
    b.standIn = true;
  }
  if (b.real) b.standIn = false;
  dtVcopy(b.left, ag->boundary.getCenter());
}

void LocalBoundaries::AfterUpdate(dtCrowd& crowd, int idx) {
  if (idx < 0 || idx >= int(agents_.size()) || !agents_[size_t(idx)].seen) return;
  Agent& b = agents_[size_t(idx)];
  b.seen = false;
  const dtCrowdAgent* ag = crowd.getAgent(idx);
  if (!ag) return;
  const float* c = ag->boundary.getCenter();
  if (c[0] == b.left[0] && c[1] == b.left[1] && c[2] == b.left[2]) return;
  // Detour took the boundary itself (a new path clears it): as it would have.
  dtVcopy(b.center, c);
  b.range = ag->params.collisionQueryRange;
  b.known = true;
  b.real = true;
  b.standIn = false;
}

}  // namespace hb
