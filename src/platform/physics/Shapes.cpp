#include "platform/physics/Shapes.h"

#include <algorithm>
#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/physics/TriggerVolume.h"

namespace hb {

namespace {

Vec3 Abs(Vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
float MaxOf(Vec3 v) { return std::max(v.x, std::max(v.y, v.z)); }
float At(Vec3 v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }

// Squared distance between segments p1q1 and p2q2 (closest points, clamped).
float SegmentSegmentDist2(Vec3 p1, Vec3 q1, Vec3 p2, Vec3 q2) {
  const float eps = 1e-12f;
  Vec3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
  float a = Dot(d1, d1), e = Dot(d2, d2), f = Dot(d2, r);
  float s = 0, t = 0;
  if (a <= eps && e <= eps) return Dot(r, r);
  if (a <= eps) {
    t = Clamp01(f / e);
  } else {
    float c = Dot(d1, r);
    if (e <= eps) {
      s = Clamp01(-c / a);
    } else {
      float b = Dot(d1, d2);
      float denom = a * e - b * b;
      s = denom > eps ? Clamp01((b * f - c * e) / denom) : 0.0f;
      t = (b * s + f) / e;
      if (t < 0) {
        t = 0;
        s = Clamp01(-c / a);
      } else if (t > 1) {
        t = 1;
        s = Clamp01((b - c) / a);
      }
    }
  }
  return ((p1 + d1 * s) - (p2 + d2 * t)).SqrLength();
}

// Squared distance from a point to the box [-h, h] (box-local coordinates).
float PointBoxDist2(Vec3 p, Vec3 h) {
  float d = 0;
  for (int i = 0; i < 3; ++i) {
    float v = At(p, i), e = At(h, i);
    if (v > e)
      d += (v - e) * (v - e);
    else if (v < -e)
      d += (v + e) * (v + e);
  }
  return d;
}

bool BoxSweptSphere(const WorldShape& box, const WorldShape& s) {
  Quat inv = box.rot.Inverse();
  Vec3 pa = inv * (s.a - box.c), pb = inv * (s.b - box.c);
  float r2 = s.r * s.r;
  auto f = [&](float t) { return PointBoxDist2(pa + (pb - pa) * t, box.half); };
  if (f(0) <= r2 || f(1) <= r2) return true;
  if ((pb - pa).SqrLength() < 1e-12f) return false;
  // Every point of the segment lies within its box-local bounds, so it is at
  // least this far from the box on each axis. Clearly further than the
  // radius (beyond what rounding in the search could make up), no sample of
  // the search below could come within it: a body standing beside a volume
  // whose world bounds it touches would otherwise cost all 40 rounds.
  float gap2 = 0, size = 0;
  for (int i = 0; i < 3; ++i) {
    const float a = At(pa, i), b = At(pb, i), h = At(box.half, i);
    const float g = std::max({0.0f, std::min(a, b) - h, -h - std::max(a, b)});
    gap2 += g * g;
    size = std::max({size, std::fabs(a), std::fabs(b), h});
  }
  const float margin = s.r + 1e-3f + 1e-4f * size;
  if (gap2 > margin * margin) return false;
  // The distance to a convex set is convex along a line: a ternary search finds
  // its minimum; stop as soon as any sample is inside.
  float lo = 0, hi = 1;
  for (int i = 0; i < 40; ++i) {
    float m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
    float f1 = f(m1), f2 = f(m2);
    if (f1 <= r2 || f2 <= r2) return true;
    if (f1 < f2)
      hi = m2;
    else
      lo = m1;
  }
  return f((lo + hi) * 0.5f) <= r2;
}

// Separating-axis test for two oriented boxes.
bool BoxBox(const WorldShape& A, const WorldShape& B) {
  Vec3 ax[3] = {A.rot * Vec3{1, 0, 0}, A.rot * Vec3{0, 1, 0}, A.rot * Vec3{0, 0, 1}};
  Vec3 bx[3] = {B.rot * Vec3{1, 0, 0}, B.rot * Vec3{0, 1, 0}, B.rot * Vec3{0, 0, 1}};
  float ha[3] = {A.half.x, A.half.y, A.half.z}, hb[3] = {B.half.x, B.half.y, B.half.z};
  float R[3][3], AR[3][3];
  const float eps = 1e-6f;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      R[i][j] = Dot(ax[i], bx[j]);
      AR[i][j] = std::fabs(R[i][j]) + eps;
    }
  Vec3 d = B.c - A.c;
  float t[3] = {Dot(d, ax[0]), Dot(d, ax[1]), Dot(d, ax[2])};
  for (int i = 0; i < 3; ++i) {
    float rb = hb[0] * AR[i][0] + hb[1] * AR[i][1] + hb[2] * AR[i][2];
    if (std::fabs(t[i]) > ha[i] + rb) return false;
  }
  for (int j = 0; j < 3; ++j) {
    float ra = ha[0] * AR[0][j] + ha[1] * AR[1][j] + ha[2] * AR[2][j];
    float tj = t[0] * R[0][j] + t[1] * R[1][j] + t[2] * R[2][j];
    if (std::fabs(tj) > ra + hb[j]) return false;
  }
  for (int i = 0; i < 3; ++i) {
    int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
    for (int j = 0; j < 3; ++j) {
      int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      float ra = ha[i1] * AR[i2][j] + ha[i2] * AR[i1][j];
      float rb = hb[j1] * AR[i][j2] + hb[j2] * AR[i][j1];
      float tl = t[i2] * R[i1][j] - t[i1] * R[i2][j];
      if (std::fabs(tl) > ra + rb) return false;
    }
  }
  return true;
}

}  // namespace

WorldShape ComputeShape(const TriggerVolume& v) {
  const Transform::WorldPose pose = v.object()->transform.worldPose();
  WorldShape s;
  s.rot = pose.rotation;
  s.c = pose.matrix.TransformPoint(v.center);
  Vec3 scale = Abs(pose.lossyScale);
  switch (v.shape()) {
    case VolumeShape::Box: {
      const auto& b = static_cast<const BoxVolume&>(v);
      s.box = true;
      s.half = Scale(Abs(b.size), scale) * 0.5f;
      Vec3 ext;
      Vec3 axes[3] = {s.rot * Vec3{s.half.x, 0, 0}, s.rot * Vec3{0, s.half.y, 0}, s.rot * Vec3{0, 0, s.half.z}};
      for (auto& a : axes) ext += Abs(a);
      s.min = s.c - ext;
      s.max = s.c + ext;
      return s;
    }
    case VolumeShape::Sphere: {
      const auto& sp = static_cast<const SphereVolume&>(v);
      s.r = std::fabs(sp.radius) * MaxOf(scale);
      s.a = s.b = s.c;
      break;
    }
    case VolumeShape::Capsule: {
      const auto& cp = static_cast<const CapsuleVolume&>(v);
      s.r = std::fabs(cp.radius) * std::max(scale.x, scale.z);
      float halfSeg = std::max(0.0f, std::fabs(cp.height) * scale.y * 0.5f - s.r);
      Vec3 axis = s.rot * Vec3::Up();
      s.a = s.c - axis * halfSeg;
      s.b = s.c + axis * halfSeg;
      break;
    }
  }
  Vec3 rr{s.r, s.r, s.r};
  s.min = Vec3{std::min(s.a.x, s.b.x), std::min(s.a.y, s.b.y), std::min(s.a.z, s.b.z)} - rr;
  s.max = Vec3{std::max(s.a.x, s.b.x), std::max(s.a.y, s.b.y), std::max(s.a.z, s.b.z)} + rr;
  return s;
}

bool ShapesOverlap(const WorldShape& s, const WorldShape& t) {
  if (!BoundsOverlap(s, t)) return false;
  if (s.box && t.box) return BoxBox(s, t);
  if (s.box) return BoxSweptSphere(s, t);
  if (t.box) return BoxSweptSphere(t, s);
  float rr = s.r + t.r;
  return SegmentSegmentDist2(s.a, s.b, t.a, t.b) <= rr * rr;
}

bool ShapeContains(const WorldShape& s, Vec3 p) {
  if (s.box) return PointBoxDist2(s.rot.Inverse() * (p - s.c), s.half) <= 0.0f;
  return SegmentSegmentDist2(s.a, s.b, p, p) <= s.r * s.r;
}

}  // namespace hb
