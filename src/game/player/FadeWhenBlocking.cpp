#include "game/player/FadeWhenBlocking.h"

#include <algorithm>
#include <cmath>

#include "game/player/CamFollow.h"
#include "platform/core/Engine.h"
#include "platform/render/MeshRenderer.h"

using hb::Vec3;

void FadeWhenBlocking::Start() {
  if (!mesh) mesh = object()->GetComponent<hb::MeshRenderer>();
  if (hb::MeshRenderer* m = mesh.get()) baseAlpha_ = m->color.a;
}

bool FadeWhenBlocking::Blocks(Vec3 from, Vec3 to) const {
  const hb::MeshRenderer* m = mesh ? mesh.get() : object()->GetComponent<hb::MeshRenderer>();
  if (!m || !m->mesh) return false;
  // The mesh's box in the world, from its eight corners.
  const hb::Mat4 world = m->transform().WorldMatrix();
  const Vec3 a = m->mesh->boundsMin, b = m->mesh->boundsMax;
  Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
  for (int i = 0; i < 8; ++i) {
    Vec3 c = world.TransformPoint({i & 1 ? b.x : a.x, i & 2 ? b.y : a.y, i & 4 ? b.z : a.z});
    lo = {std::min(lo.x, c.x), std::min(lo.y, c.y), std::min(lo.z, c.z)};
    hi = {std::max(hi.x, c.x), std::max(hi.y, c.y), std::max(hi.z, c.z)};
  }
  // Slabs: the part of the segment inside each pair of planes.
  const Vec3 d = to - from;
  float t0 = 0, t1 = 1;
  const float o[3] = {from.x, from.y, from.z}, dir[3] = {d.x, d.y, d.z};
  const float l[3] = {lo.x, lo.y, lo.z}, h[3] = {hi.x, hi.y, hi.z};
  for (int k = 0; k < 3; ++k) {
    if (std::fabs(dir[k]) < 1e-6f) {
      if (o[k] < l[k] || o[k] > h[k]) return false;
      continue;
    }
    float ta = (l[k] - o[k]) / dir[k], tb = (h[k] - o[k]) / dir[k];
    if (ta > tb) std::swap(ta, tb);
    t0 = std::max(t0, ta);
    t1 = std::min(t1, tb);
    if (t0 > t1) return false;
  }
  return true;
}

void FadeWhenBlocking::LateUpdate() {
  // Only a drawn frame shows the fade.
  if (!hb::Engine::Get().framesDrawn) return;
  hb::MeshRenderer* m = mesh.get();
  if (!m) return;
  CamFollow* follow = CamFollow::instance.get();
  hb::SceneObject* player = follow ? follow->player.get() : nullptr;
  const bool playerShown = player && player->activeInHierarchy();
  const Vec3 at = transform().position();
  const Vec3 feet = playerShown ? player->transform.position() : Vec3{};
  // Only what stands on the camera's side of the player, near its line of
  // sight, can be in the way; the rest is not looked at closer. Most of the
  // world is far across or behind the player and fully shown: it needs no
  // camera at all.
  const bool nearPlayer = playerShown && std::fabs(at.x - feet.x) < nearAcross && at.z > feet.z - 4;
  if (!nearPlayer && shown_ >= 1) return;
  hb::Camera* cam = hb::Camera::main();
  if (!cam) return;
  bool blocking = false;
  if (playerShown) {
    const Vec3 eye = cam->transform().position();
    const bool near = nearPlayer && at.z < eye.z;
    // Feet, middle and head, and both sides of the body: a pillar hiding
    // half the character is in the way too.
    const Vec3 sights[] = {{0, 0.3f, 0}, {0, 1.0f, 0}, {0, 1.8f, 0}, {-0.3f, 1.0f, 0}, {0.3f, 1.0f, 0}};
    for (const Vec3& s : sights)
      if (near && Blocks(eye, feet + s)) {
        blocking = true;
        break;
      }
  }
  const float step = fadeTime > 0 ? hb::Time::unscaledDeltaTime() / fadeTime : 1.0f;
  const float before = shown_;
  shown_ = std::clamp(shown_ + (blocking ? -step : step), 0.0f, 1.0f);
  if (shown_ == before && shown_ >= 1) return;  // in the clear: its colour is its own
  // Fully shown again, it leaves the renderer's see-through pass.
  m->color.a = shown_ >= 1 ? baseAlpha_ : baseAlpha_ * (fadedAlpha + (1 - fadedAlpha) * shown_);
}
