// The renderer's cheap shadows and batching, on small scenes built in code:
// the static shadow map is baked only when what stands still changes, blobs
// darken the ground under moving things, palette meshes batch across looks,
// a crowd of characters costs no extra draw calls, the shadow map reads as
// lit past its edge, and the plain reference draws the terrain too; the
// ground follows its layers' colours, and hangs skirts only where its chunks
// meet at another grid step; grass out of view is left out; a splat map its
// maker can make again is let go once drawn.
#include <gtest/gtest.h>

#include <array>

#include "HiddenGlWindow.h"
#include "platform/app/sdl/SdlWindow.h"
#include "platform/core/Engine.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Terrain.h"
#include "platform/render/gl/GlRenderer.h"
#include "world/PlayerModel.h"

namespace {

constexpr int kW = 320, kH = 240;

class RenderShadows : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!runtime_test::OpenHidden(window, kW, kH)) GTEST_SKIP() << "No OpenGL context can be made here";
    ASSERT_TRUE(renderer.Init(window.gles()));
    hb::RenderSettings::Get() = hb::RenderSettings{};
    camera = e.CreateObject("Camera")->AddComponent<hb::Camera>();
    hb::Vec3 eye{0, 14, -10};
    camera->transform().SetPosition(eye);
    camera->transform().SetRotation(hb::Quat::LookRotation(hb::Vec3{0, 0, 2} - eye));
    auto* ground =
        e.CreateObject("Ground")->AddComponent<hb::MeshRenderer>(hb::Meshes::Plane(), hb::Color{0.8f, 0.8f, 0.8f, 1});
    ground->castShadows = false;
    ground->transform().localScale = {60, 1, 60};
  }
  void TearDown() override {
    renderer.Shutdown();
    window.Close();
  }

  // Renders `frames` frames; returns how many of them baked the static map.
  int Render(int frames = 1) {
    int bakes = 0;
    for (int i = 0; i < frames; ++i) {
      e.Frame(1.0 / 60);
      renderer.Render(e, window.drawableWidth(), window.drawableHeight(), nullptr);
      bakes += renderer.stats.shadowBakes;
    }
    return bakes;
  }
  // The picture's colour where a world point lands.
  std::array<int, 3> PixelAt(hb::Vec3 world) {
    std::vector<uint8_t> rgba;
    int w = window.drawableWidth(), h = window.drawableHeight();
    EXPECT_TRUE(renderer.ReadPixels(w, h, rgba));
    hb::Vec3 sp = camera->WorldToScreen(world, {float(w), float(h)});
    int x = int(sp.x), y = int(sp.y);
    EXPECT_TRUE(x >= 0 && x < w && y >= 0 && y < h) << "the point is in view";
    if (!(x >= 0 && x < w && y >= 0 && y < h)) return {0, 0, 0};
    const uint8_t* p = &rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
    return {p[0], p[1], p[2]};
  }
  float Brightness(hb::Vec3 world) {
    const std::array<int, 3> p = PixelAt(world);
    return float(p[0] + p[1] + p[2]);
  }
  hb::MeshRenderer* Pillar(hb::Vec3 at) {
    hb::SceneObject* o = e.CreateObject("Pillar");
    o->transform.SetPosition(at + hb::Vec3{0, 1.5f, 0});
    o->transform.localScale = {1, 3, 1};
    return o->AddComponent<hb::MeshRenderer>(hb::Meshes::Box(), hb::Color{0.9f, 0.5f, 0.3f, 1});
  }
  // A ground point inside the shadow of a 3-tall pillar standing at `foot`,
  // and one well beside it (across the light's way, toward the camera), both
  // in plain view.
  static hb::Vec3 Along() {
    hb::Vec3 sun = hb::RenderSettings::Get().sunDirection.Normalized();
    return hb::Vec3{sun.x, 0, sun.z}.Normalized();
  }
  static hb::Vec3 InShadow(hb::Vec3 foot) { return foot + Along(); }
  static hb::Vec3 Beside(hb::Vec3 foot) {
    hb::Vec3 a = Along();
    hb::Vec3 across{-a.z, 0, a.x};
    if (across.z > 0) across = -across;
    return InShadow(foot) + across * 2.5f;
  }

  // First, so the driver setting outlives the window.
  runtime_test::OffscreenDriver driver_;
  hb::SdlWindow window;
  hb::GlRenderer renderer;
  hb::Engine e;
  hb::Camera* camera = nullptr;
};

