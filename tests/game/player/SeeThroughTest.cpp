// What stands between the camera and the player fades while it does and
// comes back, with its own colour, once the player is in the clear.
#include <gtest/gtest.h>

#include "game/player/CamFollow.h"
#include "game/player/FadeWhenBlocking.h"
#include "platform/core/Engine.h"
#include "platform/render/MeshRenderer.h"

namespace {

TEST(SeeThroughTest, APillarBetweenCameraAndPlayerFadesAndComesBack) {
  hb::Engine e;
  // The camera high on +z looking down at the origin, as the follow view does.
  hb::SceneObject* cam = e.CreateObject("Main Camera");
  cam->AddComponent<hb::Camera>();
  cam->transform.SetPosition({0, 16, 14});
  cam->transform.SetRotation(hb::Quat::Euler(50, 180, 0));
  hb::SceneObject* player = e.CreateObject("Player");
  player->SetTag("Player");
  e.CreateObject("CameraTarget")->AddComponent<CamFollow>();
  // A tall pillar half way along the sight line, and a bush off to the side.
  hb::SceneObject* pillar = e.CreateObject("Pillar");
  pillar->transform.SetPosition({0, 0, 4});
  pillar->transform.localScale = {1, 12, 1};
  auto* pillarMesh = pillar->AddComponent<hb::MeshRenderer>(hb::Meshes::Box(), hb::Color{1, 0, 0, 1});
  auto* pillarFade = pillar->AddComponent<FadeWhenBlocking>();
  hb::SceneObject* bush = e.CreateObject("Bush");
  bush->transform.SetPosition({5, 0, 4});
  bush->transform.localScale = {1, 12, 1};
  auto* bushMesh = bush->AddComponent<hb::MeshRenderer>(hb::Meshes::Box(), hb::Color{0, 1, 0, 0.9f});
  bush->AddComponent<FadeWhenBlocking>();

  EXPECT_TRUE(pillarFade->Blocks(cam->transform.position(), {0, 1, 0}));
  EXPECT_FALSE(pillarFade->Blocks(cam->transform.position(), {6, 1, 0}));

  e.RunFor(0.5, 1.0 / 60);
  EXPECT_NEAR(pillarMesh->color.a, pillarFade->fadedAlpha, 0.01f) << "the player behind it shows through";
  EXPECT_FLOAT_EQ(bushMesh->color.a, 0.9f) << "what is not in the way keeps its colour";

  // The camera follows the player as it steps out from behind the pillar.
  auto moveTo = [&](hb::Vec3 p) {
    player->transform.SetPosition(p);
    cam->transform.SetPosition(p + hb::Vec3{0, 16, 14});
  };
  moveTo({2.5f, 0, 0});
  e.RunFor(0.5, 1.0 / 60);
  EXPECT_FLOAT_EQ(pillarMesh->color.a, 1.0f) << "solid again, out of the see-through pass";
  EXPECT_FLOAT_EQ(bushMesh->color.a, 0.9f);

  // Behind the translucent bush: it fades from its own alpha, and back to it.
  moveTo({5, 0, 0});
  e.RunFor(0.5, 1.0 / 60);
  EXPECT_NEAR(bushMesh->color.a, 0.9f * pillarFade->fadedAlpha, 0.01f);
  moveTo({-6, 0, 0});
  e.RunFor(0.5, 1.0 / 60);
  EXPECT_FLOAT_EQ(bushMesh->color.a, 0.9f);
}

}  // namespace
