/*
 * Keeps an agent's path state: a new destination only sets flags that NavWorld::OnUpdate later
 * hands to the crowd, while resets, warps and disabling act on the crowd at once.
 */
#include "platform/nav/NavAgent.h"

#include "platform/core/Engine.h"
#include "platform/nav/NavWorld.h"
#include "platform/physics/PhysicsWorld.h"

namespace hb {

namespace {
constexpr float kInf = std::numeric_limits<float>::infinity();
}

void NavAgent::OnEnable() {
  Engine* e = Engine::TryGet();
  if (!e) return;
  e->System<PhysicsWorld>().MarkBodiesDirty();
  e->System<NavWorld>().RegisterAgent(this);
}

void NavAgent::OnDisable() {
  if (world_) world_->UnregisterAgent(this);
  world_ = nullptr;
  hasDestination_ = requestPending_ = pathPending_ = hasPath_ = arrived_ = false;
  remaining_ = kInf;
  velocity_ = {};
  if (Engine* e = Engine::TryGet())
    if (auto* w = e->FindSystem<PhysicsWorld>()) w->MarkBodiesDirty();
}

bool NavAgent::SetDestination(Vec3 target) {
  if (!isActiveAndEnabled() || !world_) return false;
  // Targets within 0.001 units (1e-6 squared) count as the same; repeating one whose path failed
  // falls through and asks again.
  if (hasDestination_ && (target - destination_).SqrLength() <= 1e-6f) {
    if (pathPending_ || hasPath_) return true;
    if (arrived_) {
      // Still standing where it arrived: nothing to do.
      Vec3 d = transform().position() - meshTarget_;
      d.y = 0;
      // With stoppingDistance 0 this allows 0.05 + 0.25 = 0.3 units on the ground; an agent
      // further off is sent back.
      if (d.Length() <= std::max(stoppingDistance, kArriveDistance) + 0.25f) return true;
    }
  }
  destination_ = target;
  hasDestination_ = true;
  requestPending_ = true;
  pathPending_ = true;
  arrived_ = false;
  remaining_ = kInf;
  return true;
}

bool NavAgent::Warp(Vec3 position) {
  transform().SetPosition(position);
  // Must come before WarpAgent, which re-adds the agent to the crowd and would request an
  // unreached destination again.
  ResetPath();
  if (!world_ || !isActiveAndEnabled()) return false;
  return world_->WarpAgent(this);
}

void NavAgent::ResetPath() {
  hasDestination_ = requestPending_ = pathPending_ = hasPath_ = arrived_ = false;
  remaining_ = kInf;
  velocity_ = {};
  if (world_) world_->ResetAgent(this);
}

}  // namespace hb