TEST_F(RenderShadows, StaticMapIsBakedOnceAndAgainOnlyWhenACasterSettlesElsewhere) {
  hb::MeshRenderer* pillar = Pillar({0, 0, 0});
  EXPECT_EQ(Render(60), 1) << "one bake for a world that stands still";
  EXPECT_LT(Brightness(InShadow({0, 0, 0})), 0.8f * Brightness(Beside({0, 0, 0})));

  // Moving: it leaves the map at once (one bake) and costs nothing more while
  // it moves.
  for (int i = 0; i < 40; ++i) {
    pillar->transform().SetPosition(pillar->transform().position() + hb::Vec3{0.1f, 0, 0});
    EXPECT_LE(Render(1), i == 0 ? 1 : 0) << "frame " << i;
  }
  // Settled at x = 4: baked again, and the shadow is there now, not at the old
  // place.
  EXPECT_EQ(Render(60), 1);
  const hb::Vec3 now{4, 0, 0};
  EXPECT_LT(Brightness(InShadow(now)), 0.8f * Brightness(Beside(now)));
  EXPECT_NEAR(Brightness(InShadow({0, 0, 0})), Brightness(Beside({0, 0, 0})), 6.0f) << "the old shadow is gone";
}

// The render benchmark draws every frame twice, with the game's shading and
// with the plain reference: the plain frames in between must not make the
// casters look as if they had gone, or the map is baked again without them.
TEST_F(RenderShadows, PlainFramesBetweenTheGamesKeepItsShadowsBakedOnce) {
  Pillar({0, 0, 0});
  int bakes = 0;
  for (int i = 0; i < 80; ++i) {
    renderer.plainShading = false;
    bakes += Render(1);
    renderer.plainShading = true;
    bakes += Render(1);
  }
  renderer.plainShading = false;
  bakes += Render(1);
  EXPECT_EQ(bakes, 1);
  EXPECT_LT(Brightness(InShadow({0, 0, 0})), 0.8f * Brightness(Beside({0, 0, 0}))) << "the shadow is gone";
}

TEST_F(RenderShadows, BlobDarkensTheGroundUnderAMovingThingAndItsMeshesCastNone) {
  const hb::Vec3 foot{-3, 0, 2};
  hb::SceneObject* walker = e.CreateObject("Walker");
  walker->AddComponent<hb::ShadowBlob>();
  walker->transform.SetPosition(foot);
  // A thin pole 6 tall under the blob: were it in the static map, its shadow
  // would run about 3 units over the ground.
  hb::MeshRenderer* pole = Pillar({0, 0, 0});
  pole->object()->SetParent(walker, false);
  pole->object()->transform.localPosition = {0, 3, 0};
  pole->object()->transform.localScale = {0.2f, 6, 0.2f};
  Render(60);
  EXPECT_EQ(renderer.stats.blobs, 1);
  hb::Vec3 sun = hb::RenderSettings::Get().sunDirection.Normalized();
  hb::Vec3 along = hb::Vec3{sun.x, 0, sun.z}.Normalized();
  auto at = [&](float d) { return foot + along * d; };
  EXPECT_LT(Brightness(at(0.45f)), 0.8f * Brightness(at(-2.0f))) << "the blob, against the sunny side";
  EXPECT_NEAR(Brightness(at(2.2f)), Brightness(at(-2.0f)), 6.0f) << "no long shadow from the pole";

  // The plain reference draws neither blobs nor a shadow map.
  renderer.plainShading = true;
  Render(1);
  EXPECT_EQ(renderer.stats.blobs, 0);
  EXPECT_EQ(renderer.stats.shadowBakes, 0);
  EXPECT_NEAR(Brightness(at(0.45f)), Brightness(at(-2.0f)), 6.0f);
}

