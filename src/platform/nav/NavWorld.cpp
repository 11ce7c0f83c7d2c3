#include "platform/nav/NavWorld.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include "platform/nav/NavAgent.h"

namespace hb {

namespace {

constexpr float kMaxAgentRadius = 1.5f;
constexpr int kMaxStraight = 64;
constexpr int kMaxPathPolys = 256;
constexpr float kDestinationReach[3] = {5.0f, 5.0f, 5.0f};
constexpr float kMoverReach[3] = {1.0f, 3.0f, 1.0f};
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr double kMaxCells = 16.0e6;  // bigger worlds get coarser cells

const float* F(const Vec3& v) { return &v.x; }
Vec3 V(const float* f) { return {f[0], f[1], f[2]}; }

void BoxCorners(const Transform& t, Vec3 center, Vec3 size, Vec3 out[8]) {
  Mat4 m = t.WorldMatrix();
  Vec3 h = size * 0.5f;
  for (int i = 0; i < 8; ++i)
    out[i] = m.TransformPoint(center + Vec3{(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z});
}

// Convex hull on the ground plane (x, z), counter-clockwise.
int HullXZ(const Vec3 pts[8], Vec3 hull[16]) {
  Vec3 p[8];
  std::copy(pts, pts + 8, p);
  std::sort(p, p + 8, [](Vec3 a, Vec3 b) { return a.x < b.x || (a.x == b.x && a.z < b.z); });
  auto cross = [](Vec3 o, Vec3 a, Vec3 b) { return (a.x - o.x) * (b.z - o.z) - (a.z - o.z) * (b.x - o.x); };
  int k = 0;
  for (int i = 0; i < 8; ++i) {
    while (k >= 2 && cross(hull[k - 2], hull[k - 1], p[i]) <= 0) --k;
    hull[k++] = p[i];
  }
  for (int i = 6, t = k + 1; i >= 0; --i) {
    while (k >= t && cross(hull[k - 2], hull[k - 1], p[i]) <= 0) --k;
    hull[k++] = p[i];
  }
  return k - 1;
}

// An obstacle's footprint as Recast cuts it.
struct Cut {
  float hv[16 * 3];
  int n = 0;
  float lo = kInf, hi = -kInf;
};

// Bump when the bake itself changes, so old cache files are not read.
constexpr uint32_t kCacheVersion = 1;
constexpr char kCacheMagic[4] = {'H', 'B', 'N', 'M'};
constexpr size_t kCacheFilesKept = 16;

struct Fnv {
  uint64_t h = 1469598103934665603ull;
  void Add(const void* p, size_t n) {
    auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  }
  template <class T>
  void Add(const T& v) {
    Add(&v, sizeof v);
  }
};

uint64_t BakeKey(const NavBakeSettings& st, const rcConfig& cfg, const std::vector<float>& verts,
                 const std::vector<int>& tris, const std::vector<Cut>& cuts) {
  Fnv f;
  f.Add(kCacheVersion);
  f.Add(st.cellSize), f.Add(st.cellHeight), f.Add(st.agentRadius), f.Add(st.agentHeight);
  f.Add(st.agentMaxClimb), f.Add(st.agentMaxSlope), f.Add(cfg.cs);
  f.Add(verts.data(), verts.size() * sizeof(float));
  f.Add(tris.data(), tris.size() * sizeof(int));
  for (const Cut& c : cuts) {
    f.Add(c.n), f.Add(c.lo), f.Add(c.hi);
    f.Add(c.hv, sizeof(float) * 3 * size_t(c.n));
  }
  return f.h;
}

std::string Hex(uint64_t v) {
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
  return buf;
}

// File: magic, version, key, polygon count, data size, then Detour's data.
bool ReadCache(const std::string& file, uint64_t key, unsigned char** data, int* size, int* polys) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;  // not baked before: the usual case, said nothing
  char magic[4];
  uint32_t version = 0;
  uint64_t fileKey = 0;
  int32_t n = 0, bytes = 0;
  in.read(magic, 4);
  in.read(reinterpret_cast<char*>(&version), sizeof version);
  in.read(reinterpret_cast<char*>(&fileKey), sizeof fileKey);
  in.read(reinterpret_cast<char*>(&n), sizeof n);
  in.read(reinterpret_cast<char*>(&bytes), sizeof bytes);
  if (!in || std::memcmp(magic, kCacheMagic, 4) != 0 || version != kCacheVersion || fileKey != key || n <= 0 ||
      bytes <= 0 || bytes > (256 << 20)) {
    Log::Warning("Navigation mesh cache " + file + " is not usable: baking again");
    return false;
  }
  auto* buf = static_cast<unsigned char*>(dtAlloc(size_t(bytes), DT_ALLOC_PERM));
  if (!buf) return false;
  in.read(reinterpret_cast<char*>(buf), bytes);
  if (in.gcount() != bytes) {
    dtFree(buf);
    Log::Warning("Navigation mesh cache " + file + " is cut short: baking again");
    return false;
  }
  *data = buf;
  *size = bytes;
  *polys = n;
  return true;
}

// Written to a temporary file and renamed, so a reader never sees half a file;
// only the newest few are kept.
void WriteCache(const std::string& dir, const std::string& file, uint64_t key, const unsigned char* data, int size,
                int polys) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::create_directories(dir, ec);
  const std::string tmp = file + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    const int32_t n = polys, bytes = size;
    out.write(kCacheMagic, 4);
    out.write(reinterpret_cast<const char*>(&kCacheVersion), sizeof kCacheVersion);
    out.write(reinterpret_cast<const char*>(&key), sizeof key);
    out.write(reinterpret_cast<const char*>(&n), sizeof n);
    out.write(reinterpret_cast<const char*>(&bytes), sizeof bytes);
    out.write(reinterpret_cast<const char*>(data), size);
    out.flush();
    if (!out) {
      Log::Warning("Cannot write the navigation mesh cache " + tmp);
      out.close();
      fs::remove(tmp, ec);
      return;
    }
  }
  fs::rename(tmp, file, ec);
  if (ec) {
    Log::Warning("Cannot write the navigation mesh cache " + file + ": " + ec.message());
    fs::remove(tmp, ec);
    return;
  }
  std::vector<std::pair<fs::file_time_type, fs::path>> files;
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    const std::string name = e.path().filename().string();
    if (name.rfind("navmesh-", 0) == 0 && e.path().extension() == ".bin")
      files.emplace_back(e.last_write_time(ec), e.path());
  }
  if (files.size() <= kCacheFilesKept) return;
  std::sort(files.begin(), files.end());
  for (size_t i = 0; i + kCacheFilesKept < files.size(); ++i) fs::remove(files[i].second, ec);
}

