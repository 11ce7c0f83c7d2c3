#include "platform/nav/NavWorld.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include "platform/nav/LocalBoundaries.h"
#include "platform/nav/NavAgent.h"
#include "platform/nav/NearestPoly.h"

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
template <class T>
bool SameBits(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}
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

// An obstacle's footprint as Recast cuts it, and its extent on the ground.
struct Cut {
  float hv[16 * 3];
  int n = 0;
  float lo = kInf, hi = -kInf;
  float x0 = kInf, z0 = kInf, x1 = -kInf, z1 = -kInf;
};

// Bump when the bake itself changes, so old cache files are not read.
constexpr uint32_t kCacheVersion = 3;
constexpr char kCacheMagic[4] = {'H', 'B', 'N', 'M'};
constexpr size_t kCacheFilesKept = 16;
constexpr int kTileCells = NavWorld::kTileCells;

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

// What one tile is baked from: the surface triangles and the cuts reaching
// into it or its border, and the heightfield's extent.
struct TileInput {
  int x = 0, z = 0;
  rcConfig cfg{};
  std::vector<float> verts;
  std::vector<int> tris;
  std::vector<const Cut*> cuts;
  uint64_t key = 0;
};

// The whole of Recast's configuration goes into the key (every field the bake
// reads: cells, tile, erosion, region sizes, simplification, detail), so a
// mesh baked with other settings is never read back for these.
uint64_t TileKey(const NavBakeSettings& st, const TileInput& t) {
  static_assert(sizeof(rcConfig) == 23 * 4, "rcConfig is hashed whole: it must have no padding");
  Fnv f;
  f.Add(kCacheVersion), f.Add(kTileCells);
  f.Add(st.cellSize), f.Add(st.cellHeight), f.Add(st.agentRadius), f.Add(st.agentHeight);
  f.Add(st.agentMaxClimb), f.Add(st.agentMaxSlope), f.Add(t.cfg);
  f.Add(t.x), f.Add(t.z);
  f.Add(t.verts.data(), t.verts.size() * sizeof(float));
  f.Add(t.tris.data(), t.tris.size() * sizeof(int));
  for (const Cut* c : t.cuts) {
    f.Add(c->n), f.Add(c->lo), f.Add(c->hi);
    f.Add(c->hv, sizeof(float) * 3 * size_t(c->n));
  }
  return f.h;
}

uint64_t SetKey(const std::vector<TileInput>& tiles) {
  Fnv f;
  f.Add(kCacheVersion);
  for (const TileInput& t : tiles) f.Add(t.x), f.Add(t.z), f.Add(t.key);
  return f.h;
}

uint64_t Checksum(const std::vector<unsigned char>& data) {
  Fnv f;
  f.Add(data.data(), data.size());
  return f.h;
}

std::string Hex(uint64_t v) {
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
  return buf;
}

template <class T>
void Put(std::ofstream& out, const T& v) {
  out.write(reinterpret_cast<const char*>(&v), sizeof v);
}
template <class T>
bool Get(std::ifstream& in, T* v) {
  return bool(in.read(reinterpret_cast<char*>(v), sizeof *v));
}

}  // namespace

// A baked tile: where it lies, the key of what it was baked from, and
// Detour's data for it (empty when nothing in the tile is walkable).
struct NavTile {
  int x = 0, z = 0;
  uint64_t key = 0;
  int polys = 0;
  std::vector<unsigned char> data;
};