TEST_F(RenderShadows, PaletteMeshesShareABatchAndKeepTheirColours) {
  hb::MeshPtr mesh = hb::Meshes::Merge({{hb::Meshes::Box(), hb::Mat4::TRS({}, {}, {1, 1, 1}), {1, 1, 1, 1}, 1}});
  const hb::Vec3 at[2] = {{-2, 0.5f, 2}, {2, 0.5f, 2}};
  const hb::Color colours[2] = {{0.9f, 0.1f, 0.1f, 1}, {0.1f, 0.1f, 0.9f, 1}};
  for (int i = 0; i < 2; ++i) {
    hb::SceneObject* o = e.CreateObject("Box");
    o->transform.SetPosition(at[i]);
    auto* mr = o->AddComponent<hb::MeshRenderer>(mesh);
    mr->palette[0] = colours[i];
  }
  Render(2);
  EXPECT_EQ(renderer.stats.batches, 2) << "the ground and one batch for both boxes";
  std::vector<uint8_t> rgba;
  int w = window.drawableWidth(), h = window.drawableHeight();
  ASSERT_TRUE(renderer.ReadPixels(w, h, rgba));
  for (int i = 0; i < 2; ++i) {
    hb::Vec3 sp = camera->WorldToScreen(at[i] + hb::Vec3{0, 0.5f, 0}, {float(w), float(h)});
    const uint8_t* p = &rgba[(size_t(sp.y) * size_t(w) + size_t(sp.x)) * 4];
    if (i == 0)
      EXPECT_GT(p[0], p[2] + 60) << "red box";
    else
      EXPECT_GT(p[2], p[0] + 60) << "blue box";
  }
}

TEST_F(RenderShadows, ACrowdOfCharactersCostsNoMoreDrawCallsThanTwo) {
  auto add = [&](int i) {
    hb::SceneObject* c = e.CreateObject("Character");
    c->transform.SetPosition({-6.0f + 1.2f * float(i % 10), 0, float(i / 10) * 1.5f});
    world::CharacterLook look;
    look.shirt = hb::Color{0.1f * float(i % 10), 0.5f, 0.2f, 1};
    look.cap = i % 2 == 0;
    world::BuildCharacterModel(c, look);
  };
  add(0);
  add(1);
  Render(2);
  const int calls = renderer.stats.drawCalls, drawn = renderer.stats.meshesDrawn;
  for (int i = 2; i < 20; ++i) add(i);
  Render(2);
  EXPECT_EQ(renderer.stats.meshesDrawn, drawn + 18 * 6) << "every part of every character is in view";
  EXPECT_EQ(renderer.stats.drawCalls, calls);
}

