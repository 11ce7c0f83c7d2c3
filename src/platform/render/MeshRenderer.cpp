// Procedural low-poly meshes. Every face gets its own vertices so the look is
// flat-shaded; faces wind counter-clockwise seen from outside (right-handed
// about the outward normal).
#include "platform/render/MeshRenderer.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

#include "platform/core/Log.h"
#include "platform/render/RenderStats.h"

namespace hb {

void MeshData::ComputeBounds() {
  if (vertices.empty()) {
    boundsMin = boundsMax = Vec3{};
    return;
  }
  boundsMin = boundsMax = vertices[0].position;
  for (const MeshVertex& v : vertices) {
    boundsMin = {std::min(boundsMin.x, v.position.x), std::min(boundsMin.y, v.position.y),
                 std::min(boundsMin.z, v.position.z)};
    boundsMax = {std::max(boundsMax.x, v.position.x), std::max(boundsMax.y, v.position.y),
                 std::max(boundsMax.z, v.position.z)};
  }
}

RenderStats& RenderStats::Last() {
  static RenderStats stats;
  return stats;
}

RenderSettings& RenderSettings::Get() {
  static RenderSettings settings;
  return settings;
}

namespace {

constexpr Color kWhite{1, 1, 1, 1};

// Adds a convex planar polygon as a fan. `outward` is any vector pointing out
// of the solid through this face; the winding is fixed to match it.
void AddFace(MeshData& m, std::vector<Vec3> pts, Vec3 outward) {
  if (pts.size() < 3) return;
  Vec3 n{};
  for (size_t i = 0; i < pts.size(); ++i) {  // Newell's method: robust for any polygon
    Vec3 a = pts[i], b = pts[(i + 1) % pts.size()];
    n.x += (a.y - b.y) * (a.z + b.z);
    n.y += (a.z - b.z) * (a.x + b.x);
    n.z += (a.x - b.x) * (a.y + b.y);
  }
  if (n.SqrLength() < 1e-14f) return;  // degenerate (a cone's apex ring, a pole)
  if (Dot(n, outward) < 0) {
    std::reverse(pts.begin(), pts.end());
    n = -n;
  }
  n = n.Normalized();
  uint32_t base = uint32_t(m.vertices.size());
  for (Vec3 p : pts) m.vertices.push_back({p, n, kWhite});
  for (uint32_t i = 1; i + 1 < pts.size(); ++i) {
    m.indices.push_back(base);
    m.indices.push_back(base + i);
    m.indices.push_back(base + i + 1);
  }
}

Vec3 Centroid(const std::vector<Vec3>& pts) {
  Vec3 c{};
  for (Vec3 p : pts) c += p;
  return c / float(pts.size());
}

// Adds a face of a solid that is convex about `center`.
void AddConvexFace(MeshData& m, std::vector<Vec3> pts, Vec3 center = {}) {
  Vec3 out = Centroid(pts) - center;
  AddFace(m, std::move(pts), out);
}

MeshPtr Finish(MeshData&& m) {
  Meshes::RoundToBufferPrecision(m);
  m.ComputeBounds();
  return std::make_shared<MeshData>(std::move(m));
}

std::function<bool(MeshData&)>& Restorer() {
  static std::function<bool(MeshData&)> restore;
  return restore;
}

// Shapes are made once per parameter and shared.
template <class Key, class Make>
MeshPtr Cached(std::map<Key, MeshPtr>& cache, Key key, Make make) {
  static std::mutex mu;
  std::lock_guard<std::mutex> lock(mu);
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  MeshPtr mesh = make();
  cache[key] = mesh;
  return mesh;
}

MeshData MakeBox() {
  MeshData m;
  const float h = 0.5f;
  for (int axis = 0; axis < 3; ++axis)
    for (int s = -1; s <= 1; s += 2) {
      std::vector<Vec3> pts;
      const int loop[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
      for (auto& l : loop) {
        float v[3];
        v[axis] = s * h;
        v[(axis + 1) % 3] = l[0] * h;
        v[(axis + 2) % 3] = l[1] * h;
        pts.push_back({v[0], v[1], v[2]});
      }
      AddConvexFace(m, pts);
    }
  return m;
}

MeshData MakeBevelBox(float bevel) {
  bevel = Clamp(bevel, 0.001f, 0.49f);
  MeshData m;
  const float h = 0.5f, i = 0.5f - bevel;
  // P(axis, sx, sy, sz): the corner point of the main face `axis` near corner (sx, sy, sz).
  auto P = [&](int axis, int sx, int sy, int sz) {
    float s[3] = {float(sx), float(sy), float(sz)};
    float v[3];
    for (int k = 0; k < 3; ++k) v[k] = s[k] * (k == axis ? h : i);
    return Vec3{v[0], v[1], v[2]};
  };
  auto corner = [](int axis, int s, int a, int b, int* out) {
    out[axis] = s;
    out[(axis + 1) % 3] = a;
    out[(axis + 2) % 3] = b;
  };
  // Main faces.
  for (int axis = 0; axis < 3; ++axis)
    for (int s = -1; s <= 1; s += 2) {
      std::vector<Vec3> pts;
      const int loop[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
      for (auto& l : loop) {
        int c[3];
        corner(axis, s, l[0], l[1], c);
        pts.push_back(P(axis, c[0], c[1], c[2]));
      }
      AddConvexFace(m, pts);
    }
  // Edge bevels: between faces a and b, running along the third axis.
  for (int a = 0; a < 3; ++a)
    for (int b = a + 1; b < 3; ++b) {
      int run = 3 - a - b;
      for (int sa = -1; sa <= 1; sa += 2)
        for (int sb = -1; sb <= 1; sb += 2) {
          int c0[3], c1[3];
          c0[a] = c1[a] = sa;
          c0[b] = c1[b] = sb;
          c0[run] = -1;
          c1[run] = 1;
          AddConvexFace(m, {P(a, c0[0], c0[1], c0[2]), P(b, c0[0], c0[1], c0[2]), P(b, c1[0], c1[1], c1[2]),
                            P(a, c1[0], c1[1], c1[2])});
        }
    }
  // Corner triangles.
  for (int sx = -1; sx <= 1; sx += 2)
    for (int sy = -1; sy <= 1; sy += 2)
      for (int sz = -1; sz <= 1; sz += 2) AddConvexFace(m, {P(0, sx, sy, sz), P(1, sx, sy, sz), P(2, sx, sy, sz)});
  return m;
}

Vec3 Ring(int i, int segments, float r, float y) {
  float a = 2 * kPi * float(i) / float(segments);
  return {std::cos(a) * r, y, std::sin(a) * r};
}

MeshData MakeCylinder(int seg) {
  MeshData m;
  std::vector<Vec3> top, bottom;
  for (int i = 0; i < seg; ++i) {
    top.push_back(Ring(i, seg, 0.5f, 0.5f));
    bottom.push_back(Ring(i, seg, 0.5f, -0.5f));
    AddConvexFace(m, {Ring(i, seg, 0.5f, -0.5f), Ring(i + 1, seg, 0.5f, -0.5f), Ring(i + 1, seg, 0.5f, 0.5f),
                      Ring(i, seg, 0.5f, 0.5f)});
  }
  AddFace(m, top, Vec3::Up());
  AddFace(m, bottom, -Vec3::Up());
  return m;
}

MeshData MakeCone(int seg) {
  MeshData m;
  std::vector<Vec3> bottom;
  Vec3 apex{0, 0.5f, 0};
  for (int i = 0; i < seg; ++i) {
    bottom.push_back(Ring(i, seg, 0.5f, -0.5f));
    AddConvexFace(m, {Ring(i, seg, 0.5f, -0.5f), Ring(i + 1, seg, 0.5f, -0.5f), apex});
  }
  AddFace(m, bottom, -Vec3::Up());
  return m;
}

// A sphere-like solid from rings: `ringAt(k)` gives height and radius of ring
// k (0..rings), pole rings have radius 0.
template <class RingAt>
MeshData MakeLathe(int seg, int rings, RingAt ringAt) {
  MeshData m;
  for (int k = 0; k < rings; ++k) {
    auto [y0, r0] = ringAt(k);
    auto [y1, r1] = ringAt(k + 1);
    for (int i = 0; i < seg; ++i) {
      std::vector<Vec3> pts;
      Vec3 a = Ring(i, seg, r0, y0), b = Ring(i + 1, seg, r0, y0);
      Vec3 c = Ring(i + 1, seg, r1, y1), d = Ring(i, seg, r1, y1);
      pts.push_back(a);
      if (r0 > 1e-6f) pts.push_back(b);
      pts.push_back(c);
      if (r1 > 1e-6f) pts.push_back(d);
      // Outward: away from the axis point at this band's height.
      Vec3 mid = Centroid(pts);
      AddFace(m, pts, mid - Vec3{0, mid.y * 0.5f, 0});
    }
  }
  return m;
}

MeshData MakeSphere(int seg) {
  int rings = std::max(3, seg / 2 + 1);
  return MakeLathe(seg, rings, [rings](int k) {
    float phi = kPi * float(k) / float(rings);  // 0 at the bottom pole
    float r = k == 0 || k == rings ? 0.0f : 0.5f * std::sin(phi);
    return std::pair<float, float>{-0.5f * std::cos(phi), r};
  });
}

MeshData MakeCapsule(int seg) {
  int half = std::max(2, seg / 4 + 1);  // rings per hemisphere
  int rings = 2 * half + 1;             // plus the straight middle band
  return MakeLathe(seg, rings, [half](int k) {
    if (k <= half) {  // bottom hemisphere, centre y = -0.5
      float phi = 0.5f * kPi * float(k) / float(half);
      float r = k == 0 ? 0.0f : 0.5f * std::sin(phi);
      return std::pair<float, float>{-0.5f - 0.5f * std::cos(phi), r};
    }
    int j = k - half - 1;  // top hemisphere from its equator
    float phi = 0.5f * kPi + 0.5f * kPi * float(j) / float(half);
    float r = j == half ? 0.0f : 0.5f * std::sin(phi);
    return std::pair<float, float>{0.5f - 0.5f * std::cos(phi), r};
  });
}

}  // namespace

namespace {

// The line the markers' centres lie on: the screen inset by the margin, and
// by the HUD's bands while the window has the height for them.
struct MarkerEdge {
  float margin, x0, y0, x1, y1;
};
MarkerEdge MarkerEdgeFor(Vec2 screen, float keepTop, float keepBottom) {
  const float margin = std::max(36.0f, std::min(screen.x, screen.y) * 0.06f);
  MarkerEdge e{margin, margin, margin + std::max(keepTop, 0.0f), screen.x - margin,
               screen.y - margin - std::max(keepBottom, 0.0f)};
  if (e.y1 - e.y0 < 2 * margin) e.y0 = margin, e.y1 = screen.y - margin;
  return e;
}

}  // namespace

bool PlaceEdgeMarker(Vec3 sp, Vec2 screen, EdgeMarker& out, float keepTop, float keepBottom) {
  const MarkerEdge e = MarkerEdgeFor(screen, keepTop, keepBottom);
  const float icon = e.margin * 1.1f;
  const bool inFront = sp.z > 0;
  if (inFront && sp.x >= -icon && sp.x <= screen.x + icon && sp.y >= -icon && sp.y <= screen.y + icon) return false;
  const Vec2 center{(e.x0 + e.x1) * 0.5f, (e.y0 + e.y1) * 0.5f};
  Vec2 d{sp.x - center.x, sp.y - center.y};
  if (!inFront) d = d * -1.0f;  // behind the camera the projection mirrors
  if (d.Length() < 1e-3f) d = {0, 1};
  // Walk from the centre toward the point until the inset edge.
  const float hx = (e.x1 - e.x0) * 0.5f, hy = (e.y1 - e.y0) * 0.5f;
  const float k = std::min(std::fabs(d.x) > 1e-5f ? hx / std::fabs(d.x) : 1e9f,
                           std::fabs(d.y) > 1e-5f ? hy / std::fabs(d.y) : 1e9f);
  out.at = center + d * k;
  out.dir = d / d.Length();
  out.icon = icon;
  return true;
}

void SpreadEdgeMarkers(std::vector<EdgeMarker>& markers, Vec2 screen, float keepTop, float keepBottom,
                       const std::vector<ScreenBox>& keepOut) {
  if (markers.empty()) return;
  const MarkerEdge e = MarkerEdgeFor(screen, keepTop, keepBottom);
  const float w = e.x1 - e.x0, h = e.y1 - e.y0, around = 2 * (w + h);
  if (!(w > 0 && h > 0)) return;
  // Each centre as a distance round the edge, clockwise from the top left
  // corner (y grows downward).
  auto along = [&](Vec2 p) {
    const float top = std::fabs(p.y - e.y0), right = std::fabs(p.x - e.x1), bottom = std::fabs(p.y - e.y1),
                left = std::fabs(p.x - e.x0);
    const float nearest = std::min({top, right, bottom, left});
    if (nearest == top) return std::clamp(p.x - e.x0, 0.0f, w);
    if (nearest == right) return w + std::clamp(p.y - e.y0, 0.0f, h);
    if (nearest == bottom) return w + h + std::clamp(e.x1 - p.x, 0.0f, w);
    return 2 * w + h + std::clamp(e.y1 - p.y, 0.0f, h);
  };
  auto pointAt = [&](float t) -> Vec2 {
    t = std::fmod(std::fmod(t, around) + around, around);
    if (t < w) return {e.x0 + t, e.y0};
    if (t < w + h) return {e.x1, e.y0 + (t - w)};
    if (t < 2 * w + h) return {e.x1 - (t - w - h), e.y1};
    return {e.x0, e.y1 - (t - 2 * w - h)};
  };
  const float icon = markers.front().icon, gap = icon * 1.2f;

  // The stretches of the edge a kept-out box blocks: a marker's disc and
  // arrow reach about `across` from its centre out to the screen's side, and
  // it keeps `lengthwise` from the box along the edge, a little air included.
  const float across = icon * 0.6f, lengthwise = icon * 0.7f;
  std::vector<std::pair<float, float>> blocked;
  auto block = [&](float from, float to, float start, float length) {
    from = std::max(from, 0.0f);
    to = std::min(to, length);
    if (from < to) blocked.push_back({start + from, start + to});
  };
  for (const ScreenBox& b : keepOut) {
    if (!(b.min.x < b.max.x && b.min.y < b.max.y)) continue;
    if (b.min.y < e.y0 + across && b.max.y > 0) block(b.min.x - lengthwise - e.x0, b.max.x + lengthwise - e.x0, 0, w);
    if (b.max.x > e.x1 - across && b.min.x < screen.x)
      block(b.min.y - lengthwise - e.y0, b.max.y + lengthwise - e.y0, w, h);
    if (b.max.y > e.y1 - across && b.min.y < screen.y)
      block(e.x1 - b.max.x - lengthwise, e.x1 - b.min.x + lengthwise, w + h, w);
    if (b.min.x < e.x0 + across && b.max.x > 0)
      block(e.y1 - b.max.y - lengthwise, e.y1 - b.min.y + lengthwise, 2 * w + h, h);
  }
  std::sort(blocked.begin(), blocked.end());
  std::vector<std::pair<float, float>> merged;
  for (const auto& iv : blocked)
    if (!merged.empty() && iv.first <= merged.back().second)
      merged.back().second = std::max(merged.back().second, iv.second);
    else
      merged.push_back(iv);
  // A stretch through the top left corner is one, across the seam.
  if (merged.size() > 1 && merged.front().first <= 0 && merged.back().second >= around) {
    merged.back().second = around + merged.front().second;
    merged.erase(merged.begin());
  }
  float blockedLength = 0;
  for (const auto& iv : merged) blockedLength += iv.second - iv.first;
  // The free stretches between them, each [from, to) with to > from (it may
  // run past the seam: to > around).
  std::vector<std::pair<float, float>> free;
  if (merged.empty() || blockedLength >= around - gap)
    free.push_back({0, around});
  else
    for (size_t i = 0; i < merged.size(); ++i) {
      const float from = merged[i].second;
      float to = merged[(i + 1) % merged.size()].first;
      while (to <= from) to += around;
      free.push_back({from, to});
    }
  auto distance = [&](float a, float b) {
    const float d = std::fabs(std::fmod(a - b, around));
    return std::min(d, around - d);
  };
  // Which free stretch each marker goes to, and where along it: where it
  // stands, or the nearer end of the blocked stretch it stands in.
  struct Placed {
    float t;
    size_t index, stretch;
  };
  std::vector<Placed> placed;
  for (size_t i = 0; i < markers.size(); ++i) {
    const float t = along(markers[i].at);
    Placed p{t, i, 0};
    float best = 1e30f;
    for (size_t k = 0; k < free.size() && best > 0; ++k)
      for (float s : {t, t + around})
        if (s >= free[k].first && s <= free[k].second) {
          p = {s, i, k};
          best = 0;
          break;
        } else {
          for (float end : {free[k].first, free[k].second})
            if (distance(t, end) < best) best = distance(t, end), p = {end, i, k};
        }
    placed.push_back(p);
  }
  // Within each stretch, in order, apart; pushed back from its far end when
  // they run past it.
  std::sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
    return a.stretch != b.stretch ? a.stretch < b.stretch : a.t < b.t;
  });
  for (size_t first = 0; first < placed.size();) {
    size_t last = first + 1;
    while (last < placed.size() && placed[last].stretch == placed[first].stretch) ++last;
    const auto [from, to] = free[placed[first].stretch];
    for (size_t k = first + 1; k < last; ++k) placed[k].t = std::max(placed[k].t, placed[k - 1].t + gap);
    if (placed[last - 1].t > to) {
      placed[last - 1].t = to;
      for (size_t k = last - 1; k-- > first;) placed[k].t = std::min(placed[k].t, placed[k + 1].t - gap);
      // Too many for the stretch: from its start, as near as they must.
      if (placed[first].t < from) {
        placed[first].t = from;
        for (size_t k = first + 1; k < last; ++k) placed[k].t = std::max(placed[k].t, placed[k - 1].t + gap);
      }
    }
    first = last;
  }
  for (const Placed& p : placed)
    if (distance(p.t, along(markers[p.index].at)) > 1e-3f) markers[p.index].at = pointAt(p.t);
}

namespace Meshes {

MeshPtr Box() {
  static std::map<int, MeshPtr> cache;
  return Cached(cache, 0, [] { return Finish(MakeBox()); });
}
MeshPtr BevelBox(float bevel) {
  static std::map<int, MeshPtr> cache;
  int key = int(std::lround(Clamp(bevel, 0.001f, 0.49f) * 1000));
  return Cached(cache, key, [key] { return Finish(MakeBevelBox(float(key) / 1000.0f)); });
}
MeshPtr Cylinder(int segments) {
  static std::map<int, MeshPtr> cache;
  segments = std::clamp(segments, 3, 128);
  return Cached(cache, segments, [segments] { return Finish(MakeCylinder(segments)); });
}
MeshPtr Cone(int segments) {
  static std::map<int, MeshPtr> cache;
  segments = std::clamp(segments, 3, 128);
  return Cached(cache, segments, [segments] { return Finish(MakeCone(segments)); });
}
MeshPtr Sphere(int segments) {
  static std::map<int, MeshPtr> cache;
  segments = std::clamp(segments, 4, 128);
  return Cached(cache, segments, [segments] { return Finish(MakeSphere(segments)); });
}
MeshPtr Capsule(int segments) {
  static std::map<int, MeshPtr> cache;
  segments = std::clamp(segments, 4, 128);
  return Cached(cache, segments, [segments] { return Finish(MakeCapsule(segments)); });
}
MeshPtr Plane() {
  static std::map<int, MeshPtr> cache;
  return Cached(cache, 0, [] {
    MeshData m;
    AddFace(m, {{-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f}}, Vec3::Up());
    return Finish(std::move(m));
  });
}

bool Readable(const MeshData& mesh) {
  if (!mesh.dataReleased) return true;
  // Made non-const by Finish, so its arrays may be put back.
  if (Restorer() && Restorer()(const_cast<MeshData&>(mesh))) return true;
  Log::Error("Meshes: a mesh's data was let go by a renderer that no longer holds it");
  return false;
}

void SetDataRestorer(std::function<bool(MeshData&)> restore) { Restorer() = std::move(restore); }

// NaN goes to 0 (std::clamp would pass it on to lround).
int32_t NormalStep(float v) { return std::isnan(v) ? 0 : int32_t(std::lround(std::clamp(v, -1.0f, 1.0f) * 511.0f)); }
float NormalFromStep(int32_t step) { return float(step) / 511.0f; }
uint8_t ColorStep(float v) { return uint8_t(std::lround((v > 0 ? std::min(v, 1.0f) : 0.0f) * 255.0f)); }
float ColorFromStep(uint8_t step) { return float(step) / 255.0f; }

void RoundToBufferPrecision(MeshData& mesh) {
  for (MeshVertex& v : mesh.vertices) {
    v.normal = {NormalFromStep(NormalStep(v.normal.x)), NormalFromStep(NormalStep(v.normal.y)),
                NormalFromStep(NormalStep(v.normal.z))};
    v.color = {ColorFromStep(ColorStep(v.color.r)), ColorFromStep(ColorStep(v.color.g)),
               ColorFromStep(ColorStep(v.color.b)), ColorFromStep(ColorStep(v.color.a))};
  }
}

MeshPtr Merge(const std::vector<Piece>& pieces) {
  MeshData out;
  size_t vertexCount = 0, indexCount = 0;
  for (const Piece& p : pieces)
    if (p.mesh && Readable(*p.mesh)) {
      vertexCount += p.mesh->vertices.size();
      indexCount += p.mesh->indices.size() / 3 * 3;
    }
  out.vertices.reserve(vertexCount);
  out.indices.reserve(indexCount);
  for (const Piece& p : pieces) {
    if (!p.mesh || p.mesh->dataReleased) continue;
    const Mat4& t = p.transform;
    Mat4 normalMat = t.Inverse();  // read transposed below
    float det = t.At(0, 0) * (t.At(1, 1) * t.At(2, 2) - t.At(1, 2) * t.At(2, 1)) -
                t.At(0, 1) * (t.At(1, 0) * t.At(2, 2) - t.At(1, 2) * t.At(2, 0)) +
                t.At(0, 2) * (t.At(1, 0) * t.At(2, 1) - t.At(1, 1) * t.At(2, 0));
    uint32_t base = uint32_t(out.vertices.size());
    for (const MeshVertex& v : p.mesh->vertices) {
      MeshVertex w;
      w.position = t.TransformPoint(v.position);
      const Vec3& n = v.normal;
      Vec3 tn{normalMat.At(0, 0) * n.x + normalMat.At(1, 0) * n.y + normalMat.At(2, 0) * n.z,
              normalMat.At(0, 1) * n.x + normalMat.At(1, 1) * n.y + normalMat.At(2, 1) * n.z,
              normalMat.At(0, 2) * n.x + normalMat.At(1, 2) * n.y + normalMat.At(2, 2) * n.z};
      w.normal = tn.Normalized();
      w.color = {v.color.r * p.color.r, v.color.g * p.color.g, v.color.b * p.color.b, v.color.a * p.color.a};
      w.slot = p.slot > 0 ? float(p.slot) : v.slot;
      out.vertices.push_back(w);
    }
    const auto& idx = p.mesh->indices;
    for (size_t i = 0; i + 2 < idx.size(); i += 3) {
      // A mirroring transform turns the winding inside out: swap to keep faces outward.
      out.indices.push_back(base + idx[i]);
      out.indices.push_back(base + (det < 0 ? idx[i + 2] : idx[i + 1]));
      out.indices.push_back(base + (det < 0 ? idx[i + 1] : idx[i + 2]));
    }
  }
  return Finish(std::move(out));
}

}  // namespace Meshes
}  // namespace hb
