#pragma once
// Where the workplace events stand, and the zombie's shamble.
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "world/Environment.h"

namespace hb {
class Animator;
class SceneObject;
}  // namespace hb

namespace world {

// The car waits beside the shop path, nose toward the shop, its tail at the
// road's kerb: far enough from the shop that a wide window's start view, which
// frames the shop, does not show its cab behind the bottom bar's buttons.
constexpr hb::Vec3 kCarParking{8.5f, kGroundY, 10.9f};
constexpr float kCarParkingYaw = 180.0f;
constexpr float kCarSpeed = 9.0f;
// The zombie stands behind the shop, just beside the start of its coin's hop
// (the hop's coordinates are fixed in ZombieManager), facing the camera.
constexpr hb::Vec3 kZombiePos{-0.7f, kGroundY, -29.85f};
constexpr float kZombieYaw = 0.0f;
// The zombie shambles in once the player reaches this level: by then there is
// money worth guarding and the car to fetch goods while it sleeps.
constexpr int32_t kZombieLevel = 4;

// Switches `zombie` on once the game manager's level reaches `level`.
class ZombieArrival : public hb::Component {
 public:
  hb::Ref<hb::SceneObject> zombie;
  int32_t level = kZombieLevel;
  void Update() override;
};

// Drags the zombie's feet in place with a sway, arms held out; slumps and
// shows "Zzz" while its animator's "Sleep" is set.
class ZombieShamble : public hb::Component {
 public:
  hb::Ref<hb::SceneObject> sleepText;
  void Start() override;
  void Update() override;

 private:
  hb::Ref<hb::Animator> animator_;
  float time_ = 0, baseYaw_ = 0;
};

}  // namespace world