bool BuildMeshData(const NavBakeSettings& st, const rcConfig& cfg, const std::vector<float>& verts,
                   const std::vector<int>& tris, const std::vector<Cut>& cuts, unsigned char** outData, int* outSize,
                   int* outPolys);

struct RcDeleter {
  void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
  void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
  void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
  void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
  void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};
template <class T>
using RcPtr = std::unique_ptr<T, RcDeleter>;

}  // namespace

struct NavWorld::Impl {
  struct SurfaceBox {
    Vec3 c;
    Quat rot;
    Vec3 half;
  };
  dtNavMesh* mesh = nullptr;
  dtNavMeshQuery* query = nullptr;
  dtCrowd* crowd = nullptr;
  dtQueryFilter filter;
  int polys = 0;
  std::vector<Ref<NavAgent>> agents;  // registration order
  std::vector<SurfaceBox> surfaces;   // for exact ground heights
  float heightTolerance = 0.25f;
  struct Mover {
    dtCrowdAgent* ag;
    float x, y, z, vx, vz, radius, halfHeight, range2;
    bool avoids;
  };
  std::vector<Mover> movers;  // this update's agents on the mesh
  uint32_t frame = 0;         // crowd updates so far, to stagger shortcut checks

  ~Impl() { Free(); }
  void Free() {
    dtFreeCrowd(crowd);
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(mesh);
    crowd = nullptr;
    query = nullptr;
    mesh = nullptr;
    polys = 0;
  }

  // The exact top of the surface box under p, when Recast's height is near it.
  float RefineHeight(Vec3 p) const {
    float best = p.y, bestDiff = heightTolerance;
    for (const SurfaceBox& s : surfaces) {
      Vec3 up = s.rot * Vec3::Up();
      if (up.y < 0) up = -up;
      if (up.y < 0.5f) continue;
      Vec3 top = s.c + up * s.half.y;
      float y = top.y - (up.x * (p.x - top.x) + up.z * (p.z - top.z)) / up.y;
      Vec3 local = s.rot.Inverse() * (Vec3{p.x, y, p.z} - s.c);
      const float m = 1e-3f;
      if (std::fabs(local.x) > s.half.x + m || std::fabs(local.z) > s.half.z + m) continue;
      float d = std::fabs(y - p.y);
      if (d < bestDiff) {
        bestDiff = d;
        best = y;
      }
    }
    return best;
  }

  // The way left along the corners the crowd found for this update (up to
  // four): exact once the goal is among them, and until then the straight
  // line on from the last one (an agent that far out is not about to arrive).
  // Taking the whole straight path again for every agent every frame cost
  // more than all the crowd's steering.
  static float Remaining(const dtCrowdAgent* ag) {
    const float* target = ag->corridor.getTarget();
    if (ag->ncorners == 0) return dtVdist(ag->npos, target);
    float d = 0;
    const float* prev = ag->npos;
    for (int i = 0; i < ag->ncorners; ++i) {
      d += dtVdist(prev, &ag->cornerVerts[i * 3]);
      prev = &ag->cornerVerts[i * 3];
    }
    if (!(ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END)) d += dtVdist(prev, target);
    return d;
  }

