#pragma once
// Where the environment puts things, for the sections that build on it (the
// shop's checkouts stand at its front, the fields' plots inside the fence).
// y is up, the ground is at kGroundY, and the camera looks toward −z, so −z
// is "up" on the screen and −x is "right".
//
// Objects made by BuildEnvironment, found by name:
//   "Ground"       the grass with the NavSurface the whole world walks on
//   "Shop"         the shop building (open front toward +z), child "Counter"
//   "FarmField"    the farm's ground: lanes and hay bales (the places are FarmSection's)
//   "Main Camera"  Camera + CameraBrain
//   "CameraTarget" what the player rig follows (CamFollow moves it)
//   "PlayerRig"    CameraRig, priority 10, follows "CameraTarget"
//   "FocusRig"     CameraRig, priority 20, inactive until the focus view is on
//   "Sun"          the light (RenderSettings' sun direction)
#include "platform/core/Math.h"

namespace hb {
class SceneObject;
}

namespace world {

constexpr float kGroundY = -1.27f;
constexpr float kWorldHalfSize = 45.0f;  // the walkable world is 90 × 90

// The shop: floor centre, outer size (x across, z deep); the open front is at
// z = kShopCenter.z + kShopSize.z / 2.
constexpr hb::Vec3 kShopCenter{0.0f, kGroundY, -6.0f};
constexpr hb::Vec3 kShopSize{16.0f, 4.2f, 11.0f};
// The counter, inside the front right corner (screen right is −x).
constexpr hb::Vec3 kCounterPos{-5.2f, kGroundY, -2.6f};
// The farm's ground (fields, pens, factories: FarmLayout.h), to the screen
// right of the shop; trees and houses keep out of it.
constexpr hb::Vec3 kFarmCenter{-27.0f, kGroundY, -11.75f};
constexpr hb::Vec3 kFarmSize{34.0f, 0.0f, 42.0f};
// Where the player starts, in front of the shop.
constexpr hb::Vec3 kPlayerStart{0.0f, kGroundY, -2.0f};
// The road customers arrive on, along x at this z.
constexpr float kRoadZ = 16.0f;
constexpr float kRoadWidth = 5.0f;

// The follow rig's view: pitch down from the horizon, distance from the target.
constexpr float kCameraPitch = 50.0f;
constexpr float kCameraYaw = 180.0f;
constexpr float kCameraDistance = 21.0f;

}  // namespace world
