/*
 * Builds rotations and 4x4 matrices from plain values, converts them back, and blends or inverts
 * them. Quaternions and matrices both act on a vector from the right-hand factor outwards, so a *
 * b applies b first. Matrices are column-major: m[0..3] is the first column and m[12..14] holds
 * the translation. Most quaternion formulas here expect unit length, which is why results that
 * could drift end in Normalized. Input too short to give a direction yields the identity rotation
 * in Normalized and LookRotation, and a near-singular matrix inverts to the identity matrix.
 */
#include "platform/core/Math.h"

#include <algorithm>
#include <cstdio>

namespace hb {

// Half the angle goes in because a quaternion acts on both sides of a vector: 90 degrees about y
// gives (0, 0.707, 0, 0.707).
Quat Quat::AngleAxis(float degrees, Vec3 axis) {
  Vec3 n = axis.Normalized();
  float half = degrees * kDeg2Rad * 0.5f;
  float s = std::sin(half);
  return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

namespace {
// Sine and cosine of half the angle, as AngleAxis takes them. An angle of
// exactly zero (an Euler turn about one or two axes) needs no call: the sine
// of ±0 is that zero and its cosine 1.
inline void HalfTurn(float degrees, float& s, float& c) {
  const float half = degrees * kDeg2Rad * 0.5f;
  if (half == 0) {
    s = half;
    c = 1;
    return;
  }
  s = std::sin(half);
  c = std::cos(half);
}
}  // namespace

Quat Quat::Euler(float xDeg, float yDeg, float zDeg) {
  // Applied z first, then x, then y: q = qy * qx * qz, each factor exactly
  // what AngleAxis gives about its unit axis (zero components included, as
  // 0 * sine, so the signs of zeros come out the same).
  float sx, cx, sy, cy, sz, cz;
  HalfTurn(xDeg, sx, cx);
  HalfTurn(yDeg, sy, cy);
  HalfTurn(zDeg, sz, cz);
  const Quat qy{0.0f * sy, sy, 0.0f * sy, cy};
  const Quat qx{sx, 0.0f * sx, 0.0f * sx, cx};
  const Quat qz{0.0f * sz, 0.0f * sz, sz, cz};
  return qy * qx * qz;
}

Quat Quat::Normalized() const {
  float l = std::sqrt(x * x + y * y + z * z + w * w);
  // Too short to hold a rotation: the identity is returned instead of dividing by nearly zero.
  if (l < 1e-12f) return {};
  return {x / l, y / l, z / l, w / l};
}

Vec3 Quat::Forward() const { return *this * Vec3{0, 0, 1}; }
Vec3 Quat::Up() const { return *this * Vec3{0, 1, 0}; }
Vec3 Quat::Right() const { return *this * Vec3{1, 0, 0}; }

// fmod keeps the sign of its input, so one added turn is enough: -370 becomes -10, then 350.
static float WrapDegrees(float d) {
  d = std::fmod(d, 360.0f);
  if (d < 0) d += 360.0f;
  return d;
}

Vec3 Quat::EulerAngles() const {
  // Inverse of qy * qx * qz.
  float sinX = 2.0f * (w * x - y * z);
  float ex;
  // Within about 0.26 degrees of straight up or down, the y and z turns share one axis and can't
  // be told apart, so the whole turn is given to y and z reads 0. The branch also keeps asin below
  // from getting a value that rounding pushed past 1.
  if (std::fabs(sinX) >= 0.99999f) {
    ex = std::copysign(kPi / 2, sinX);
    float ey = 2.0f * std::atan2(y, w);
    return {WrapDegrees(ex * kRad2Deg), WrapDegrees(ey * kRad2Deg), 0};
  }
  ex = std::asin(sinX);
  float ey = std::atan2(2.0f * (w * y + x * z), 1.0f - 2.0f * (x * x + y * y));
  float ez = std::atan2(2.0f * (w * z + x * y), 1.0f - 2.0f * (x * x + z * z));
  return {WrapDegrees(ex * kRad2Deg), WrapDegrees(ey * kRad2Deg), WrapDegrees(ez * kRad2Deg)};
}

Quat Quat::LookRotation(Vec3 forward, Vec3 up) {
  Vec3 f = forward.Normalized();
  // A zero forward has no direction to look along, so the result is the identity.
  if (f.SqrLength() < 1e-10f) return {};
  // With up (0, 1, 0) and forward (0, 0, 1) this gives (1, 0, 0), the usual right.
  Vec3 r = Cross(up, f);
  if (r.SqrLength() < 1e-10f) {
    // Looking straight along up: pick any perpendicular right.
    r = Cross(Vec3{1, 0, 0}, f);
    // Reached when forward lies along x as well as along up, where the cross product with x
    // vanishes too.
    if (r.SqrLength() < 1e-10f) r = Cross(Vec3{0, 0, 1}, f);
  }
  r = r.Normalized();
  // f and r are unit length and perpendicular, so u needs no normalizing.
  Vec3 u = Cross(f, r);
  // Rotation matrix columns: r, u, f.
  float m00 = r.x, m01 = u.x, m02 = f.x;
  float m10 = r.y, m11 = u.y, m12 = f.y;
  float m20 = r.z, m21 = u.z, m22 = f.z;
  float trace = m00 + m11 + m22;
  Quat q;
  // The trace equals 4w² - 1, so a positive one means |w| is above 0.5 and s = 4w is a sound
  // divisor. Otherwise the largest diagonal entry picks the largest of x, y and z to divide by. A
  // half turn about y has the diagonal (-1, 1, -1): the m11 branch gets s = 4 and q = (0, 1, 0,
  // 0).
  if (trace > 0) {
    float s = std::sqrt(trace + 1.0f) * 2;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.Normalized();
}

// q and -q are the same rotation, hence the absolute value; the cap at 1 keeps acos from returning
// NaN after rounding. Angles below roughly 0.16 degrees read as exactly 0, which RotateTowards
// tests for.
float Angle(Quat a, Quat b) {
  float d = std::min(std::fabs(Dot(a, b)), 1.0f);
  return d > 1.0f - 1e-6f ? 0.0f : std::acos(d) * 2.0f * kRad2Deg;
}

Quat Slerp(Quat a, Quat b, float t) {
  t = Clamp01(t);
  float d = Dot(a, b);
  if (d < 0) {  // take the shorter arc
    b = {-b.x, -b.y, -b.z, -b.w};
    d = -d;
  }
  // Nearly equal rotations make sin(theta) vanish, so the division below would lose precision or
  // become 0 / 0. A straight blend, normalized again, is close enough over so small an arc.
  if (d > 0.9995f) {
    Quat r{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
    return r.Normalized();
  }
  float theta = std::acos(d);
  float s = std::sin(theta);
  // The weights keep the turning speed even. At t = 0.5 and theta = 60 degrees both are sin 30 /
  // sin 60, about 0.577.
  float wa = std::sin((1 - t) * theta) / s;
  float wb = std::sin(t * theta) / s;
  return Quat{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}.Normalized();
}

Quat RotateTowards(Quat from, Quat to, float maxDegrees) {
  float angle = Angle(from, to);
  // Returning here avoids a division by zero and lands exactly on the target.
  if (angle == 0.0f) return to;
  // With 90 degrees to go and a limit of 30, t is 1/3. The cap at 1 prevents overshoot, and a
  // negative limit is clamped to 0 by Slerp, leaving `from`.
  return Slerp(from, to, std::min(1.0f, maxDegrees / angle));
}

// Each rotation column is multiplied by one scale component, so a point is scaled, then rotated,
// then moved: with scale 2, no rotation and t = (5, 0, 0), the point (1, 0, 0) lands on (7, 0, 0).
// q must be a unit quaternion, as nothing here divides by its length.
Mat4 Mat4::TRS(Vec3 t, Quat q, Vec3 s) {
  Mat4 r;
  float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  r.m[0] = (1 - 2 * (yy + zz)) * s.x;
  r.m[1] = (2 * (xy + wz)) * s.x;
  r.m[2] = (2 * (xz - wy)) * s.x;
  r.m[3] = 0;
  r.m[4] = (2 * (xy - wz)) * s.y;
  r.m[5] = (1 - 2 * (xx + zz)) * s.y;
  r.m[6] = (2 * (yz + wx)) * s.y;
  r.m[7] = 0;
  r.m[8] = (2 * (xz + wy)) * s.z;
  r.m[9] = (2 * (yz - wx)) * s.z;
  r.m[10] = (1 - 2 * (xx + yy)) * s.z;
  r.m[11] = 0;
  r.m[12] = t.x;
  r.m[13] = t.y;
  r.m[14] = t.z;
  r.m[15] = 1;
  return r;
}

Mat4 Mat4::Perspective(float fovYDeg, float aspect, float n, float f) {
  Mat4 r;
  float t = 1.0f / std::tan(fovYDeg * kDeg2Rad * 0.5f);
  // Mat4 starts as the identity; m[15] in particular must be 0 so that w comes from -z alone.
  for (float& v : r.m) v = 0;
  r.m[0] = t / aspect;
  r.m[5] = t;
  // The view looks down -z, and depth maps to -1 at the near plane and 1 at the far one. With n =
  // 1 and f = 3, m[10] is -2 and m[14] is -3: z = -3 gives 3, divided by w = 3.
  r.m[10] = (f + n) / (n - f);
  r.m[11] = -1;
  r.m[14] = 2 * f * n / (n - f);
  return r;
}

// Sets only the scale and offset entries and relies on the identity default for the rest. With l =
// 0 and rr = 800, x = 0 maps to -1 and x = 800 to 1. Opposite bounds must differ, since their
// differences are divisors.
Mat4 Mat4::Ortho(float l, float rr, float b, float t, float n, float f) {
  Mat4 r;
  r.m[0] = 2 / (rr - l);
  r.m[5] = 2 / (t - b);
  r.m[10] = -2 / (f - n);
  r.m[12] = -(rr + l) / (rr - l);
  r.m[13] = -(t + b) / (t - b);
  r.m[14] = -(f + n) / (f - n);
  return r;
}

// The axes go into rows rather than columns, which inverts the camera's rotation, and the dot
// products move the eye to the origin. The target must differ from the eye and up must not be
// parallel to the view direction, or the cross products vanish.
Mat4 Mat4::LookAt(Vec3 eye, Vec3 target, Vec3 up) {
  Vec3 f = (target - eye).Normalized();
  Vec3 s = Cross(f, up).Normalized();
  Vec3 u = Cross(s, f);
  Mat4 r;
  r.m[0] = s.x;
  r.m[4] = s.y;
  r.m[8] = s.z;
  r.m[1] = u.x;
  r.m[5] = u.y;
  r.m[9] = u.z;
  r.m[2] = -f.x;
  r.m[6] = -f.y;
  r.m[10] = -f.z;
  r.m[12] = -Dot(s, eye);
  r.m[13] = -Dot(u, eye);
  r.m[14] = Dot(f, eye);
  return r;
}

Mat4 operator*(const Mat4& a, const Mat4& b) {
  Mat4 r;
  for (int c = 0; c < 4; ++c)
    for (int rr = 0; rr < 4; ++rr) {
      float s = 0;
      // k runs along row rr of a and down column c of b. The sum goes into a separate matrix, so
      // assigning the result to one of the operands is fine.
      for (int k = 0; k < 4; ++k) s += a.m[k * 4 + rr] * b.m[c * 4 + k];
      r.m[c * 4 + rr] = s;
    }
  return r;
}

// Leaves out m[12..14], so translation has no effect on a direction; scale still changes its
// length.
Vec3 Mat4::TransformDir(Vec3 d) const {
  return {m[0] * d.x + m[4] * d.y + m[8] * d.z, m[1] * d.x + m[5] * d.y + m[9] * d.z,
          m[2] * d.x + m[6] * d.y + m[10] * d.z};
}

Mat4 Mat4::Inverse() const {
  const float* a = m;
  Mat4 r;
  float* inv = r.m;
  // Cofactors, already transposed into place; the division by the determinant comes at the end.
  inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
           a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
  inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
           a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
  inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
           a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
  inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
            a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
  inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
           a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
  inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
           a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
  inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
           a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
  inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
            a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
  inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] + a[13] * a[2] * a[7] -
           a[13] * a[3] * a[6];
  inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
           a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
  inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
            a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
  inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
            a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
  inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] - a[9] * a[2] * a[7] +
           a[9] * a[3] * a[6];
  inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] + a[8] * a[2] * a[7] -
           a[8] * a[3] * a[6];
  inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] - a[8] * a[1] * a[7] +
            a[8] * a[3] * a[5];
  inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] + a[8] * a[1] * a[6] -
            a[8] * a[2] * a[5];
  // The first column of the input times the first row of the cofactors gives the determinant
  // without further products.
  float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
  // A zero scale on one axis ends here, and so does a uniform scale of 1e-7, whose determinant is
  // about 1e-21. Callers get the identity, with no sign of failure.
  if (std::fabs(det) < 1e-20f) return Mat4{};
  float id = 1.0f / det;
  for (float& v : r.m) v *= id;
  return r;
}

std::string ToString(Vec3 v) {
  char buf[96];
  // snprintf cuts the text to the buffer, which matters only for huge values that print dozens of
  // digits.
  std::snprintf(buf, sizeof buf, "(%.2f, %.2f, %.2f)", v.x, v.y, v.z);
  return buf;
}

}  // namespace hb
