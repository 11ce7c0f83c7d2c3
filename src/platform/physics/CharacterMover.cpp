/*
 * Turns a requested displacement into a foot position on the navigation mesh, snapping to the
 * ground or staying airborne, and tells the physics world to recheck bodies when switched on or
 * off.
 */
#include "platform/physics/CharacterMover.h"

#include "platform/core/Engine.h"
#include "platform/nav/NavWorld.h"
#include "platform/physics/PhysicsWorld.h"

namespace hb {

namespace {
constexpr float kSkin = 1e-3f;
}

void CharacterMover::OnEnable() {
  if (Engine* e = Engine::TryGet()) e->System<PhysicsWorld>().MarkBodiesDirty();
}

void CharacterMover::OnDisable() {
  // Move returns early while disabled, so the last speed would otherwise linger.
  velocity_ = {};
  if (Engine* e = Engine::TryGet())
    if (auto* w = e->FindSystem<PhysicsWorld>()) w->MarkBodiesDirty();
}

Vec3 CharacterMover::Move(Vec3 delta) {
  if (!isActiveAndEnabled()) return {};
  Transform& t = transform();
  Vec3 from = t.position();
  Vec3 to;
  Vec3 ground;
  NavWorld& nav = Engine::Get().System<NavWorld>();
  if (nav.TryMoveAlongSurface(from, from + Vec3{delta.x, 0, delta.z}, &ground)) {
    to.x = ground.x;
    to.z = ground.z;
    float y = from.y + delta.y;
    // Grounded at 1.0 with delta.y -0.1 over ground at 0.7, y is 0.9, within stepOffset 0.4, so it
    // snaps down; airborne it would stay at 0.9.
    if (y <= ground.y + kSkin || (grounded_ && delta.y <= 0 && y - ground.y <= stepOffset)) {
      to.y = ground.y;
      grounded_ = true;
    } else {
      to.y = y;
      grounded_ = false;
    }
  } else {
    to = from + Vec3{delta.x, 0, delta.z};
    grounded_ = true;
  }
  t.SetPosition(to);
  Vec3 moved = to - from;
  float dt = Time::deltaTime();
  velocity_ = dt > 0 ? moved / dt : Vec3{};
  return moved;
}

}  // namespace hb