TEST_F(RenderShadows, PastTheShadowMapsEdgeTheGroundIsLit) {
  // A roof far wider than the shadow map, seen from under it (its top faces
  // away, so only its shadow shows): inside the map the ground lies in its
  // shadow; far out, past the map's edge, nothing is known and it is lit.
  // Looked at in four directions, as a map that repeats its edge darkens the
  // ground only on the side away from the sun.
  e.FindByName("Ground")->transform.localScale = {400, 1, 400};
  hb::SceneObject* roof = e.CreateObject("Roof");
  roof->transform.SetPosition({0, 4, 0});
  roof->transform.localScale = {300, 1, 300};
  auto* roofMesh = roof->AddComponent<hb::MeshRenderer>(hb::Meshes::Plane(), hb::Color{0.5f, 0.5f, 0.5f, 1});
  const hb::Vec3 eye{0, 2, 0};
  camera->transform().SetPosition(eye);
  for (hb::Vec3 dir : {hb::Vec3{1, 0, 0}, hb::Vec3{-1, 0, 0}, hb::Vec3{0, 0, 1}, hb::Vec3{0, 0, -1}}) {
    camera->transform().SetRotation(hb::Quat::LookRotation(dir * 60 - eye));
    const hb::Vec3 inside = dir * 15, outside = dir * 90;
    roofMesh->SetEnabled(false);
    Render(30);
    const float insideLit = Brightness(inside), outsideLit = Brightness(outside);
    roofMesh->SetEnabled(true);
    Render(30);
    EXPECT_LT(Brightness(inside), 0.8f * insideLit)
        << "under the roof, inside the map, toward " << dir.x << "," << dir.z;
    EXPECT_NEAR(Brightness(outside), outsideLit, 6.0f) << "past the map's edge, toward " << dir.x << "," << dir.z;
  }
}

// A flat 40 x 40 terrain of one layer in place of the ground mesh.
std::shared_ptr<hb::TerrainData> FlatTerrain(hb::Engine& e, hb::Color tone, hb::Color altTone) {
  e.FindByName("Ground")->GetComponent<hb::MeshRenderer>()->SetEnabled(false);
  auto data = std::make_shared<hb::TerrainData>();
  data->size = {40, 10, 40};
  data->SetHeights(33, std::vector<float>(33 * 33, 0.0f));
  data->layers = {{tone, altTone, 3}};
  data->SetAlphamaps(16, std::vector<float>(16 * 16, 1.0f));
  hb::SceneObject* o = e.CreateObject("Terrain");
  o->transform.SetPosition({-20, 0, -18});
  o->AddComponent<hb::Terrain>()->terrainData = data;
  return data;
}

TEST_F(RenderShadows, PlainReferenceDrawsTheTerrainToo) {
  FlatTerrain(e, hb::Color{0.85f, 0.2f, 0.15f, 1}, hb::Color{0.8f, 0.25f, 0.1f, 1});
  for (bool plain : {false, true}) {
    renderer.plainShading = plain;
    Render(2);
    const std::array<int, 3> p = PixelAt({0, 0, 2});
    EXPECT_GT(p[0], p[2] + 60) << (plain ? "plain" : "game") << ": the red ground, not the sky";
  }
}

// The ground's colours are blended once into a map: a layer repainted while
// the game runs shows at once, not the colours the map was first made with.
TEST_F(RenderShadows, TheGroundTakesItsLayersNewColours) {
  std::shared_ptr<hb::TerrainData> data =
      FlatTerrain(e, hb::Color{0.85f, 0.2f, 0.15f, 1}, hb::Color{0.8f, 0.25f, 0.1f, 1});
  Render(2);
  const std::array<int, 3> red = PixelAt({0, 0, 2});
  ASSERT_GT(red[0], red[2] + 60);
  data->layers[0] = {hb::Color{0.15f, 0.2f, 0.85f, 1}, hb::Color{0.1f, 0.25f, 0.8f, 1}, 3};
  Render(2);
  const std::array<int, 3> blue = PixelAt({0, 0, 2});
  EXPECT_GT(blue[2], blue[0] + 60) << "still the old colours";
}