  // Avoidance is the crowd's dearest step. An agent that stands (arrived,
  // stopped, without a goal) or is all but there (a customer settling into
  // its place in a line) needs none of it: the others steer round it.
  static constexpr float kAvoidBeyond = 1.0f;
  static bool Avoids(const NavAgent& a) {
    return a.hasDestination_ && !a.arrived_ && !a.isStopped && a.remaining_ > kAvoidBeyond;
  }

  static constexpr unsigned char kSteerFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_TOPO | DT_CROWD_SEPARATION;
  // The straight-line shortcut along the corridor is checked every few frames
  // (staggered across agents) rather than every frame: between checks the
  // agent follows the corridor it has, which is already a taut path.
  static constexpr uint32_t kShortcutEvery = 4;
  // Looking ahead this far, an agent that would come closer than this many
  // radii (both agents' together) to another one if both kept to the way they
  // want to walk plans round it; one whose way is clear walks straight on.
  static constexpr float kConflictHorizon = 2.5f;
  static constexpr float kConflictRadii = 1.5f;

  static dtCrowdAgentParams ParamsOf(const NavAgent& a) {
    dtCrowdAgentParams p{};
    p.radius = std::max(0.01f, a.radius);
    p.height = std::max(0.01f, a.height);
    p.maxAcceleration = std::max(0.0f, a.acceleration);
    p.maxSpeed = a.isStopped ? 0.0f : std::max(0.0f, a.speed);
    p.collisionQueryRange = p.radius * 8.0f;
    p.pathOptimizationRange = p.radius * 30.0f;
    p.separationWeight = std::max(0.0f, a.separationWeight);
    p.updateFlags = kSteerFlags;  // shortcut and avoidance are decided each frame
    p.obstacleAvoidanceType = 0;
    p.queryFilterType = 0;
    return p;
  }

  static void RecordParams(NavAgent& a, const dtCrowdAgentParams& p) {
    a.applied_[0] = a.radius;
    a.applied_[1] = a.height;
    a.applied_[2] = a.acceleration;
    a.applied_[3] = p.maxSpeed;
    a.applied_[4] = a.separationWeight;
  }

  static void Halt(dtCrowdAgent* ag) {
    dtVset(ag->vel, 0, 0, 0);
    dtVset(ag->dvel, 0, 0, 0);
    dtVset(ag->nvel, 0, 0, 0);
  }

  void PlaceObject(NavAgent& a, const dtCrowdAgent* ag) {
    Vec3 p = V(ag->npos);
    p.y = RefineHeight(p);
    a.transform().SetPosition(p);
    a.lastWritten_ = a.transform().position();
  }

  // Between crowd steps: the crowd's position carried on at its velocity
  // for the time since the step (a halted agent stays where it is).
  void Coast(NavAgent& a, const dtCrowdAgent* ag, float since) {
    Vec3 p{ag->npos[0] + ag->vel[0] * since, ag->npos[1], ag->npos[2] + ag->vel[2] * since};
    p.y = RefineHeight(p);
    a.transform().SetPosition(p);
    a.lastWritten_ = a.transform().position();
  }

  static void Face(NavAgent& a, float dt) {
    if (!a.updateRotation || dt <= 0) return;
    Vec3 flat{a.velocity_.x, 0, a.velocity_.z};
    if (flat.SqrLength() <= 1e-4f) return;
    Transform& t = a.transform();
    t.SetRotation(RotateTowards(t.rotation(), Quat::LookRotation(flat), a.angularSpeed * dt));
  }

  void AddToCrowd(NavAgent& a) {
    Vec3 pos = a.transform().position();
    a.lastWritten_ = pos;
    dtCrowdAgentParams p = ParamsOf(a);
    int idx = crowd->addAgent(F(pos), &p);
    if (idx < 0) {
      if (!a.crowdFullLogged_)
        Log::Warning("Navigation crowd is full (" + std::to_string(kMaxAgents) + " agents): '" + a.name() +
                     "' waits for a free place");
      a.crowdFullLogged_ = true;
      return;
    }
    RecordParams(a, p);
    a.crowdIndex = idx;
    const dtCrowdAgent* ag = crowd->getAgent(idx);
    a.onMesh_ = ag->state != DT_CROWDAGENT_STATE_INVALID;
    if (a.onMesh_) PlaceObject(a, ag);
    if (a.hasDestination_ && !a.arrived_) {
      a.requestPending_ = true;
      a.pathPending_ = true;
    }
  }

  void RemoveFromCrowd(NavAgent& a) {
    if (crowd && a.crowdIndex >= 0) crowd->removeAgent(a.crowdIndex);
    a.crowdIndex = -1;
    a.onMesh_ = false;
  }