namespace {

// File: magic, version, key, tile count; then for each tile its place, key,
// polygon count, data size and checksum, then Detour's data for it. Every
// tile must be the one asked for and its data whole, or the file is not used.
bool ReadCache(const std::string& file, uint64_t key, const std::vector<TileInput>& want, std::vector<NavTile>* out) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;  // not baked before: the usual case, said nothing
  char magic[4] = {};
  uint32_t version = 0;
  uint64_t fileKey = 0;
  int32_t count = 0;
  in.read(magic, 4);
  Get(in, &version), Get(in, &fileKey), Get(in, &count);
  auto unusable = [&](const char* why) {
    Log::Warning("Navigation mesh cache " + file + " " + why + ": baking again");
    return false;
  };
  if (!in || std::memcmp(magic, kCacheMagic, 4) != 0 || version != kCacheVersion || fileKey != key ||
      count != int32_t(want.size()))
    return unusable("is not usable");
  std::vector<NavTile> tiles(want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    NavTile& t = tiles[i];
    int32_t x = 0, z = 0, polys = 0, bytes = 0;
    uint64_t sum = 0;
    Get(in, &x), Get(in, &z), Get(in, &t.key), Get(in, &polys), Get(in, &bytes);
    if (!Get(in, &sum)) return unusable("is cut short");
    if (x != want[i].x || z != want[i].z || t.key != want[i].key || polys < 0 || bytes < 0 || bytes > (64 << 20) ||
        (polys == 0) != (bytes == 0))
      return unusable("is not usable");
    t.x = x, t.z = z, t.polys = polys;
    t.data.resize(size_t(bytes));
    in.read(reinterpret_cast<char*>(t.data.data()), bytes);
    if (in.gcount() != bytes) return unusable("is cut short");
    if (Checksum(t.data) != sum) return unusable("is not usable");
  }
  *out = std::move(tiles);
  return true;
}

// Written to a temporary file and renamed, so a reader never sees half a file;
// only the newest few are kept.
void WriteCache(const std::string& dir, const std::string& file, uint64_t key, const std::vector<NavTile>& tiles) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::create_directories(dir, ec);
  const std::string tmp = file + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(kCacheMagic, 4);
    Put(out, kCacheVersion), Put(out, key), Put(out, int32_t(tiles.size()));
    for (const NavTile& t : tiles) {
      Put(out, int32_t(t.x)), Put(out, int32_t(t.z)), Put(out, t.key), Put(out, int32_t(t.polys));
      Put(out, int32_t(t.data.size())), Put(out, Checksum(t.data));
      out.write(reinterpret_cast<const char*>(t.data.data()), std::streamsize(t.data.size()));
    }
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

bool BuildTile(const NavBakeSettings& st, const TileInput& in, NavTile* out);

