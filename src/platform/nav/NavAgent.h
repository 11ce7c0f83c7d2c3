#pragma once
// A character on the Detour crowd. A disabled agent is removed from the crowd
// and re-added at its object's position when enabled again.
#include <limits>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace hb {

class NavAgent : public Component {
 public:
  float speed = 3.5f;
  float acceleration = 8.0f;
  float angularSpeed = 360.0f;  // degrees per second the object turns to face its motion
  float stoppingDistance = 0.0f;
  float radius = 0.4f;
  float height = 1.8f;
  bool updateRotation = true;
  bool isStopped = false;

  bool SetDestination(Vec3 target);
  Vec3 destination() const { return destination_; }
  // Path distance to the destination; infinity while unknown.
  float remainingDistance() const;
  bool pathPending() const { return pathPending_; }
  bool hasPath() const { return hasPath_; }
  Vec3 velocity() const { return velocity_; }
  bool isOnNavMesh() const { return crowdIndex >= 0; }
  // Moves the agent to a point at once.
  bool Warp(Vec3 position);
  void ResetPath();

  void OnEnable() override;
  void OnDisable() override;

  // Crowd bookkeeping (NavWorld).
  int crowdIndex = -1;
  Vec3 destination_;
  bool hasDestination_ = false;
  bool pathPending_ = false;
  bool hasPath_ = false;
  float remaining_ = std::numeric_limits<float>::infinity();
  Vec3 velocity_;
};

}  // namespace hb