  // Sets each agent's shortcut and avoidance for this update (see above).
  // Agents are tested in pairs: whether the two would come too near within
  // the horizon, both walking at the velocity they want (not the one
  // avoidance gave them, so the answer does not flip once they have swerved).
  void PlanSteering() {
    ++frame;
    movers.clear();
    for (const auto& r : agents) {
      const NavAgent* a = r.get();
      if (!a || a->crowdIndex < 0) continue;
      dtCrowdAgent* ag = crowd->getEditableAgent(a->crowdIndex);
      if (!ag || !ag->active || ag->state == DT_CROWDAGENT_STATE_INVALID) continue;
      unsigned char flags = kSteerFlags;
      if ((frame + uint32_t(a->crowdIndex)) % kShortcutEvery == 0) flags |= DT_CROWD_OPTIMIZE_VIS;
      ag->params.updateFlags = flags;
      const float range = ag->params.collisionQueryRange;
      movers.push_back({ag, ag->npos[0], ag->npos[1], ag->npos[2], ag->dvel[0], ag->dvel[2], ag->params.radius,
                        ag->params.height * 0.5f, range * range, Avoids(*a)});
    }
    const size_t n = movers.size();
    for (size_t i = 0; i < n; ++i) {
      Mover& p = movers[i];
      for (size_t j = i + 1; j < n; ++j) {
        Mover& q = movers[j];
        if (!p.avoids && !q.avoids) continue;
        const float dx = q.x - p.x, dz = q.z - p.z, d2 = dx * dx + dz * dz;
        const bool pSees = p.avoids && d2 <= p.range2, qSees = q.avoids && d2 <= q.range2;
        if (!pSees && !qSees) continue;
        if (std::fabs(q.y - p.y) > p.halfHeight + q.halfHeight) continue;
        const float wx = q.vx - p.vx, wz = q.vz - p.vz, ww = wx * wx + wz * wz;
        const float t = ww > 1e-6f ? std::clamp(-(dx * wx + dz * wz) / ww, 0.0f, kConflictHorizon) : 0.0f;
        const float mx = dx + wx * t, mz = dz + wz * t, near = (p.radius + q.radius) * kConflictRadii;
        if (mx * mx + mz * mz >= near * near) continue;
        if (pSees) p.ag->params.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
        if (qSees) q.ag->params.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
      }
    }
  }

  void SubmitRequest(NavAgent& a) {
    a.requestPending_ = false;
    dtPolyRef ref = 0;
    float nearest[3];
    query->findNearestPoly(F(a.destination_), kDestinationReach, &filter, &ref, nearest);
    if (!ref || !crowd->requestMoveTarget(a.crowdIndex, ref, nearest)) {
      a.pathPending_ = false;
      a.hasPath_ = false;
      a.remaining_ = kInf;
      return;
    }
    a.meshTarget_ = V(nearest);
    a.pathPending_ = true;
  }
};

NavWorld::NavWorld() : impl_(std::make_unique<Impl>()) {}

NavWorld::~NavWorld() {
  for (auto& r : impl_->agents)
    if (NavAgent* a = r.get()) {
      a->crowdIndex = -1;
      a->onMesh_ = false;
      a->world_ = nullptr;
    }
}

bool NavWorld::hasMesh() const { return impl_->query != nullptr; }
int NavWorld::polygonCount() const { return impl_->polys; }

void NavWorld::EnsureBaked() {
  if (dirty_) Bake();
}

