#pragma once
// Detour takes every walking agent's local boundary (the walls within its
// collision range) again each time the agent has walked a quarter of that
// range, yet only obstacle avoidance reads it, and few agents avoid at once.
// LocalBoundaries remembers, for each agent, where Detour would have taken it
// last, and meanwhile gives Detour a one-polygon stand-in that it keeps; an
// agent that starts avoiding gets the boundary Detour would have given it, so
// the crowd moves exactly as it does with Detour's own upkeep.
#include <DetourNavMesh.h>

#include <vector>

class dtCrowd;
class dtNavMeshQuery;
struct dtCrowdAgent;

namespace hb {

class LocalBoundaries {
 public:
  // The crowd's agent idx was (re)added: Detour has cleared its boundary.
  void Added(int idx);
  // Before the crowd update, once the agent's avoidance for it is decided.
  void BeforeUpdate(dtCrowd& crowd, dtNavMeshQuery& query, int idx);
  // After the update: notes a boundary Detour took itself (a new path clears it).
  void AfterUpdate(dtCrowd& crowd, int idx);

 private:
  struct Agent {
    float center[3] = {0, 0, 0};  // where Detour would have taken the boundary last
    float range = 0;              // with this collision range
    dtPolyRef poly = 0;           // from this polygon
    bool known = false;           // false: Detour would take it at the next update
    bool real = false;            // the agent holds that boundary
    bool standIn = false;         // the agent holds the stand-in
    bool seen = false;            // handled before this update
    float left[3] = {0, 0, 0};    // the centre of what the agent held after BeforeUpdate
  };
  Agent& At(int idx);
  std::vector<Agent> agents_;
};

}  // namespace hb
