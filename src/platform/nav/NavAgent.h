#pragma once
// A character on the Detour crowd. A disabled agent is removed from the crowd
// and re-added at its object's position when enabled again. Its object follows
// the crowd position every frame (after Update) and, with updateRotation,
// turns towards its motion by at most angularSpeed degrees a second.
//
// Arrival: once the path distance is within stoppingDistance (or within
// kArriveDistance, for a stopping distance of 0), the agent stops: its
// velocity is exactly zero and hasPath is false, so
//   remainingDistance() <= stoppingDistance && !pathPending() &&
//   (!hasPath() || velocity() == Vec3{})
// holds. An object moved by other code is re-placed on the mesh where it now
// stands, keeping its destination.
#include <cstdint>
#include <limits>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace hb {

class NavWorld;

class NavAgent : public Component {
 public:
  static constexpr float kArriveDistance = 0.05f;

  float speed = 3.5f;
  float acceleration = 8.0f;
  float angularSpeed = 360.0f;  // degrees per second the object turns to face its motion
  float stoppingDistance = 0.0f;
  float radius = 0.4f;
  float height = 1.8f;
  bool updateRotation = true;
  // How strongly the agent keeps its distance from nearby agents while it
  // walks (the crowd's separation). Queuing characters use 0, so the one
  // behind does not push the one in front off its place.
  float separationWeight = 2.0f;
  bool isStopped = false;  // holds the agent where it is, keeping its path

  // Sends the agent towards the mesh point nearest to target (within 5 units).
  // Repeating the current destination changes nothing. False while the agent
  // is disabled or its object inactive.
  bool SetDestination(Vec3 target);
  Vec3 destination() const { return destination_; }
  // Path distance to the destination; infinity while unknown (no destination,
  // path pending or failed).
  float remainingDistance() const { return remaining_; }
  bool pathPending() const { return pathPending_; }
  bool hasPath() const { return hasPath_; }
  Vec3 velocity() const { return velocity_; }
  bool isOnNavMesh() const { return crowdIndex >= 0 && onMesh_; }
  // Moves the agent to a point at once (onto the nearest mesh point) and
  // clears its path. False when the point is not near the mesh.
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
  bool requestPending_ = false;  // destination not yet handed to the crowd
  bool arrived_ = false;
  bool onMesh_ = false;
  bool crowdFullLogged_ = false;
  Vec3 meshTarget_;   // the mesh point the crowd walks to
  Vec3 lastWritten_;  // where the crowd last put the object
  // radius, height, acceleration, speed, separation given to the crowd
  float applied_[5] = {-1, -1, -1, -1, -1};
  // What the object was last put and turned from, to leave one that stands
  // or already faces its motion alone (with its parent's world stamp: a
  // parent's move changes what the same local values mean).
  bool placed_ = false;
  Vec3 placedFrom_, placedLocal_;
  uint64_t placedParent_ = 0;
  bool faced_ = false;
  Vec3 facedMotion_;
  Quat facedRotation_;
  uint64_t facedParent_ = 0;
  NavWorld* world_ = nullptr;
};

}  // namespace hb