bool NavWorld::Bake() {
  dirty_ = false;
  lastBakeFromCache_ = false;
  Impl& m = *impl_;
  for (auto& r : m.agents)
    if (NavAgent* a = r.get()) {
      a->crowdIndex = -1;
      a->onMesh_ = false;
    }
  m.Free();
  m.surfaces.clear();
  Engine* engine = Engine::TryGet();
  if (!engine) return false;

  std::vector<float> verts;
  std::vector<int> tris;
  float bmin[3] = {kInf, kInf, kInf}, bmax[3] = {-kInf, -kInf, -kInf};
  static const int kFaces[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
  for (NavSurface* s : engine->FindAll<NavSurface>()) {
    if (!s->isActiveAndEnabled()) continue;
    const Transform& t = s->transform();
    Vec3 c[8];
    BoxCorners(t, s->center, s->size, c);
    Vec3 scale = t.lossyScale();
    Vec3 half = Scale(s->size, scale) * 0.5f;
    half = {std::fabs(half.x), std::fabs(half.y), std::fabs(half.z)};
    m.surfaces.push_back({t.TransformPoint(s->center), t.rotation(), half});
    Vec3 mid = m.surfaces.back().c;
    int base = int(verts.size() / 3);
    for (auto& p : c) {
      verts.insert(verts.end(), {p.x, p.y, p.z});
      bmin[0] = std::min(bmin[0], p.x), bmin[1] = std::min(bmin[1], p.y), bmin[2] = std::min(bmin[2], p.z);
      bmax[0] = std::max(bmax[0], p.x), bmax[1] = std::max(bmax[1], p.y), bmax[2] = std::max(bmax[2], p.z);
    }
    for (auto& f : kFaces) {
      Vec3 fc = (c[f[0]] + c[f[1]] + c[f[2]] + c[f[3]]) * 0.25f;
      for (int k = 0; k < 2; ++k) {
        int i0 = f[0], i1 = f[1 + k], i2 = f[2 + k];
        Vec3 n = Cross(c[i1] - c[i0], c[i2] - c[i0]);
        float out = Dot(n, fc - mid);
        // Recast walks on faces whose normal points up: wind every face outwards
        // (a flat box has no inside, so its faces all face up).
        if (out < 0 || (std::fabs(out) < 1e-9f && n.y < 0)) std::swap(i1, i2);
        tris.insert(tris.end(), {base + i0, base + i1, base + i2});
      }
    }
  }
  if (tris.empty()) return false;

  const NavBakeSettings& st = settings;
  rcConfig cfg{};
  cfg.cs = std::max(0.01f, st.cellSize);
  cfg.ch = std::max(0.01f, st.cellHeight);
  double area = double(bmax[0] - bmin[0]) * double(bmax[2] - bmin[2]);
  if (area / (double(cfg.cs) * cfg.cs) > kMaxCells) {
    cfg.cs = float(std::sqrt(area / kMaxCells));
    Log::Warning("Navigation mesh: the ground is too large for cells of " + std::to_string(st.cellSize) + "; using " +
                 std::to_string(cfg.cs));
  }
  cfg.walkableSlopeAngle = st.agentMaxSlope;
  cfg.walkableHeight = std::max(3, int(std::ceil(st.agentHeight / cfg.ch)));
  cfg.walkableClimb = std::max(0, int(std::floor(st.agentMaxClimb / cfg.ch)));
  cfg.walkableRadius = std::max(0, int(std::ceil(st.agentRadius / cfg.cs)));
  cfg.maxEdgeLen = int(12.0f / cfg.cs);
  cfg.maxSimplificationError = 1.3f;
  cfg.minRegionArea = 16;
  cfg.mergeRegionArea = 400;
  cfg.maxVertsPerPoly = 6;
  cfg.detailSampleDist = cfg.cs * 6.0f;
  cfg.detailSampleMaxError = cfg.ch;
  bmin[0] -= cfg.cs, bmin[2] -= cfg.cs, bmin[1] -= 1.0f;
  bmax[0] += cfg.cs, bmax[2] += cfg.cs, bmax[1] += st.agentHeight + 1.0f;
  rcVcopy(cfg.bmin, bmin);
  rcVcopy(cfg.bmax, bmax);
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
  m.heightTolerance = 2.0f * cfg.ch + 0.05f;

  // Obstacles are cut out before erosion, so the mesh keeps the agent radius from them.
  std::vector<Cut> cuts;
  for (NavObstacle* o : engine->FindAll<NavObstacle>()) {
    if (!o->isActiveAndEnabled()) continue;
    Vec3 c[8], hull[16];
    BoxCorners(o->transform(), o->center, o->size, c);
    Cut cut;
    for (auto& p : c) cut.lo = std::min(cut.lo, p.y), cut.hi = std::max(cut.hi, p.y);
    cut.n = HullXZ(c, hull);
    if (cut.n < 3) continue;
    for (int i = 0; i < cut.n; ++i)
      cut.hv[i * 3] = hull[i].x, cut.hv[i * 3 + 1] = cut.lo, cut.hv[i * 3 + 2] = hull[i].z;
    cuts.push_back(cut);
  }

  auto fail = [](const char* stage) {
    Log::Error(std::string("Navigation mesh bake failed: ") + stage);
    return false;
  };
  // The same ground, obstacles and settings always bake the same mesh: it is
  // kept in the cache folder under a key of exactly those, and read back.
  const uint64_t key = BakeKey(st, cfg, verts, tris, cuts);
  const std::string fileName = "/navmesh-" + Hex(key) + ".bin";
  const std::string cacheFile = cacheDirectory.empty() ? std::string() : cacheDirectory + fileName;
  unsigned char* data = nullptr;
  int dataSize = 0, polys = 0;
  std::string readFrom = cacheFile;
  bool cached = !cacheFile.empty() && ReadCache(cacheFile, key, &data, &dataSize, &polys);
  if (!cached && !shippedDirectory.empty()) {
    readFrom = shippedDirectory + fileName;
    cached = ReadCache(readFrom, key, &data, &dataSize, &polys);
  }
  while (true) {
    if (!cached) {
      if (!BuildMeshData(st, cfg, verts, tris, cuts, &data, &dataSize, &polys)) return false;
      if (!cacheFile.empty()) WriteCache(cacheDirectory, cacheFile, key, data, dataSize, polys);
    }
    m.mesh = dtAllocNavMesh();
    if (m.mesh && !dtStatusFailed(m.mesh->init(data, dataSize, DT_TILE_FREE_DATA))) break;
    dtFree(data);
    data = nullptr;
    m.Free();
    if (!cached) return fail("detour mesh");
    // A cache file with a good header and bad data: bake afresh.
    Log::Warning("Navigation mesh cache " + readFrom + " is not usable: baking again");
    cached = false;
  }
  lastBakeFromCache_ = cached;
  m.query = dtAllocNavMeshQuery();
  m.crowd = dtAllocCrowd();
  if (!m.query || dtStatusFailed(m.query->init(m.mesh, 4096)) || !m.crowd ||
      !m.crowd->init(kMaxAgents, kMaxAgentRadius, m.mesh)) {
    m.Free();
    return fail("detour query");
  }
  m.polys = polys;
  dtObstacleAvoidanceParams oa = *m.crowd->getObstacleAvoidanceParams(0);
  oa.velBias = 0.5f;
  oa.adaptiveDivs = 5;
  oa.adaptiveRings = 2;
  // One refinement step: customers walk the same few paths, and a second
  // step doubled the cost of the crowd's avoidance for no visible gain.
  oa.adaptiveDepth = 1;
  m.crowd->setObstacleAvoidanceParams(0, &oa);
  for (auto& r : m.agents)
    if (NavAgent* a = r.get()) m.AddToCrowd(*a);
  return true;
}

namespace {

bool BuildMeshData(const NavBakeSettings& st, const rcConfig& cfg, const std::vector<float>& verts,
                   const std::vector<int>& tris, const std::vector<Cut>& cuts, unsigned char** outData, int* outSize,
                   int* outPolys) {
  rcContext ctx(false);
  auto fail = [](const char* stage) {
    Log::Error(std::string("Navigation mesh bake failed: ") + stage);
    return false;
  };
  RcPtr<rcHeightfield> hf(rcAllocHeightfield());
  if (!hf || !rcCreateHeightfield(&ctx, *hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
    return fail("heightfield");
  int nv = int(verts.size() / 3), nt = int(tris.size() / 3);
  std::vector<unsigned char> areas(size_t(nt), 0);
  rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts.data(), nv, tris.data(), nt, areas.data());
  if (!rcRasterizeTriangles(&ctx, verts.data(), nv, tris.data(), areas.data(), nt, *hf, cfg.walkableClimb))
    return fail("rasterise");
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *hf);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *hf);
  RcPtr<rcCompactHeightfield> chf(rcAllocCompactHeightfield());
  if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf, *chf))
    return fail("compact heightfield");
  hf.reset();

  for (const Cut& c : cuts) rcMarkConvexPolyArea(&ctx, c.hv, c.n, c.lo - st.agentMaxClimb, c.hi, RC_NULL_AREA, *chf);
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return fail("erode");
  if (!rcBuildDistanceField(&ctx, *chf)) return fail("distance field");
  if (!rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) return fail("regions");
  RcPtr<rcContourSet> cset(rcAllocContourSet());
  if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset)) return fail("contours");
  RcPtr<rcPolyMesh> pmesh(rcAllocPolyMesh());
  if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) return fail("polygons");
  RcPtr<rcPolyMeshDetail> dmesh(rcAllocPolyMeshDetail());
  if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh))
    return fail("detail mesh");
  if (pmesh->npolys == 0) {
    Log::Warning("Navigation mesh: nothing walkable");
    return false;
  }
  for (int i = 0; i < pmesh->npolys; ++i) pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? 1 : 0;

  dtNavMeshCreateParams p{};
  p.verts = pmesh->verts;
  p.vertCount = pmesh->nverts;
  p.polys = pmesh->polys;
  p.polyAreas = pmesh->areas;
  p.polyFlags = pmesh->flags;
  p.polyCount = pmesh->npolys;
  p.nvp = pmesh->nvp;
  p.detailMeshes = dmesh->meshes;
  p.detailVerts = dmesh->verts;
  p.detailVertsCount = dmesh->nverts;
  p.detailTris = dmesh->tris;
  p.detailTriCount = dmesh->ntris;
  p.walkableHeight = st.agentHeight;
  p.walkableRadius = st.agentRadius;
  p.walkableClimb = st.agentMaxClimb;
  rcVcopy(p.bmin, pmesh->bmin);
  rcVcopy(p.bmax, pmesh->bmax);
  p.cs = cfg.cs;
  p.ch = cfg.ch;
  p.buildBvTree = true;
  if (!dtCreateNavMeshData(&p, outData, outSize)) return fail("detour data");
  *outPolys = pmesh->npolys;
  return true;
}

}  // namespace

