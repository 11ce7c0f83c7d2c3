// The camera follows the scene's convention: +z is forward, +x is right, +y is
// up (a left-handed view, as the game's look rotations assume). The view
// matrix maps that onto OpenGL's right-handed eye space by flipping z.
#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/render/MeshRenderer.h"

namespace hb {

Camera* Camera::main() {
  Engine* e = Engine::TryGet();
  if (!e) return nullptr;
  Camera* best = nullptr;
  for (Camera* c : e->FindAll<Camera>()) {
    if (!c->enabled()) continue;
    if (!best || c->priority > best->priority) best = c;
  }
  return best;
}

Mat4 Camera::ViewMatrix() const {
  Vec3 p = transform().position();
  Quat q = transform().rotation();
  Vec3 r = q * Vec3::Right(), u = q * Vec3::Up(), f = q * Vec3::Forward();
  Mat4 v;
  v.m[0] = r.x; v.m[4] = r.y; v.m[8] = r.z;
  v.m[1] = u.x; v.m[5] = u.y; v.m[9] = u.z;
  v.m[2] = -f.x; v.m[6] = -f.y; v.m[10] = -f.z;
  v.m[12] = -Dot(r, p);
  v.m[13] = -Dot(u, p);
  v.m[14] = Dot(f, p);
  return v;
}

float Camera::FieldOfViewFor(float aspect) const {
  if (!(narrowestAspect > 0) || !(aspect > 0) || aspect >= narrowestAspect) return fieldOfView;
  float halfTan = std::tan(fieldOfView * 0.5f * kDeg2Rad) * narrowestAspect / aspect;
  return std::min(2.0f * std::atan(halfTan) * kRad2Deg, 120.0f);
}

Mat4 Camera::ProjectionMatrix(float aspect) const {
  aspect = aspect > 0 ? aspect : 1.0f;
  return Mat4::Perspective(FieldOfViewFor(aspect), aspect, nearClip, farClip);
}

Mat4 Camera::ViewProjection(Vec2 screenSize) const {
  float aspect = screenSize.y > 0 ? screenSize.x / screenSize.y : 1.0f;
  return ProjectionMatrix(aspect) * ViewMatrix();
}

Vec3 Camera::ToScreen(const Mat4& vp, Vec3 world, Vec2 screenSize) {
  const float* m = vp.m;
  float x = m[0] * world.x + m[4] * world.y + m[8] * world.z + m[12];
  float y = m[1] * world.x + m[5] * world.y + m[9] * world.z + m[13];
  float w = m[3] * world.x + m[7] * world.y + m[11] * world.z + m[15];
  // w is the distance in front of the camera; behind it the point mirrors, so
  // keep the sign of w in z for callers that test visibility.
  float iw = std::fabs(w) > 1e-6f ? 1.0f / w : 1e6f;
  float sx = (x * iw * 0.5f + 0.5f) * screenSize.x;
  float sy = (1.0f - (y * iw * 0.5f + 0.5f)) * screenSize.y;
  return {sx, sy, w};
}

Vec3 Camera::WorldToScreen(Vec3 world, Vec2 screenSize) const {
  return ToScreen(ViewProjection(screenSize), world, screenSize);
}

}  // namespace hb