// Chunks of the same grid step share their edges' samples and need no skirt
// between them: a flat terrain of 4 x 4 chunks (each two by two quads at the
// coarsest step) hangs skirts along its outer edges only.
TEST_F(RenderShadows, FlatGroundHangsSkirtsOnlyAlongItsBorder) {
  e.FindByName("Ground")->GetComponent<hb::MeshRenderer>()->SetEnabled(false);
  auto data = std::make_shared<hb::TerrainData>();
  data->size = {40, 10, 40};
  data->SetHeights(129, std::vector<float>(129 * 129, 0.0f));
  data->layers = {{hb::Color{0.3f, 0.7f, 0.3f, 1}, hb::Color{0.3f, 0.7f, 0.3f, 1}, 3}};
  data->SetAlphamaps(16, std::vector<float>(16 * 16, 1.0f));
  hb::SceneObject* o = e.CreateObject("Terrain");
  o->transform.SetPosition({-20, 0, -20});
  auto* t = o->AddComponent<hb::Terrain>();
  t->terrainData = data;
  t->drawTreesAndFoliage = false;
  camera->transform().SetPosition({0, 60, -1});
  camera->transform().SetRotation(hb::Quat::LookRotation(hb::Vec3{0, -60, 1}));
  Render(1);
  ASSERT_EQ(renderer.stats.drawCalls, 16) << "every chunk in view";
  // 16 chunks of 8 triangles, and 16 border edges of two skirt quads.
  EXPECT_EQ(renderer.stats.triangles, 16 * 8 + 16 * 4);
}

// One detail patch over a whole 400-unit world (as a terrain may be given):
// the view sees a small part of it, and only the grass near that part goes
// to the rasteriser.
TEST_F(RenderShadows, GrassOutOfViewIsLeftOutEvenInOneLargePatch) {
  e.FindByName("Ground")->GetComponent<hb::MeshRenderer>()->SetEnabled(false);
  auto data = std::make_shared<hb::TerrainData>();
  data->size = {400, 10, 400};
  data->SetHeights(33, std::vector<float>(33 * 33, 0.0f));
  data->layers = {{hb::Color{0.3f, 0.7f, 0.3f, 1}, hb::Color{0.3f, 0.7f, 0.3f, 1}, 3}};
  data->SetAlphamaps(16, std::vector<float>(16 * 16, 1.0f));
  data->SetDetailLayer(512, std::vector<float>(512 * 512, 0.5f));
  ASSERT_EQ(data->detailPatchesPerSide(), 1);
  hb::SceneObject* o = e.CreateObject("Terrain");
  o->transform.SetPosition({-200, 0, -200});
  auto* t = o->AddComponent<hb::Terrain>();
  t->terrainData = data;
  t->detailObjectDistance = 500;  // nothing is left out for its distance
  t->drawHeightmap = false;
  // Half the world's cells hold a clump: some 130 000 of them, three blades each.
  const int64_t all = int64_t(512) * 512 / 2 * 3;
  Render(1);
  EXPECT_GT(renderer.stats.triangles, 0) << "the grass in view is drawn";
  EXPECT_LT(renderer.stats.triangles, all / 20);
}

// A splat map its maker can make again is let go once the ground's colours
// are made from it, and made again when they must be made anew (a layer
// repainted): the new colours show, from the map as it was.
TEST_F(RenderShadows, TheGroundLetsItsSplatMapGoAndMakesItAgainForNewColours) {
  std::shared_ptr<hb::TerrainData> data =
      FlatTerrain(e, hb::Color{0.85f, 0.2f, 0.15f, 1}, hb::Color{0.8f, 0.25f, 0.1f, 1});
  int made = 0;
  data->remakeLayers = [&] {
    ++made;
    return hb::TerrainData::Layers{std::vector<float>(16 * 16, 1.0f), {}};
  };
  Render(2);
  EXPECT_TRUE(data->layersReleased());
  const std::array<int, 3> red = PixelAt({0, 0, 2});
  ASSERT_GT(red[0], red[2] + 60);
  EXPECT_EQ(made, 0);
  data->layers[0] = {hb::Color{0.15f, 0.2f, 0.85f, 1}, hb::Color{0.1f, 0.25f, 0.8f, 1}, 3};
  Render(2);
  const std::array<int, 3> blue = PixelAt({0, 0, 2});
  EXPECT_GT(blue[2], blue[0] + 60) << "the new colours, from the weights made again";
  EXPECT_EQ(made, 1);
  EXPECT_TRUE(data->layersReleased()) << "let go again once the colours are made";
}

}  // namespace