void NavWorld::RegisterAgent(NavAgent* a) {
  Impl& m = *impl_;
  for (auto& r : m.agents)
    if (r.get() == a) return;
  m.agents.emplace_back(a);
  a->world_ = this;
  if (m.crowd && !dirty_) m.AddToCrowd(*a);
}

void NavWorld::UnregisterAgent(NavAgent* a) {
  Impl& m = *impl_;
  m.RemoveFromCrowd(*a);
  a->world_ = nullptr;
  std::erase_if(m.agents, [a](const Ref<NavAgent>& r) { return !r || r.get() == a; });
}

bool NavWorld::WarpAgent(NavAgent* a) {
  Impl& m = *impl_;
  if (!m.crowd) return false;
  m.RemoveFromCrowd(*a);
  m.AddToCrowd(*a);
  return a->isOnNavMesh();
}

void NavWorld::ResetAgent(NavAgent* a) {
  Impl& m = *impl_;
  if (!m.crowd || a->crowdIndex < 0) return;
  m.crowd->resetMoveTarget(a->crowdIndex);
  if (dtCrowdAgent* ag = m.crowd->getEditableAgent(a->crowdIndex)) Impl::Halt(ag);
}

void NavWorld::OnUpdate() {
  Impl& m = *impl_;
  if (dirty_) Bake();
  if (!m.crowd) {
    for (auto& r : m.agents)
      if (NavAgent* a = r.get()) {
        a->pathPending_ = false;
        a->hasPath_ = false;
        a->velocity_ = {};
      }
    return;
  }
  float dt = Time::deltaTime();

  // Hand changes to the crowd: new agents, objects moved by other code,
  // changed parameters, new destinations.
  for (size_t i = 0; i < m.agents.size(); ++i) {
    NavAgent* a = m.agents[i].get();
    if (!a) continue;
    if (a->crowdIndex < 0) {
      m.AddToCrowd(*a);
      if (a->crowdIndex < 0) continue;
    } else if ((a->transform().position() - a->lastWritten_).SqrLength() > 1e-6f) {
      m.RemoveFromCrowd(*a);
      m.AddToCrowd(*a);
      if (a->crowdIndex < 0) continue;
    }
    dtCrowdAgent* ag = m.crowd->getEditableAgent(a->crowdIndex);
    float speedNow = a->isStopped ? 0.0f : a->speed;
    if (a->applied_[0] != a->radius || a->applied_[1] != a->height || a->applied_[2] != a->acceleration ||
        a->applied_[3] != speedNow || a->applied_[4] != a->separationWeight) {
      bool halt = speedNow == 0.0f && a->applied_[3] != 0.0f;
      dtCrowdAgentParams p = Impl::ParamsOf(*a);
      m.crowd->updateAgentParameters(a->crowdIndex, &p);
      Impl::RecordParams(*a, p);
      if (halt) Impl::Halt(ag);
    }
    if (a->requestPending_ && a->onMesh_) m.SubmitRequest(*a);
  }

  // The crowd steps at most every crowdStep seconds; the frames between
  // carry each agent on at the velocity of the last step.
  bool stepped = false;
  if (dt > 0) {
    sinceStep_ += dt;
    if (!stepTaken_ || sinceStep_ + 1e-6f >= crowdStep) {
      m.PlanSteering();
      m.crowd->update(sinceStep_, nullptr);
      sinceStep_ = 0;
      stepTaken_ = stepped = true;
    }
  }

  // Read back: positions, facing, path state, arrival.
  for (size_t i = 0; i < m.agents.size(); ++i) {
    NavAgent* a = m.agents[i].get();
    if (!a || a->crowdIndex < 0) continue;
    dtCrowdAgent* ag = m.crowd->getEditableAgent(a->crowdIndex);
    if (!stepped) {
      if (a->onMesh_) m.Coast(*a, ag, sinceStep_);
      Impl::Face(*a, dt);
      continue;
    }
    a->onMesh_ = ag->state != DT_CROWDAGENT_STATE_INVALID;
    if (!a->onMesh_) {
      // Off the mesh: it waits where it is until its object is moved onto it.
      a->velocity_ = {};
      a->pathPending_ = false;
      a->hasPath_ = false;
      a->remaining_ = kInf;
      continue;
    }
    m.PlaceObject(*a, ag);
    Vec3 vel = V(ag->vel);
    switch (ag->targetState) {
      case DT_CROWDAGENT_TARGET_VALID: {
        a->pathPending_ = false;
        a->hasPath_ = true;
        a->remaining_ = m.Remaining(ag);
        a->velocity_ = a->isStopped ? Vec3{} : vel;
        if (a->remaining_ <= std::max(a->stoppingDistance, NavAgent::kArriveDistance)) {
          m.crowd->resetMoveTarget(a->crowdIndex);
          Impl::Halt(ag);
          a->arrived_ = true;
          a->hasPath_ = false;
          a->velocity_ = {};
          if (a->remaining_ <= NavAgent::kArriveDistance) a->remaining_ = 0;
        }
        break;
      }
      case DT_CROWDAGENT_TARGET_REQUESTING:
      case DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE:
      case DT_CROWDAGENT_TARGET_WAITING_FOR_PATH:
        a->pathPending_ = true;
        a->remaining_ = kInf;
        a->velocity_ = a->isStopped ? Vec3{} : vel;
        break;
      case DT_CROWDAGENT_TARGET_FAILED:
        a->pathPending_ = false;
        a->hasPath_ = false;
        a->remaining_ = kInf;
        a->velocity_ = {};
        break;
      default:  // no target: standing (arrived, reset or never sent)
        a->pathPending_ = a->requestPending_;
        a->hasPath_ = false;
        a->velocity_ = {};
        break;
    }
    Impl::Face(*a, dt);
  }
}

