// The world around the game: grass, roads, the shop building and its counter,
// the fenced farm field, houses, trees and small greenery, the sun and the
// cameras. Repeated props share one merged mesh each, so the renderer draws
// every copy in one instanced batch.
#include "world/Environment.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "game/player/FadeWhenBlocking.h"
#include "platform/core/Engine.h"
#include "platform/nav/NavWorld.h"
#include "platform/render/CameraRig.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Terrain.h"
#include "platform/ui/Text.h"
#include "world/Sections.h"
#include "world/TerrainSection.h"
#include "world/Texts.h"

namespace world {
namespace {

using hb::Color;
using hb::Mat4;
using hb::MeshPtr;
using hb::Quat;
using hb::SceneObject;
using hb::Vec3;
namespace Meshes = hb::Meshes;

// The palette: bright, slightly warm, readable from above.
namespace Palette {
constexpr Color Grass = Color::Hex(0x86CB5C);
constexpr Color GrassDark = Color::Hex(0x74BA4E);
constexpr Color GrassLight = Color::Hex(0x9AD66A);
constexpr Color Road = Color::Hex(0x6F7480);
constexpr Color RoadLine = Color::Hex(0xF5F1E3);
constexpr Color Kerb = Color::Hex(0xD9D4C7);
constexpr Color Path = Color::Hex(0xE8D3A2);
constexpr Color Wall = Color::Hex(0xF6E9CC);
constexpr Color WallTrim = Color::Hex(0xE2CFA6);
constexpr Color Roof = Color::Hex(0xE45B4F);
constexpr Color RoofBlue = Color::Hex(0x4F8FD1);
constexpr Color RoofGreen = Color::Hex(0x5DAE6B);
constexpr Color Floor = Color::Hex(0xF3EEE2);
constexpr Color FloorAlt = Color::Hex(0xDCE8EE);
constexpr Color Wood = Color::Hex(0xB77B48);
constexpr Color WoodLight = Color::Hex(0xE6C79A);
constexpr Color WoodDark = Color::Hex(0x8E5A32);
constexpr Color Soil = Color::Hex(0x9A623F);
constexpr Color SoilDark = Color::Hex(0x82502F);
constexpr Color Trunk = Color::Hex(0x8B5A33);
constexpr Color Leaf = Color::Hex(0x4DAA4A);
constexpr Color LeafLight = Color::Hex(0x67C25A);
constexpr Color Pine = Color::Hex(0x3C9251);
constexpr Color Window = Color::Hex(0x9FD8F2);
constexpr Color Door = Color::Hex(0x9C5B3B);
constexpr Color Stone = Color::Hex(0xB8B4AC);
constexpr Color White = Color::Hex(0xFFFFFF);
constexpr Color Dark = Color::Hex(0x3A3F4A);
}  // namespace Palette

// A deterministic scatter, independent of the game's random source.
struct Scatter {
  uint32_t s;
  float Next() {
    s = s * 1664525u + 1013904223u;
    return float(s >> 8) / float(1u << 24);
  }
  float Range(float a, float b) { return a + (b - a) * Next(); }
};

Meshes::Piece P(const MeshPtr& mesh, Vec3 pos, Vec3 scale, Color color, Quat rot = {}) {
  return {mesh, Mat4::TRS(pos, rot, scale), color};
}

SceneObject* Make(const char* name, SceneObject* parent, Vec3 localPos = {}) {
  SceneObject* o = hb::Engine::Get().CreateObject(name, parent);
  o->transform.localPosition = localPos;
  return o;
}

SceneObject* Solid(const char* name, SceneObject* parent, const MeshPtr& mesh, Color color, Vec3 pos, Vec3 scale,
                   Quat rot = {}, bool shadows = true) {
  SceneObject* o = Make(name, parent, pos);
  o->transform.localScale = scale;
  o->transform.localRotation = rot;
  auto* mr = o->AddComponent<hb::MeshRenderer>(mesh, color);
  mr->castShadows = shadows;
  return o;
}

// Floors laid on the ground for good hide it wholly: the terrain leaves its
// ground under them out of the drawing, where a software rasteriser would
// shade it in vain (TerrainData::CutHole). World x-z rectangles (centre and
// size), given to the terrain once the environment is built.
std::vector<std::pair<Vec3, Vec3>>& GroundCovers() {
  static std::vector<std::pair<Vec3, Vec3>> covers;
  return covers;
}
void CoversGround(Vec3 center, Vec3 size) { GroundCovers().push_back({center, size}); }

void CutGroundHoles(hb::Terrain* t) {
  if (t && t->terrainData) {
    const Vec3 o = t->transform().position();
    for (const auto& [c, size] : GroundCovers())
      t->terrainData->CutHole(c.x - size.x * 0.5f - o.x, c.z - size.z * 0.5f - o.z, c.x + size.x * 0.5f - o.x,
                              c.z + size.z * 0.5f - o.z);
  }
  GroundCovers().clear();
}

void Block(SceneObject* o, Vec3 size, Vec3 center = {0, 1, 0}) {
  auto* ob = o->AddComponent<hb::NavObstacle>();
  ob->size = size;
  ob->center = center;
}

// ---- shared prop meshes ------------------------------------------------------

MeshPtr RoundTree() {
  static MeshPtr m = Meshes::Merge({
      P(Meshes::Cylinder(7), {0, 0.8f, 0}, {0.45f, 1.6f, 0.45f}, Palette::Trunk),
      P(Meshes::Sphere(8), {0, 2.5f, 0}, {2.5f, 2.3f, 2.5f}, Palette::Leaf),
      P(Meshes::Sphere(7), {0.5f, 3.4f, 0.3f}, {1.6f, 1.5f, 1.6f}, Palette::LeafLight),
      P(Meshes::Sphere(7), {-0.6f, 2.9f, -0.4f}, {1.4f, 1.3f, 1.4f}, Palette::LeafLight),
  });
  return m;
}

MeshPtr PineTree() {
  static MeshPtr m = Meshes::Merge({
      P(Meshes::Cylinder(6), {0, 0.6f, 0}, {0.4f, 1.2f, 0.4f}, Palette::Trunk),
      P(Meshes::Cone(8), {0, 2.0f, 0}, {2.6f, 2.0f, 2.6f}, Palette::Pine),
      P(Meshes::Cone(8), {0, 3.1f, 0}, {2.0f, 1.8f, 2.0f}, Palette::Pine),
      P(Meshes::Cone(8), {0, 4.1f, 0}, {1.3f, 1.5f, 1.3f}, Palette::Pine),
  });
  return m;
}

MeshPtr Bush() {
  static MeshPtr m = Meshes::Merge({
      P(Meshes::Sphere(7), {0, 0.45f, 0}, {1.3f, 0.95f, 1.3f}, Palette::Leaf),
      P(Meshes::Sphere(6), {0.5f, 0.35f, 0.2f}, {0.8f, 0.7f, 0.8f}, Palette::LeafLight),
  });
  return m;
}

MeshPtr Flower(Color petal) {
  return Meshes::Merge({
      P(Meshes::Cylinder(4), {0, 0.2f, 0}, {0.05f, 0.4f, 0.05f}, Palette::Pine),
      P(Meshes::Sphere(6), {0, 0.45f, 0}, {0.26f, 0.16f, 0.26f}, petal),
      P(Meshes::Sphere(4), {0, 0.5f, 0}, {0.1f, 0.08f, 0.1f}, Color::Hex(0xFFD54A)),
  });
}

MeshPtr GrassTuft() {
  static MeshPtr m = Meshes::Merge({
      P(Meshes::Cone(4), {0, 0.22f, 0}, {0.16f, 0.45f, 0.16f}, Palette::GrassDark),
      P(Meshes::Cone(4), {0.12f, 0.17f, 0.05f}, {0.13f, 0.34f, 0.13f}, Palette::GrassLight, Quat::Euler(0, 0, -14)),
      P(Meshes::Cone(4), {-0.1f, 0.16f, -0.06f}, {0.12f, 0.32f, 0.12f}, Palette::GrassDark, Quat::Euler(12, 0, 10)),
  });
  return m;
}

MeshPtr Rock() {
  static MeshPtr m = Meshes::Merge({
      P(Meshes::Sphere(5), {0, 0.15f, 0}, {0.9f, 0.55f, 0.7f}, Palette::Stone),
      P(Meshes::Sphere(4), {0.35f, 0.1f, 0.2f}, {0.45f, 0.35f, 0.45f}, Palette::Stone),
  });
  return m;
}

// A house: walls, a gabled roof of two slabs, door, windows, chimney.
MeshPtr House(Color roof, Color walls) {
  const float w = 6.0f, d = 5.0f, h = 3.2f;
  const float pitch = 33.0f;
  const float slope = (w * 0.5f + 0.4f) / std::cos(pitch * hb::kDeg2Rad);
  const float rise = (w * 0.5f) * std::tan(pitch * hb::kDeg2Rad);
  std::vector<Meshes::Piece> p = {
      P(Meshes::Box(), {0, h * 0.5f, 0}, {w, h, d}, walls),
      P(Meshes::Box(), {0, 0.15f, 0}, {w + 0.3f, 0.3f, d + 0.3f}, Palette::WallTrim),
      // Gable ends: a stack of shrinking boxes gives the triangle a stepped, toy
      // look. Each step's top corners stay on the roof line, inside the slabs.
      P(Meshes::Box(), {0, h + rise * 0.2f, 0}, {w * 0.6f, rise * 0.4f, d - 0.1f}, walls),
      P(Meshes::Box(), {0, h + rise * 0.575f, 0}, {w * 0.25f, rise * 0.35f, d - 0.1f}, walls),
      // The slabs slope down from the ridge: the left one (−x) turns clockwise about z.
      P(Meshes::BevelBox(0.05f), {-(w * 0.25f), h + rise * 0.5f, 0}, {slope, 0.28f, d + 0.8f}, roof,
        Quat::Euler(0, 0, pitch)),
      P(Meshes::BevelBox(0.05f), {(w * 0.25f), h + rise * 0.5f, 0}, {slope, 0.28f, d + 0.8f}, roof,
        Quat::Euler(0, 0, -pitch)),
      P(Meshes::Box(), {w * 0.28f, h + rise * 0.9f, -d * 0.2f}, {0.6f, 1.4f, 0.6f}, Palette::Stone),
      // Front (+z) door and windows.
      P(Meshes::Box(), {0, 0.95f, d * 0.5f + 0.02f}, {1.1f, 1.9f, 0.12f}, Palette::Door),
      P(Meshes::Box(), {-1.9f, 1.7f, d * 0.5f + 0.02f}, {1.0f, 0.9f, 0.1f}, Palette::Window),
      P(Meshes::Box(), {1.9f, 1.7f, d * 0.5f + 0.02f}, {1.0f, 0.9f, 0.1f}, Palette::Window),
      P(Meshes::Box(), {-1.9f, 1.7f, -d * 0.5f - 0.02f}, {1.0f, 0.9f, 0.1f}, Palette::Window),
      P(Meshes::Box(), {1.9f, 1.7f, -d * 0.5f - 0.02f}, {1.0f, 0.9f, 0.1f}, Palette::Window),
      P(Meshes::Box(), {w * 0.5f + 0.02f, 1.7f, 0}, {0.1f, 0.9f, 1.0f}, Palette::Window),
      P(Meshes::Box(), {-w * 0.5f - 0.02f, 1.7f, 0}, {0.1f, 0.9f, 1.0f}, Palette::Window),
      P(Meshes::Box(), {0, 0.1f, d * 0.5f + 0.5f}, {1.6f, 0.2f, 0.8f}, Palette::Stone),
  };
  return Meshes::Merge(p);
}

// ---- sections of the environment -------------------------------------------------

// The terrain, if there is one.
hb::Terrain* BuildGround(SceneObject* root) {
  SceneObject* ground = Make("Ground", root, {0, kGroundY, 0});
  hb::Terrain* terrain = nullptr;
  // The visible grass runs far past the walkable square and fades into the fog.
  if (TerrainEnabled())
    terrain = BuildTerrain(root)->GetComponent<hb::Terrain>();
  else
    Solid("Grass", ground, Meshes::Plane(), Palette::Grass, {}, {400, 1, 400}, {}, false);
  SceneObject* walk = Make("Walkable", ground, {0, -0.1f, 0});
  walk->AddComponent<hb::NavSurface>()->size = {kWorldHalfSize * 2, 0.2f, kWorldHalfSize * 2};

  // Soft patches of a second green break up the flat colour.
  Scatter sc{7};
  for (int i = 0; i < 26; ++i) {
    Vec3 p{sc.Range(-60, 60), 0.01f, sc.Range(-60, 40)};
    float r = sc.Range(3, 7);
    // Not under the shop floor or the field, where a patch would poke through.
    auto near = [&](Vec3 c, Vec3 size) {
      return std::fabs(p.x - c.x) < size.x * 0.5f + r && std::fabs(p.z - c.z) < size.z * 0.5f + r;
    };
    if (near(kShopCenter, kShopSize) || near(kFarmCenter, kFarmSize)) continue;
    Solid("GrassPatch", ground, Meshes::Cylinder(9), i % 3 == 0 ? Palette::GrassLight : Palette::GrassDark, p,
          {r, 0.02f, r * sc.Range(0.6f, 1.0f)}, Quat::Euler(0, sc.Range(0, 180), 0), false);
  }
  return terrain;
}

void BuildRoads(SceneObject* root) {
  SceneObject* roads = Make("Roads", root, {0, kGroundY, 0});
  Solid("Road", roads, Meshes::Box(), Palette::Road, {0, 0.02f, kRoadZ}, {160, 0.04f, kRoadWidth}, {}, false);
  Solid("KerbNear", roads, Meshes::Box(), Palette::Kerb, {0, 0.04f, kRoadZ + kRoadWidth * 0.5f + 0.3f},
        {160, 0.08f, 0.6f}, {}, false);
  Solid("KerbFar", roads, Meshes::Box(), Palette::Kerb, {0, 0.04f, kRoadZ - kRoadWidth * 0.5f - 0.3f},
        {160, 0.08f, 0.6f}, {}, false);
  std::vector<Meshes::Piece> dashes;
  for (float x = -78; x <= 78; x += 5)
    dashes.push_back(P(Meshes::Box(), {x, 0.05f, kRoadZ}, {2.2f, 0.02f, 0.25f}, Palette::RoadLine));
  Solid("RoadLines", roads, Meshes::Merge(dashes), Palette::White, {}, {1, 1, 1}, {}, false);
  CoversGround({0, 0, kRoadZ}, {160, 0, kRoadWidth + 1.2f});  // the road and its kerbs
  // A side road north past the shop, and the sand path from the road to the shop front.
  const Vec3 sideRoadAt{14, 0.02f, -14}, sideRoad{kRoadWidth, 0.04f, 56};
  Solid("SideRoad", roads, Meshes::Box(), Palette::Road, sideRoadAt, sideRoad, {}, false);
  CoversGround(sideRoadAt, sideRoad);
  const Vec3 pathAt{0, 0.015f, (kShopCenter.z + kShopSize.z * 0.5f + kRoadZ) * 0.5f};
  const Vec3 path{4.5f, 0.03f, kRoadZ - (kShopCenter.z + kShopSize.z * 0.5f)};
  Solid("ShopPath", roads, Meshes::Box(), Palette::Path, pathAt, path, {}, false);
  CoversGround(pathAt, path);
}

void BuildShopBuilding(SceneObject* root) {
  SceneObject* shop = Make("Shop", root, kShopCenter);
  const float w = kShopSize.x, d = kShopSize.z, h = kShopSize.y, t = 0.5f;

  // Checker floor, baked into one mesh.
  std::vector<Meshes::Piece> tiles;
  const int nx = 8, nz = 5;
  for (int i = 0; i < nx; ++i)
    for (int k = 0; k < nz; ++k) {
      float tw = (w - 2 * t) / nx, td = (d - t) / nz;
      Vec3 c{-w * 0.5f + t + tw * (i + 0.5f), 0.08f, -d * 0.5f + t + td * (k + 0.5f)};
      tiles.push_back(P(Meshes::Box(), c, {tw, 0.16f, td}, (i + k) % 2 ? Palette::Floor : Palette::FloorAlt));
    }
  // The trim round the tiles as a frame: a slab under the whole floor would
  // be drawn under every tile, hidden, at a rasteriser's full cost.
  const float fx = w * 0.5f - t, fz = d * 0.5f - t;  // the tiles' edges: x = ±fx, z from -fz to d / 2
  const float ox = w * 0.5f + 0.2f, oz = d * 0.5f + 0.2f;
  tiles.push_back(
      P(Meshes::Box(), {0, 0.05f, (d * 0.5f + oz) * 0.5f}, {2 * ox, 0.1f, oz - d * 0.5f}, Palette::WallTrim));
  tiles.push_back(P(Meshes::Box(), {0, 0.05f, (-oz - fz) * 0.5f}, {2 * ox, 0.1f, oz - fz}, Palette::WallTrim));
  for (float side : {-1.0f, 1.0f})
    tiles.push_back(P(Meshes::Box(), {side * (fx + ox) * 0.5f, 0.05f, (d * 0.5f - fz) * 0.5f},
                      {ox - fx, 0.1f, d * 0.5f + fz}, Palette::WallTrim));
  Solid("Floor", shop, Meshes::Merge(tiles), Palette::White, {}, {1, 1, 1}, {}, false);
  CoversGround(kShopCenter, {2 * ox, 0, 2 * oz});  // the tiles and their trim

  // Walls: back and sides, open toward +z (the camera side). The sides and
  // the front pillars are objects of their own, so each fades on its own
  // while it stands between the camera and the player.
  for (float side : {-1.0f, 1.0f}) {
    // Screen right is −x.
    SceneObject* wall =
        Solid(side < 0 ? "WallRight" : "WallLeft", shop,
              Meshes::Merge({P(Meshes::Box(), {side * (w * 0.5f - t * 0.5f), h * 0.5f, 0}, {t, h, d}, Palette::Wall),
                             P(Meshes::Box(), {side * (w * 0.5f - t * 0.5f), h + 0.12f, 0}, {t + 0.2f, 0.24f, d + 0.2f},
                               Palette::WallTrim)}),
              Palette::White, {}, {1, 1, 1});
    wall->AddComponent<FadeWhenBlocking>();
    SceneObject* pillar =
        Solid(side < 0 ? "PillarRight" : "PillarLeft", shop,
              Meshes::Merge({P(Meshes::BevelBox(0.12f), {side * (w * 0.5f - 0.4f), h * 0.5f, d * 0.5f - 0.3f},
                               {0.8f, h + 0.3f, 0.8f}, Palette::Roof)}),
              Palette::White, {}, {1, 1, 1});
    pillar->AddComponent<FadeWhenBlocking>();
  }
  std::vector<Meshes::Piece> walls = {
      P(Meshes::Box(), {0, h * 0.5f, -d * 0.5f + t * 0.5f}, {w, h, t}, Palette::Wall),
      // Trim along the top.
      P(Meshes::Box(), {0, h + 0.12f, -d * 0.5f + t * 0.5f}, {w + 0.2f, 0.24f, t + 0.2f}, Palette::WallTrim),
      // Windows in the back wall, seen through the open front.
      P(Meshes::Box(), {-4.5f, h * 0.62f, -d * 0.5f + t + 0.02f}, {2.4f, 1.2f, 0.06f}, Palette::Window),
      P(Meshes::Box(), {4.5f, h * 0.62f, -d * 0.5f + t + 0.02f}, {2.4f, 1.2f, 0.06f}, Palette::Window),
  };
  // A striped awning over the back wall and a sign board.
  for (int i = 0; i < 10; ++i) {
    float sw = (w + 0.6f) / 10;
    walls.push_back(P(Meshes::Box(), {-w * 0.5f - 0.3f + sw * (i + 0.5f), h + 0.55f, -d * 0.5f + 0.9f},
                      {sw, 0.12f, 1.8f}, i % 2 ? Palette::White : Palette::Roof, Quat::Euler(-18, 0, 0)));
  }
  walls.push_back(P(Meshes::BevelBox(0.1f), {0, h + 1.4f, -d * 0.5f + 0.2f}, {6.0f, 1.3f, 0.35f}, Palette::RoofBlue));
  walls.push_back(P(Meshes::Box(), {0, h + 1.4f, -d * 0.5f + 0.4f}, {5.2f, 0.8f, 0.06f}, Palette::White));
  Solid("Walls", shop, Meshes::Merge(walls), Palette::White, {}, {1, 1, 1});
  // The shop's name on the board, just in front of it; turned half round so
  // that it reads left to right from the camera (screen right is −x).
  SceneObject* sign = Make("SignText", shop, {0, h + 1.4f, -d * 0.5f + 0.5f});
  sign->transform.localRotation = Quat::Euler(0, 180, 0);
  auto* signText = sign->AddComponent<hb::WorldText>();
  Localise(signText, TextId::kShopSign, false);
  signText->worldHeight = 0.55f;
  signText->color = Palette::RoofBlue;
  signText->faceCamera = false;

  // The walls keep walkers out; the open front lets them in.
  SceneObject* back = Make("BackWallBlock", shop, {0, 0, -d * 0.5f + t * 0.5f});
  Block(back, {w, 2, t + 0.2f});
  SceneObject* left = Make("LeftWallBlock", shop, {w * 0.5f - t * 0.5f, 0, 0});
  Block(left, {t + 0.2f, 2, d});
  SceneObject* right = Make("RightWallBlock", shop, {-w * 0.5f + t * 0.5f, 0, 0});
  Block(right, {t + 0.2f, 2, d});

  // The counter with its till, inside the front corner on the screen's right.
  SceneObject* counter = Make("Counter", shop, kCounterPos - kShopCenter);
  counter->AddComponent<hb::MeshRenderer>(
      Meshes::Merge({
          P(Meshes::BevelBox(0.08f), {0, 0.55f, 0}, {3.4f, 1.1f, 1.3f}, Palette::Wood),
          P(Meshes::BevelBox(0.06f), {0, 1.15f, 0}, {3.6f, 0.14f, 1.5f}, Palette::WoodLight),
          P(Meshes::Box(), {0, 0.55f, 0.66f}, {3.0f, 0.7f, 0.04f}, Palette::WoodDark),
          P(Meshes::BevelBox(0.1f), {-1.0f, 1.45f, -0.1f}, {0.8f, 0.45f, 0.6f}, Palette::Dark),
          P(Meshes::Box(), {-1.0f, 1.62f, 0.15f}, {0.6f, 0.22f, 0.12f}, Palette::Window, Quat::Euler(-25, 0, 0)),
      }),
      Palette::White);
  Block(counter, {3.6f, 2, 1.5f});
}

void BuildFarmField(SceneObject* root) {
  // The farm's own places stand in a grid of lots (FarmLayout.h); here only
  // the sand lanes between the rows and along the shop, and a little straw.
  SceneObject* farm = Make("FarmField", root, {0, kGroundY, 0});
  const float west = kFarmCenter.x - kFarmSize.x * 0.5f, east = -8.3f;
  static_assert(kFarmCenter.x - kFarmSize.x * 0.5f > -kWorldHalfSize, "the farm stays on the walkable ground");
  std::vector<Meshes::Piece> lanes;
  for (float z : {-0.85f, -11.75f, -22.25f})
    lanes.push_back(P(Meshes::Box(), {(west + east) * 0.5f, 0.013f, z}, {east - west, 0.03f, 3.2f}, Palette::Path));
  // Along the shop's side, and from the shop's path to the first lane.
  lanes.push_back(P(Meshes::Box(), {-9.0f, 0.012f, -15.5f}, {1.6f, 0.03f, 33.0f}, Palette::Path));
  lanes.push_back(P(Meshes::Box(), {-5.3f, 0.014f, 0.6f}, {6.2f, 0.03f, 2.2f}, Palette::Path));
  // Between the first and second columns of lots.
  lanes.push_back(P(Meshes::Box(), {-20.9f, 0.012f, -11.5f}, {1.6f, 0.03f, 40.0f}, Palette::Path));
  Solid("Lanes", farm, Meshes::Merge(lanes), Palette::White, {}, {1, 1, 1}, {}, false);
  for (const Meshes::Piece& lane : lanes)
    CoversGround(lane.transform.TransformPoint({}), lane.transform.TransformDir({1, 1, 1}));
  Solid("HayBale", farm, Meshes::Cylinder(10), Color::Hex(0xF0C85A), {-11.0f, 0.6f, 10.0f}, {1.2f, 1.4f, 1.2f},
        Quat::Euler(0, 0, 90));
  Solid("HayBale", farm, Meshes::Cylinder(10), Color::Hex(0xE8BD4E), {-12.6f, 0.6f, 10.6f}, {1.2f, 1.4f, 1.2f},
        Quat::Euler(0, 20, 90));
}

void BuildHouses(SceneObject* root) {
  SceneObject* houses = Make("Houses", root);
  struct H {
    Vec3 pos;
    float yaw;
    int kind;
  };
  const H list[] = {
      {{30, 0, -8}, -90, 0}, {{31, 0, 3}, -90, 1},   {{-8, 0, 26}, 180, 2}, {{8, 0, 26}, 180, 0},
      {{26, 0, 25}, 180, 1}, {{-26, 0, 26}, 180, 1}, {{-6, 0, -32}, 0, 2},  {{24, 0, -30}, 0, 0},
      {{-30, 0, -40}, 0, 0}, {{40, 0, -24}, -90, 2},
  };
  const Color roofs[] = {Palette::Roof, Palette::RoofBlue, Palette::RoofGreen};
  const Color walls[] = {Palette::Wall, Color::Hex(0xFFF6EC), Color::Hex(0xFBE3D0)};
  MeshPtr kinds[3];
  for (int k = 0; k < 3; ++k) kinds[k] = House(roofs[k], walls[k]);
  for (const H& h : list) {
    SceneObject* o = Solid("House", houses, kinds[h.kind], Palette::White, {h.pos.x, kGroundY, h.pos.z}, {1, 1, 1},
                           Quat::Euler(0, h.yaw, 0));
    o->AddComponent<FadeWhenBlocking>();
    // Turned a quarter, the footprint swaps its sides.
    bool turned = std::fabs(std::fabs(h.yaw) - 90) < 1;
    Block(o, turned ? Vec3{5.4f, 2, 6.4f} : Vec3{6.4f, 2, 5.4f});
  }
}

void BuildGreenery(SceneObject* root) {
  SceneObject* trees = Make("Trees", root);
  Scatter sc{1234};
  // Keep-out zones: shop, farm, roads and the open play area around the shop.
  auto blocked = [](float x, float z) {
    auto inBox = [&](Vec3 c, float hx, float hz) { return std::fabs(x - c.x) < hx && std::fabs(z - c.z) < hz; };
    if (inBox(kShopCenter, kShopSize.x * 0.5f + 4, kShopSize.z * 0.5f + 12)) return true;
    if (inBox(kFarmCenter, kFarmSize.x * 0.5f + 4, kFarmSize.z * 0.5f + 4)) return true;
    if (std::fabs(z - kRoadZ) < kRoadWidth * 0.5f + 2) return true;
    if (std::fabs(x - 14) < kRoadWidth * 0.5f + 2 && z < kRoadZ) return true;
    if (std::fabs(x - kFarmCenter.x * 0.5f) < std::fabs(kFarmCenter.x) * 0.5f && std::fabs(z - 4) < 3) return true;
    // Houses.
    const float hs[][2] = {{30, -8},  {31, 3},   {-8, 26},  {8, 26},    {26, 25},
                           {-26, 26}, {-6, -32}, {24, -30}, {-30, -40}, {40, -24}};
    for (auto& h : hs)
      if (std::fabs(x - h[0]) < 6 && std::fabs(z - h[1]) < 6) return true;
    return false;
  };
  int placed = 0;
  for (int tries = 0; tries < 600 && placed < 70; ++tries) {
    float x = sc.Range(-58, 58), z = sc.Range(-52, 40);
    // Denser toward the edges; the middle stays open for play.
    float edge = std::max(std::fabs(x) / 58.0f, std::fabs(z + 6) / 46.0f);
    if (sc.Next() > edge * edge + 0.08f || blocked(x, z)) continue;
    bool pine = sc.Next() < 0.4f;
    float s = sc.Range(0.8f, 1.25f);
    SceneObject* t = Solid("Tree", trees, pine ? PineTree() : RoundTree(), Palette::White, {x, kGroundY, z},
                           {s, s * sc.Range(0.9f, 1.15f), s}, Quat::Euler(0, sc.Range(0, 360), 0));
    t->GetComponent<hb::MeshRenderer>()->sway = true;
    t->AddComponent<FadeWhenBlocking>();
    if (std::fabs(x) < kWorldHalfSize && std::fabs(z) < kWorldHalfSize) Block(t, {1.0f, 2, 1.0f});
    ++placed;
  }

  SceneObject* small = Make("Greenery", root);
  const Color petals[] = {Color::Hex(0xFF7FA8), Color::Hex(0xFFFFFF), Color::Hex(0xFFB23F), Color::Hex(0xB48CFF)};
  MeshPtr flowers[4];
  for (int i = 0; i < 4; ++i) flowers[i] = Flower(petals[i]);
  for (int i = 0; i < 160; ++i) {
    float x = sc.Range(-44, 44), z = sc.Range(-40, 30);
    if (blocked(x, z) && !(std::fabs(z - kRoadZ) >= kRoadWidth * 0.5f + 0.6f && std::fabs(x - 14) > 3.5f &&
                           !(std::fabs(x - kShopCenter.x) < kShopSize.x * 0.5f + 0.5f &&
                             std::fabs(z - kShopCenter.z) < kShopSize.z * 0.5f + 0.5f) &&
                           !(std::fabs(x - kFarmCenter.x) < kFarmSize.x * 0.5f + 1 &&
                             std::fabs(z - kFarmCenter.z) < kFarmSize.z * 0.5f + 1)))
      continue;
    if (std::fabs(x) < 5 && z > -1 && z < kRoadZ) continue;  // the path to the shop
    float pick = sc.Next();
    Vec3 p{x, kGroundY, z};
    Quat r = Quat::Euler(0, sc.Range(0, 360), 0);
    if (pick < 0.5f) {
      float s = sc.Range(0.8f, 1.4f);
      auto* o = Solid("Tuft", small, GrassTuft(), Palette::White, p, {s, s, s}, r, false);
      o->GetComponent<hb::MeshRenderer>()->sway = true;
    } else if (pick < 0.8f) {
      auto* o = Solid("Flower", small, flowers[i % 4], Palette::White, p, {1.7f, 1.7f, 1.7f}, r, false);
      o->GetComponent<hb::MeshRenderer>()->sway = true;
    } else if (pick < 0.93f) {
      float s = sc.Range(0.7f, 1.2f);
      Solid("Bush", small, Bush(), Palette::White, p, {s, s, s}, r);
    } else {
      float s = sc.Range(0.5f, 1.0f);
      Solid("Rock", small, Rock(), Palette::White, p, {s, s, s}, r);
    }
  }
  // A row of bushes along the shop's sides frames the entrance.
  for (int side = -1; side <= 1; side += 2)
    for (int i = 0; i < 3; ++i)
      Solid("Bush", small, Bush(), Palette::White,
            {kShopCenter.x + side * (kShopSize.x * 0.5f + 1.2f), kGroundY, kShopCenter.z - 3 + 3.2f * i},
            {1.1f, 1.0f, 1.1f});
}

void BuildLightAndCameras(SceneObject* root) {
  hb::RenderSettings& rs = hb::RenderSettings::Get();
  rs.sunDirection = Vec3{-0.45f, -1.0f, -0.55f}.Normalized();
  rs.sunColor = Color{1.0f, 0.96f, 0.86f};
  rs.ambientSky = Color::Hex(0xD4E8FF);
  rs.ambientGround = Color::Hex(0xA89A7A);
  rs.skyTop = Color::Hex(0x62BDF6);
  rs.skyHorizon = Color::Hex(0xDDF2FF);
  rs.fogColor = Color::Hex(0xCFEAF7);
  rs.fogStart = 55;
  rs.fogEnd = 140;

  SceneObject* sun = Make("Sun", root);
  sun->transform.localRotation = Quat::LookRotation(rs.sunDirection);

  SceneObject* target = Make("CameraTarget", root, kPlayerStart);
  SceneObject* rigObj = Make("PlayerRig", root);
  auto* rig = rigObj->AddComponent<hb::CameraRig>();
  rig->follow = target;
  rig->pitch = kCameraPitch;
  rig->yaw = kCameraYaw;
  rig->distance = kCameraDistance;
  // Aim a little ahead (up the screen, −z) of the player, so more of the shop
  // and the field shows above the character than road below it.
  rig->targetOffset = {0, 0.8f, -3.2f};
  rig->priority = 10;
  rig->damping = 0.12f;

  SceneObject* focus = Make("FocusRig", root);
  auto* frig = focus->AddComponent<hb::CameraRig>();
  frig->pitch = kCameraPitch;
  frig->yaw = kCameraYaw;
  frig->distance = kCameraDistance;
  frig->priority = 20;
  frig->blendTime = 0.6f;
  focus->SetActive(false);

  SceneObject* cam = Make("Main Camera", root);
  auto* c = cam->AddComponent<hb::Camera>();
  c->fieldOfView = 40;
  // Portrait: a little narrower than a square window's view, so the character
  // stays readable on a phone held upright while the shop's width still shows.
  c->narrowestAspect = 0.85f;
  c->nearClip = 0.5f;
  c->farClip = 260;
  cam->AddComponent<hb::CameraBrain>();
  // Start at the player view so the first frame is already in place.
  cam->transform.localPosition = rig->PositionFor(kPlayerStart + rig->targetOffset);
  cam->transform.localRotation = rig->Rotation();
}

}  // namespace

void BuildEnvironment() {
  hb::Engine& e = hb::Engine::Get();
  hb::ConstructionScope scope(e);
  SceneObject* root = e.CreateObject("Environment");
  GroundCovers().clear();
  hb::Terrain* terrain = BuildGround(root);
  BuildRoads(root);
  BuildShopBuilding(root);
  BuildFarmField(root);
  CutGroundHoles(terrain);
  BuildHouses(root);
  BuildGreenery(root);
  BuildLightAndCameras(root);
}

}  // namespace world