// A bake of the whole world drops walkable pockets smaller than Recast's
// smallest region, but a tile keeps any that touches its edge (it cannot see
// whether the pocket goes on beyond). Pieces of the mesh linked to less than
// that much walkable ground in all are switched off here, so no character or
// search snaps onto a patch it could never leave.
void SwitchOffIslands(dtNavMesh& mesh, float minArea) {
  const dtNavMesh& cm = mesh;
  std::vector<int> base(size_t(cm.getMaxTiles()), -1);
  int total = 0;
  for (int i = 0; i < cm.getMaxTiles(); ++i)
    if (const dtMeshTile* t = cm.getTile(i); t && t->header) base[size_t(i)] = total, total += t->header->polyCount;
  std::vector<int> up(static_cast<size_t>(total));
  for (int i = 0; i < total; ++i) up[size_t(i)] = i;
  auto find = [&](int x) {
    while (up[size_t(x)] != x) x = up[size_t(x)] = up[size_t(up[size_t(x)])];
    return x;
  };
  std::vector<float> area(size_t(total), 0.0f);
  for (int i = 0; i < cm.getMaxTiles(); ++i) {
    const dtMeshTile* t = cm.getTile(i);
    if (!t || !t->header) continue;
    for (int p = 0; p < t->header->polyCount; ++p) {
      const dtPoly& poly = t->polys[p];
      const int self = base[size_t(i)] + p;
      float a = 0;
      for (int j = 0, k = poly.vertCount - 1; j < poly.vertCount; k = j++) {
        const float* u = &t->verts[poly.verts[k] * 3];
        const float* v = &t->verts[poly.verts[j] * 3];
        a += u[0] * v[2] - v[0] * u[2];
      }
      area[size_t(self)] = std::fabs(a) * 0.5f;
      for (unsigned int l = poly.firstLink; l != DT_NULL_LINK; l = t->links[l].next) {
        unsigned int salt, it, ip;
        cm.decodePolyId(t->links[l].ref, salt, it, ip);
        if (it >= base.size() || base[it] < 0) continue;
        const int a1 = find(self), b1 = find(base[it] + int(ip));
        if (a1 != b1) up[size_t(std::max(a1, b1))] = std::min(a1, b1);
      }
    }
  }
  std::vector<float> piece(size_t(total), 0.0f);
  for (int i = 0; i < total; ++i) piece[size_t(find(i))] += area[size_t(i)];
  for (int i = 0; i < cm.getMaxTiles(); ++i) {
    const dtMeshTile* t = cm.getTile(i);
    if (!t || !t->header) continue;
    const dtPolyRef first = cm.getPolyRefBase(t);
    for (int p = 0; p < t->header->polyCount; ++p)
      if (piece[size_t(find(base[size_t(i)] + p))] < minArea) mesh.setPolyFlags(first | dtPolyRef(p), 0);
  }
}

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
  // A walkable box as the height refinement reads it: its upward face, and
  // that face's extent on the ground (widened past rounding), so a point far
  // from it costs two comparisons.
  struct SurfaceBox {
    Vec3 c;
    Quat rot;
    Vec3 half;
    Vec3 up, top;
    bool flat = false;  // faces up enough to stand on
    float x0 = 0, z0 = 0, x1 = 0, z1 = 0;
    SurfaceBox(Vec3 center, Quat rotation, Vec3 halfSize) : c(center), rot(rotation), half(halfSize) {
      up = rot * Vec3::Up();
      if (up.y < 0) up = -up;
      flat = up.y >= 0.5f;
      top = c + up * half.y;
      x0 = z0 = kInf;
      x1 = z1 = -kInf;
      const float sy = (rot * Vec3::Up()).y < 0 ? -half.y : half.y;
      for (float sx : {-1.0f, 1.0f})
        for (float sz : {-1.0f, 1.0f}) {
          Vec3 q = c + rot * Vec3{sx * (half.x + kSurfaceMargin), sy, sz * (half.z + kSurfaceMargin)};
          x0 = std::min(x0, q.x), x1 = std::max(x1, q.x), z0 = std::min(z0, q.z), z1 = std::max(z1, q.z);
        }
      const float slack = 1e-2f + 1e-4f * (std::fabs(c.x) + std::fabs(c.z) + half.x + half.y + half.z);
      x0 -= slack, z0 -= slack, x1 += slack, z1 += slack;
    }
  };
  static constexpr float kSurfaceMargin = 1e-3f;
  dtNavMesh* mesh = nullptr;
  dtNavMeshQuery* query = nullptr;
  dtCrowd* crowd = nullptr;
  dtQueryFilter filter;
  int polys = 0;
  std::vector<Ref<NavAgent>> agents;  // registration order
  std::vector<NavTile> tiles;         // the mesh's tiles, z then x ascending
  std::vector<SurfaceBox> surfaces;   // for exact ground heights
  float heightTolerance = 0.25f;
  float climb = 0.4f;  // the mesh's walkable climb, as its tiles hold it
  struct Mover {
    dtCrowdAgent* ag;
    int idx;
    float x, y, z, vx, vz, radius, halfHeight, range2;
    bool avoids;
  };
  std::vector<Mover> movers;  // this update's agents on the mesh
  LocalBoundaries boundaries;
  uint32_t frame = 0;  // crowd updates so far, to stagger shortcut checks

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
      if (!s.flat || p.x < s.x0 || p.x > s.x1 || p.z < s.z0 || p.z > s.z1) continue;
      const Vec3 up = s.up, top = s.top;
      float y = top.y - (up.x * (p.x - top.x) + up.z * (p.z - top.z)) / up.y;
      Vec3 local = s.rot.Inverse() * (Vec3{p.x, y, p.z} - s.c);
      const float m = kSurfaceMargin;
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

  void PlaceObject(NavAgent& a, const dtCrowdAgent* ag) { Put(a, V(ag->npos)); }

  // Between crowd steps: the crowd's position carried on at its velocity
  // for the time since the step (a halted agent stays where it is).
  void Coast(NavAgent& a, const dtCrowdAgent* ag, float since) {
    Put(a, {ag->npos[0] + ag->vel[0] * since, ag->npos[1], ag->npos[2] + ag->vel[2] * since});
  }

  // Stands for the parent's world pose (0 for none): the same stamp, the same pose.
  static uint64_t ParentStamp(const Transform& t) {
    const Transform* p = t.parent();
    return p ? p->worldStamp() : 0;
  }

  // The object has its local position as the crowd last wrote it, under the
  // same parent pose: it stands exactly where it was put, with no need to
  // work its world position out.
  static bool StillWhereWritten(const NavAgent& a) {
    const Transform& t = a.transform();
    return a.placed_ && SameBits(t.localPosition, a.placedLocal_) && ParentStamp(t) == a.placedParent_;
  }

  // Puts the object at the crowd's point p, on the exact ground height. One
  // that stands (the same point as last time, its object and its parent not
  // moved since) would be put where it is: it is left alone.
  void Put(NavAgent& a, Vec3 p) {
    Transform& t = a.transform();
    if (a.placed_ && SameBits(p, a.placedFrom_) && SameBits(t.localPosition, a.placedLocal_) &&
        ParentStamp(t) == a.placedParent_)
      return;
    a.placedFrom_ = p;
    p.y = RefineHeight(p);
    t.SetPosition(p);
    a.lastWritten_ = t.position();
    a.placedLocal_ = t.localPosition;
    a.placedParent_ = ParentStamp(t);
    a.placed_ = true;
  }

  // Turns the object towards its motion. Once it faces that motion exactly,
  // the turn would give the same rotation again while the motion and the
  // rotation stay as they are (a walker between two crowd steps), so it is
  // not worked out again.
  static void Face(NavAgent& a, float dt) {
    if (!a.updateRotation || dt <= 0) return;
    Vec3 flat{a.velocity_.x, 0, a.velocity_.z};
    if (flat.SqrLength() <= 1e-4f) return;
    Transform& t = a.transform();
    if (a.faced_ && SameBits(flat, a.facedMotion_) && SameBits(t.localRotation, a.facedRotation_) &&
        ParentStamp(t) == a.facedParent_)
      return;
    const Quat to = Quat::LookRotation(flat);
    const Quat turned = RotateTowards(t.rotation(), to, a.angularSpeed * dt);
    t.SetRotation(turned);
    // Facing it exactly: the next turn from here gives `to` again, whatever its speed.
    a.faced_ = SameBits(turned, to) && Angle(t.rotation(), to) == 0.0f;
    a.facedMotion_ = flat;
    a.facedRotation_ = t.localRotation;
    a.facedParent_ = ParentStamp(t);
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
    a.placed_ = false;  // the ground may have changed with a new mesh
    boundaries.Added(idx);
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
      movers.push_back({ag, a->crowdIndex, ag->npos[0], ag->npos[1], ag->npos[2], ag->dvel[0], ag->dvel[2],
                        ag->params.radius, ag->params.height * 0.5f, range * range, Avoids(*a)});
    }
    // Sorted along x, a pair further apart across than any agent's range ends
    // the search for the first one's partners.
    std::sort(movers.begin(), movers.end(), [](const Mover& a, const Mover& b) { return a.x < b.x; });
    float widest = 0;
    for (const Mover& v : movers) widest = std::max(widest, v.range2);
    const size_t n = movers.size();
    for (size_t i = 0; i < n; ++i) {
      Mover& p = movers[i];
      for (size_t j = i + 1; j < n; ++j) {
        Mover& q = movers[j];
        if ((q.x - p.x) * (q.x - p.x) > widest) break;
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

  // The polygons under the straight line from pa to pb, when the line stays
  // on the mesh all the way and ends in pb's polygon.
  bool StraightCorridor(dtPolyRef ra, dtPolyRef rb, const float* pa, const float* pb, dtPolyRef* path,
                        int* npath) const {
    dtRaycastHit hit{};
    hit.path = path;
    hit.maxPath = kMaxPathPolys;
    if (dtStatusFailed(query->raycast(ra, pa, pb, &filter, 0, &hit)) || hit.t != FLT_MAX || hit.pathCount == 0 ||
        path[hit.pathCount - 1] != rb)
      return false;
    *npath = hit.pathCount;
    return true;
  }

  void SubmitRequest(NavAgent& a) {
    a.requestPending_ = false;
    dtPolyRef ref = 0;
    float nearest[3];
    NearestPoly(*query, F(a.destination_), kDestinationReach, filter, climb, &ref, nearest);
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
const dtNavMeshQuery* NavWorld::meshQuery() const { return impl_->query; }
int NavWorld::tileCount() const {
  int n = 0;
  if (impl_->mesh)
    for (const NavTile& t : impl_->tiles) n += t.polys > 0;
  return n;
}

void NavWorld::EnsureBaked() {
  if (dirty_) Bake();
}

bool NavWorld::Bake() {
  dirty_ = false;
  lastBakeFromCache_ = false;
  lastBakeTilesBuilt_ = 0;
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

  // Each surface box: its 8 corners and 12 triangles (indices into its own
  // corners), and its extent on the ground, so a tile takes only the boxes
  // reaching into it.
  struct Box {
    float v[8 * 3];
    int t[12 * 3];
    float x0, z0, x1, z1, y0, y1;
  };
  std::vector<Box> boxes;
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
    m.surfaces.emplace_back(t.TransformPoint(s->center), t.rotation(), half);
    Vec3 mid = m.surfaces.back().c;
    Box box{};
    box.x0 = box.z0 = box.y0 = kInf;
    box.x1 = box.z1 = box.y1 = -kInf;
    for (int i = 0; i < 8; ++i) {
      const Vec3& p = c[i];
      box.v[i * 3] = p.x, box.v[i * 3 + 1] = p.y, box.v[i * 3 + 2] = p.z;
      box.x0 = std::min(box.x0, p.x), box.x1 = std::max(box.x1, p.x);
      box.z0 = std::min(box.z0, p.z), box.z1 = std::max(box.z1, p.z);
      box.y0 = std::min(box.y0, p.y), box.y1 = std::max(box.y1, p.y);
      bmin[0] = std::min(bmin[0], p.x), bmin[1] = std::min(bmin[1], p.y), bmin[2] = std::min(bmin[2], p.z);
      bmax[0] = std::max(bmax[0], p.x), bmax[1] = std::max(bmax[1], p.y), bmax[2] = std::max(bmax[2], p.z);
    }
    int k3 = 0;
    for (auto& f : kFaces) {
      Vec3 fc = (c[f[0]] + c[f[1]] + c[f[2]] + c[f[3]]) * 0.25f;
      for (int k = 0; k < 2; ++k) {
        int i0 = f[0], i1 = f[1 + k], i2 = f[2 + k];
        Vec3 n = Cross(c[i1] - c[i0], c[i2] - c[i0]);
        float out = Dot(n, fc - mid);
        // Recast walks on faces whose normal points up: wind every face outwards
        // (a flat box has no inside, so its faces all face up).
        if (out < 0 || (std::fabs(out) < 1e-9f && n.y < 0)) std::swap(i1, i2);
        box.t[k3++] = i0, box.t[k3++] = i1, box.t[k3++] = i2;
      }
    }
    boxes.push_back(box);
  }
  if (boxes.empty()) return false;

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
  cfg.mergeRegionArea = 0;  // the layer split merges no regions
  cfg.maxVertsPerPoly = 6;
  cfg.detailSampleDist = cfg.cs * 6.0f;
  cfg.detailSampleMaxError = cfg.ch;
  cfg.tileSize = kTileCells;
  // The border lets a tile see what lies just past its edge (the erosion
  // needs the agent radius of it), so neighbouring tiles meet exactly.
  cfg.borderSize = cfg.walkableRadius + 3;
  cfg.width = cfg.height = cfg.tileSize + 2 * cfg.borderSize;
  m.heightTolerance = 2.0f * cfg.ch + 0.05f;
  m.climb = st.agentMaxClimb;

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
    for (int i = 0; i < cut.n; ++i) {
      cut.hv[i * 3] = hull[i].x, cut.hv[i * 3 + 1] = cut.lo, cut.hv[i * 3 + 2] = hull[i].z;
      cut.x0 = std::min(cut.x0, hull[i].x), cut.x1 = std::max(cut.x1, hull[i].x);
      cut.z0 = std::min(cut.z0, hull[i].z), cut.z1 = std::max(cut.z1, hull[i].z);
    }
    cuts.push_back(cut);
  }

  auto fail = [](const char* stage) {
    Log::Error(std::string("Navigation mesh bake failed: ") + stage);
    return false;
  };

  // The tiles the ground covers, each with what reaches into it.
  const float tileWorld = float(cfg.tileSize) * cfg.cs;
  const float border = float(cfg.borderSize) * cfg.cs;
  const int tx0 = int(std::floor(bmin[0] / tileWorld)), tx1 = int(std::floor(bmax[0] / tileWorld));
  const int tz0 = int(std::floor(bmin[2] / tileWorld)), tz1 = int(std::floor(bmax[2] / tileWorld));
  std::vector<TileInput> inputs;
  for (int tz = tz0; tz <= tz1; ++tz)
    for (int tx = tx0; tx <= tx1; ++tx) {
      TileInput in;
      in.x = tx, in.z = tz;
      in.cfg = cfg;
      const float x0 = float(tx) * tileWorld - border, x1 = float(tx + 1) * tileWorld + border;
      const float z0 = float(tz) * tileWorld - border, z1 = float(tz + 1) * tileWorld + border;
      float y0 = kInf, y1 = -kInf;
      for (const Box& b : boxes) {
        if (b.x1 < x0 || b.x0 > x1 || b.z1 < z0 || b.z0 > z1) continue;
        const int base = int(in.verts.size() / 3);
        in.verts.insert(in.verts.end(), b.v, b.v + 24);
        for (int i : b.t) in.tris.push_back(base + i);
        y0 = std::min(y0, b.y0), y1 = std::max(y1, b.y1);
      }
      if (in.tris.empty()) continue;
      for (const Cut& c : cuts)
        if (!(c.x1 < x0 || c.x0 > x1 || c.z1 < z0 || c.z0 > z1)) in.cuts.push_back(&c);
      in.cfg.bmin[0] = x0, in.cfg.bmin[1] = y0 - 1.0f, in.cfg.bmin[2] = z0;
      in.cfg.bmax[0] = x1, in.cfg.bmax[1] = y1 + st.agentHeight + 1.0f, in.cfg.bmax[2] = z1;
      in.key = TileKey(st, in);
      inputs.push_back(std::move(in));
    }

  // The same ground, obstacles and settings always bake the same mesh: it is
  // kept in the cache folder under a key of exactly those, and read back.
  // Tiles whose input did not change since the last bake are kept as they are.
  const uint64_t key = SetKey(inputs);
  const std::string fileName = "/navmesh-" + Hex(key) + ".bin";
  const std::string cacheFile = cacheDirectory.empty() ? std::string() : cacheDirectory + fileName;
  std::vector<NavTile> tiles;
  bool cached = false;
  std::string readFrom;
  const bool allKept =
      m.tiles.size() == inputs.size() &&
      std::equal(inputs.begin(), inputs.end(), m.tiles.begin(),
                 [](const TileInput& in, const NavTile& t) { return in.x == t.x && in.z == t.z && in.key == t.key; });
  if (!allKept) {
    readFrom = cacheFile;
    cached = !cacheFile.empty() && ReadCache(cacheFile, key, inputs, &tiles);
    if (!cached && !shippedDirectory.empty()) {
      readFrom = shippedDirectory + fileName;
      cached = ReadCache(readFrom, key, inputs, &tiles);
    }
  }
  auto bakeTiles = [&](bool reuse) {
    tiles.assign(inputs.size(), {});
    size_t old = 0;
    for (size_t i = 0; i < inputs.size(); ++i) {
      const TileInput& in = inputs[i];
      // Both lists run in the same tile order.
      while (old < m.tiles.size() && (m.tiles[old].z < in.z || (m.tiles[old].z == in.z && m.tiles[old].x < in.x)))
        ++old;
      if (reuse && old < m.tiles.size() && m.tiles[old].x == in.x && m.tiles[old].z == in.z &&
          m.tiles[old].key == in.key) {
        tiles[i] = m.tiles[old];
        continue;
      }
      if (!BuildTile(st, in, &tiles[i])) return false;
      ++lastBakeTilesBuilt_;
    }
    return true;
  };
  auto walkable = [&]() {
    for (const NavTile& t : tiles)
      if (t.polys > 0) return true;
    Log::Warning("Navigation mesh: nothing walkable");
    return false;
  };
  auto install = [&]() {
    int total = 0, most = 1;
    for (const NavTile& t : tiles) total += t.polys, most = std::max(most, t.polys);
    if (total == 0) return false;
    dtNavMeshParams params{};
    params.orig[0] = params.orig[1] = params.orig[2] = 0;
    params.tileWidth = params.tileHeight = tileWorld;
    params.maxTiles = int(dtNextPow2(unsigned(std::max<size_t>(1, inputs.size()))));
    params.maxPolys = int(dtNextPow2(unsigned(most)));
    m.mesh = dtAllocNavMesh();
    if (!m.mesh || dtStatusFailed(m.mesh->init(&params))) return false;
    for (const NavTile& t : tiles) {
      if (t.data.empty()) continue;
      auto* copy = static_cast<unsigned char*>(dtAlloc(t.data.size(), DT_ALLOC_PERM));
      if (!copy) return false;
      std::memcpy(copy, t.data.data(), t.data.size());
      if (dtStatusFailed(m.mesh->addTile(copy, int(t.data.size()), DT_TILE_FREE_DATA, 0, nullptr))) {
        dtFree(copy);
        return false;
      }
    }
    SwitchOffIslands(*m.mesh, float(cfg.minRegionArea) * cfg.cs * cfg.cs);
    m.polys = total;
    return true;
  };

  if (allKept) {
    tiles = m.tiles;
  } else if (!cached) {
    if (!bakeTiles(true)) return false;
    if (!walkable()) return false;
    if (!cacheFile.empty()) WriteCache(cacheDirectory, cacheFile, key, tiles);
  }
  if (!install()) {
    m.Free();
    if (!cached) {
      m.tiles.clear();
      return fail("detour mesh");
    }
    // A cache file whose tiles Detour refuses: bake afresh.
    Log::Warning("Navigation mesh cache " + readFrom + " is not usable: baking again");
    cached = false;
    if (!bakeTiles(false) || !walkable()) return false;
    if (!cacheFile.empty()) WriteCache(cacheDirectory, cacheFile, key, tiles);
    if (!install()) {
      m.Free();
      m.tiles.clear();
      return fail("detour mesh");
    }
  }
  m.tiles = std::move(tiles);
  lastBakeFromCache_ = cached;
  m.query = dtAllocNavMeshQuery();
  m.crowd = dtAllocCrowd();
  if (!m.query || dtStatusFailed(m.query->init(m.mesh, 4096)) || !m.crowd ||
      !m.crowd->init(kMaxAgents, kMaxAgentRadius, m.mesh)) {
    m.Free();
    return fail("detour query");
  }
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

// One tile as Recast bakes it, on a heightfield with a border round the tile;
// a tile where nothing is walkable comes out empty.
bool BuildTile(const NavBakeSettings& st, const TileInput& in, NavTile* out) {
  const rcConfig& cfg = in.cfg;
  out->x = in.x, out->z = in.z, out->key = in.key, out->polys = 0;
  out->data.clear();
  rcContext ctx(false);
  auto fail = [](const char* stage) {
    Log::Error(std::string("Navigation mesh bake failed: ") + stage);
    return false;
  };
  RcPtr<rcHeightfield> hf(rcAllocHeightfield());
  if (!hf || !rcCreateHeightfield(&ctx, *hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
    return fail("heightfield");
  int nv = int(in.verts.size() / 3), nt = int(in.tris.size() / 3);
  std::vector<unsigned char> areas(size_t(nt), 0);
  rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, in.verts.data(), nv, in.tris.data(), nt, areas.data());
  if (!rcRasterizeTriangles(&ctx, in.verts.data(), nv, in.tris.data(), areas.data(), nt, *hf, cfg.walkableClimb))
    return fail("rasterise");
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *hf);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *hf);
  RcPtr<rcCompactHeightfield> chf(rcAllocCompactHeightfield());
  if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf, *chf))
    return fail("compact heightfield");
  hf.reset();

  for (const Cut* c : in.cuts)
    rcMarkConvexPolyArea(&ctx, c->hv, c->n, c->lo - st.agentMaxClimb, c->hi, RC_NULL_AREA, *chf);
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return fail("erode");
  // Recast's watershed split cuts open ground into fans of thin polygons round
  // every obstacle corner; the layer split leaves it in a few large ones, and
  // a corridor that crosses fewer polygons makes every corner search and move
  // step of the crowd cheaper (it needs no distance field either).
  if (!rcBuildLayerRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea)) return fail("regions");
  RcPtr<rcContourSet> cset(rcAllocContourSet());
  if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset)) return fail("contours");
  if (cset->nconts == 0) return true;
  RcPtr<rcPolyMesh> pmesh(rcAllocPolyMesh());
  if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) return fail("polygons");
  RcPtr<rcPolyMeshDetail> dmesh(rcAllocPolyMeshDetail());
  if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh))
    return fail("detail mesh");
  if (pmesh->npolys == 0) return true;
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
  p.tileX = in.x;
  p.tileY = in.z;
  p.tileLayer = 0;
  rcVcopy(p.bmin, pmesh->bmin);
  rcVcopy(p.bmax, pmesh->bmax);
  p.cs = cfg.cs;
  p.ch = cfg.ch;
  p.buildBvTree = true;
  unsigned char* data = nullptr;
  int size = 0;
  if (!dtCreateNavMeshData(&p, &data, &size)) return fail("detour data");
  out->data.assign(data, data + size);
  dtFree(data);
  out->polys = pmesh->npolys;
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
    } else if (!m.StillWhereWritten(*a) && (a->transform().position() - a->lastWritten_).SqrLength() > 1e-6f) {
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
      if (lazyBoundaries)
        for (const Impl::Mover& v : m.movers) m.boundaries.BeforeUpdate(*m.crowd, *m.query, v.idx);
      m.crowd->update(sinceStep_, nullptr);
      if (lazyBoundaries)
        for (const Impl::Mover& v : m.movers) m.boundaries.AfterUpdate(*m.crowd, v.idx);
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
  if (dtStatusFailed(NearestPoly(*m.query, F(p), ext, m.filter, m.climb, &ref, nearest)) || !ref) return false;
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
  if (dtStatusFailed(NearestPoly(*m.query, F(from), kMoverReach, m.filter, m.climb, &start, startPos)) || !start)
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
  NearestPoly(*m.query, F(a), kDestinationReach, m.filter, m.climb, &ra, pa);
  NearestPoly(*m.query, F(b), kDestinationReach, m.filter, m.climb, &rb, pb);
  if (!ra || !rb) return out;
  dtPolyRef path[kMaxPathPolys];
  int npath = 0;
  // Detour's search prices a step between polygons at their shared edge's
  // midpoint, and the polygons along a tile's edge run the tile's whole side:
  // a step across an edge near a tile's corner could swing round the corner.
  // Where the straight line is open, it is the path.
  if (!m.StraightCorridor(ra, rb, pa, pb, path, &npath) &&
      (dtStatusFailed(m.query->findPath(ra, rb, pa, pb, &m.filter, path, &npath, kMaxPathPolys)) || npath == 0))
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