bool NavWorld::SamplePosition(Vec3 p, float maxDistance, Vec3* out) const {
  const_cast<NavWorld*>(this)->EnsureBaked();
  const Impl& m = *impl_;
  if (!m.query || !(maxDistance >= 0)) return false;
  const float ext[3] = {maxDistance, maxDistance, maxDistance};
  dtPolyRef ref = 0;
  float nearest[3];
  if (dtStatusFailed(m.query->findNearestPoly(F(p), ext, &m.filter, &ref, nearest)) || !ref) return false;
  Vec3 q = V(nearest);
  q.y = m.RefineHeight(q);
  if (Distance(p, q) > maxDistance + 1e-4f) return false;
  if (out) *out = q;
  return true;
}

bool NavWorld::TryMoveAlongSurface(Vec3 from, Vec3 to, Vec3* out) const {
  const_cast<NavWorld*>(this)->EnsureBaked();
  const Impl& m = *impl_;
  if (!m.query) return false;
  dtPolyRef start = 0;
  float startPos[3];
  if (dtStatusFailed(m.query->findNearestPoly(F(from), kMoverReach, &m.filter, &start, startPos)) || !start)
    return false;
  float target[3] = {to.x, startPos[1], to.z};
  float result[3];
  dtPolyRef visited[16];
  int nvisited = 0;
  if (dtStatusFailed(m.query->moveAlongSurface(start, startPos, target, &m.filter, result, visited, &nvisited, 16)))
    return false;
  dtPolyRef last = nvisited > 0 ? visited[nvisited - 1] : start;
  float h;
  if (dtStatusSucceed(m.query->getPolyHeight(last, result, &h))) {
    result[1] = h;
  } else {
    float closest[3];
    if (dtStatusSucceed(m.query->closestPointOnPoly(last, result, closest, nullptr))) result[1] = closest[1];
  }
  Vec3 r = V(result);
  r.y = m.RefineHeight(r);
  *out = r;
  return true;
}

