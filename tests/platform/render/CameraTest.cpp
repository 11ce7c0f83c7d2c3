#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/render/CameraRig.h"
#include "platform/render/MeshRenderer.h"

namespace {

using hb::Vec2;
using hb::Vec3;

struct CameraFixture : ::testing::Test {
  hb::Engine e;
  hb::SceneObject* target = e.CreateObject("Target");
  hb::SceneObject* camObj = e.CreateObject("Camera");
  hb::Camera* cam = camObj->AddComponent<hb::Camera>();
  hb::CameraBrain* brain = camObj->AddComponent<hb::CameraBrain>();
  hb::SceneObject* rigObj = e.CreateObject("PlayerRig");
  hb::CameraRig* rig = rigObj->AddComponent<hb::CameraRig>();
  const Vec2 screen{1280, 720};

  CameraFixture() {
    target->transform.localPosition = {3, -1.27f, 5};
    rig->follow = target;
    e.Frame(1.0 / 60);
  }
};

// The game moves the character by (−h, 0, −v) for stick (h, v): stick right
// must show as screen right and stick up as screen up.
TEST_F(CameraFixture, StickDirectionsMatchTheScreen) {
  Vec3 p = target->transform.position();
  Vec3 s0 = cam->WorldToScreen(p, screen);
  Vec3 right = cam->WorldToScreen(p + Vec3{-1, 0, 0}, screen);
  Vec3 up = cam->WorldToScreen(p + Vec3{0, 0, -1}, screen);
  EXPECT_GT(right.x, s0.x + 5);
  EXPECT_NEAR(right.y, s0.y, 3);
  EXPECT_LT(up.y, s0.y - 5);  // screen y grows downward
  EXPECT_NEAR(up.x, s0.x, 0.01f);
  // And the camera looks down at about 50 degrees from +z toward −z.
  Vec3 f = camObj->transform.forward();
  EXPECT_LT(f.z, 0);
  EXPECT_NEAR(std::asin(-f.y) * hb::kRad2Deg, 50.0f, 0.01f);
}

TEST_F(CameraFixture, KnownPointsProject) {
  // The followed point sits in the middle of the screen, in front of the camera.
  Vec3 c = cam->WorldToScreen(target->transform.position(), screen);
  EXPECT_NEAR(c.x, 640, 0.01f);
  EXPECT_NEAR(c.y, 360, 0.01f);
  EXPECT_NEAR(c.z, rig->distance, 1e-3f);
  // A point on the top edge of the view: half the vertical field above the axis.
  hb::Quat q = camObj->transform.rotation();
  Vec3 eye = camObj->transform.position();
  Vec3 dir = (q * Vec3::Forward()) + (q * Vec3::Up()) * std::tan(cam->fieldOfView * 0.5f * hb::kDeg2Rad);
  Vec3 top = cam->WorldToScreen(eye + dir * 10, screen);
  EXPECT_NEAR(top.y, 0, 0.05f);
  EXPECT_NEAR(top.x, 640, 0.05f);
  // Behind the camera the depth is negative.
  EXPECT_LT(cam->WorldToScreen(eye - (q * Vec3::Forward()) * 5, screen).z, 0);
}

TEST_F(CameraFixture, MainCameraIsTheEnabledOneWithTheHighestPriority) {
  hb::SceneObject* other = e.CreateObject("Other");
  auto* c2 = other->AddComponent<hb::Camera>();
  c2->priority = 5;
  e.Frame(1.0 / 60);
  EXPECT_EQ(hb::Camera::main(), c2);
  c2->SetEnabled(false);
  EXPECT_EQ(hb::Camera::main(), cam);
  other->SetActive(false);
  c2->SetEnabled(true);
  EXPECT_EQ(hb::Camera::main(), cam);
}

TEST_F(CameraFixture, FocusRigTakesOverWithABlendAndHandsBack) {
  Vec3 playerView = camObj->transform.position();
  hb::SceneObject* marker = e.CreateObject("Marker");
  marker->transform.localPosition = {-20, -1.27f, -15};
  hb::SceneObject* focusObj = e.CreateObject("FocusRig");
  auto* focus = focusObj->AddComponent<hb::CameraRig>();
  focus->priority = 20;
  focus->blendTime = 0.5f;
  focus->follow = marker;
  Vec3 focusView = focus->PositionFor(marker->transform.position());

  e.RunFor(0.25);  // half way through the blend
  Vec3 mid = camObj->transform.position();
  EXPECT_GT(hb::Distance(mid, playerView), 1.0f);
  EXPECT_GT(hb::Distance(mid, focusView), 1.0f);
  EXPECT_TRUE(brain->blending());
  e.RunFor(0.35);
  EXPECT_LT(hb::Distance(camObj->transform.position(), focusView), 1e-3f);
  EXPECT_FALSE(brain->blending());

  // Switched off, the player view comes back over its own blend time.
  focusObj->SetActive(false);
  e.RunFor(0.1);
  EXPECT_GT(hb::Distance(camObj->transform.position(), playerView), 1.0f);
  e.RunFor(0.6);
  EXPECT_LT(hb::Distance(camObj->transform.position(), playerView), 1e-3f);
}

TEST_F(CameraFixture, DampedRigTrailsTheTargetAndSettles) {
  rig->damping = 0.2f;
  Vec3 start = camObj->transform.position();
  target->transform.localPosition += Vec3{-5, 0, 0};
  e.Frame(1.0 / 60);
  Vec3 after = camObj->transform.position();
  EXPECT_LT(after.x, start.x);
  EXPECT_GT(after.x, start.x - 5 + 0.5f);
  e.RunFor(3);
  EXPECT_NEAR(camObj->transform.position().x, start.x - 5, 1e-2f);
}

}  // namespace