Vec3 NavWorld::MoveAlongSurface(Vec3 from, Vec3 to) const {
  Vec3 out;
  return TryMoveAlongSurface(from, to, &out) ? out : to;
}

std::vector<Vec3> NavWorld::FindPath(Vec3 a, Vec3 b) const {
  const_cast<NavWorld*>(this)->EnsureBaked();
  std::vector<Vec3> out;
  const Impl& m = *impl_;
  if (!m.query) return out;
  dtPolyRef ra = 0, rb = 0;
  float pa[3], pb[3];
  m.query->findNearestPoly(F(a), kDestinationReach, &m.filter, &ra, pa);
  m.query->findNearestPoly(F(b), kDestinationReach, &m.filter, &rb, pb);
  if (!ra || !rb) return out;
  dtPolyRef path[kMaxPathPolys];
  int npath = 0;
  if (dtStatusFailed(m.query->findPath(ra, rb, pa, pb, &m.filter, path, &npath, kMaxPathPolys)) || npath == 0)
    return out;
  float end[3];
  dtVcopy(end, pb);
  if (path[npath - 1] != rb) m.query->closestPointOnPoly(path[npath - 1], pb, end, nullptr);
  float straight[kMaxPathPolys * 3];
  int n = 0;
  m.query->findStraightPath(pa, end, path, npath, straight, nullptr, nullptr, &n, kMaxPathPolys, 0);
  for (int i = 0; i < n; ++i) {
    Vec3 q = V(straight + i * 3);
    q.y = m.RefineHeight(q);
    out.push_back(q);
  }
  return out;
}

// ---- surfaces and obstacles ---------------------------------------------------

static void MarkNavDirty(bool create) {
  Engine* e = Engine::TryGet();
  if (!e) return;
  if (NavWorld* w = create ? &e->System<NavWorld>() : e->FindSystem<NavWorld>()) w->MarkDirty();
}

void NavSurface::OnEnable() { MarkNavDirty(true); }
void NavSurface::OnDisable() { MarkNavDirty(false); }
void NavObstacle::OnEnable() { MarkNavDirty(true); }
void NavObstacle::OnDisable() { MarkNavDirty(false); }

}  // namespace hb
