// The item models of the nine products: a few primitives each, baked into one
// flat-shaded mesh with vertex colours. Each rests on y = 0, is about 0.45
// across and under 0.25 tall, and lies along x so that a stack of them reads
// as a neat pile on a carrier's back.
#include <algorithm>
#include <array>
#include <cmath>

#include "platform/core/SceneObject.h"
#include "world/GoodsCatalog.h"

namespace world {
namespace {

using hb::Color;
using hb::Vec3;
using hb::Meshes::Piece;

// How finely the round parts are cut. The coarse models are the same pieces
// at about six tenths of the segments, for goods that look small (a full
// shelf seen from the play view shows them some fifteen pixels across): there
// the facets of the fine models are finer than a pixel and only cost
// triangles. An even count stays even, so a part lying on its side still
// rests on a face's edge at the bottom.
struct Detail {
  bool coarse = false;
  int operator()(int segments) const {
    if (!coarse) return segments;
    int n = std::max(3, int(std::lround(float(segments) * 0.6f)));
    if (segments % 2 == 0 && n % 2 != 0) ++n;
    return std::min(n, segments);
  }
};

Piece P(hb::MeshPtr mesh, Vec3 at, Vec3 eulerDeg, Vec3 scale, uint32_t rgb) {
  return {std::move(mesh), hb::Mat4::TRS(at, hb::Quat::Euler(eulerDeg), scale), Color::Hex(rgb)};
}

hb::MeshPtr Corn(Detail d) {
  using namespace hb::Meshes;
  std::vector<Piece> p{
      P(Capsule(d(8)), {0, 0.1f, 0}, {0, 0, 90}, {0.17f, 0.21f, 0.17f}, 0xF5C518),
      P(Cylinder(d(8)), {-0.09f, 0.1f, 0}, {0, 0, 90}, {0.175f, 0.02f, 0.175f}, 0xE0A800),
      P(Cylinder(d(8)), {0.0f, 0.1f, 0}, {0, 0, 90}, {0.178f, 0.02f, 0.178f}, 0xE0A800),
      P(Cylinder(d(8)), {0.08f, 0.1f, 0}, {0, 0, 90}, {0.175f, 0.02f, 0.175f}, 0xE0A800),
      // husk leaves folded back from the stem end
      P(Cone(d(6)), {0.1f, 0.15f, 0.03f}, {0, 0, 90}, {0.1f, 0.3f, 0.05f}, 0x6DB33F),
      P(Cone(d(6)), {0.1f, 0.06f, -0.04f}, {0, 0, 90}, {0.1f, 0.28f, 0.05f}, 0x7CC24E),
      P(Cylinder(d(6)), {0.24f, 0.1f, 0}, {0, 0, 90}, {0.05f, 0.06f, 0.05f}, 0x8D6E3F),
  };
  return Merge(p);
}

hb::MeshPtr Tomato(Detail d) {
  using namespace hb::Meshes;
  std::vector<Piece> p{
      P(Sphere(d(10)), {0, 0.12f, 0}, {}, {0.32f, 0.24f, 0.32f}, 0xE53935),
      P(Cone(d(5)), {0, 0.235f, 0}, {}, {0.16f, 0.04f, 0.16f}, 0x3E8E2F),
      P(Cylinder(d(5)), {0, 0.26f, 0}, {}, {0.03f, 0.05f, 0.03f}, 0x2E6B22),
  };
  return Merge(p);
}

hb::MeshPtr Egg(Detail d) {
  using namespace hb::Meshes;
  std::vector<Piece> p{
      P(Sphere(d(10)), {-0.02f, 0.1f, 0}, {}, {0.26f, 0.2f, 0.2f}, 0xFFF1D6),
      P(Sphere(d(8)), {0.06f, 0.1f, 0}, {}, {0.17f, 0.165f, 0.165f}, 0xFFF1D6),
  };
  return Merge(p);
}

hb::MeshPtr Wheat(Detail d) {
  using namespace hb::Meshes;
  std::vector<Piece> p;
  const std::array<Vec3, 6> stalks{
      {{0, 0.05f, 0}, {0, 0.05f, 0.07f}, {0, 0.05f, -0.07f}, {0, 0.11f, 0.035f}, {0, 0.11f, -0.035f}, {0, 0.16f, 0}}};
  for (const Vec3& s : stalks) {
    p.push_back(P(Cylinder(d(5)), s, {0, 0, 90}, {0.045f, 0.4f, 0.045f}, 0xE8C46A));
    p.push_back(P(Sphere(d(6)), {0.22f, s.y, s.z}, {}, {0.13f, 0.06f, 0.06f}, 0xD4A537));
  }
  p.push_back(P(Cylinder(d(8)), {-0.03f, 0.1f, 0}, {0, 0, 90}, {0.2f, 0.04f, 0.22f}, 0xA0522D));
  return Merge(p);
}

hb::MeshPtr Bread(Detail d) {
  using namespace hb::Meshes;
  std::vector<Piece> p{
      P(BevelBox(0.2f), {0, 0.07f, 0}, {}, {0.42f, 0.14f, 0.24f}, 0xC68642),
      P(Sphere(d(10)), {0, 0.13f, 0}, {}, {0.42f, 0.14f, 0.24f}, 0xD9974F),
  };
  for (float x : {-0.11f, 0.0f, 0.11f})
    p.push_back(P(Box(), {x, 0.195f, 0}, {0, 30, 0}, {0.025f, 0.02f, 0.16f}, 0xF1D3A1));
  return Merge(p);
}

hb::MeshPtr Milk(Detail d) {
  using namespace hb::Meshes;
  std::vector<Piece> p{
      P(Cylinder(d(10)), {-0.05f, 0.1f, 0}, {0, 0, 90}, {0.2f, 0.28f, 0.2f}, 0xFAFAFA),
      P(Cylinder(d(10)), {-0.05f, 0.1f, 0}, {0, 0, 90}, {0.205f, 0.1f, 0.205f}, 0x64B5F6),
      P(Cone(d(10)), {0.13f, 0.1f, 0}, {0, 0, -90}, {0.2f, 0.12f, 0.2f}, 0xFAFAFA),
      P(Cylinder(d(8)), {0.17f, 0.1f, 0}, {0, 0, 90}, {0.1f, 0.08f, 0.1f}, 0xFAFAFA),
      P(Cylinder(d(8)), {0.215f, 0.1f, 0}, {0, 0, 90}, {0.12f, 0.04f, 0.12f}, 0x1E88E5),
  };
  return Merge(p);
}

hb::MeshPtr Cheese(Detail d) {
  using namespace hb::Meshes;
  std::vector<Piece> p{
      P(Cylinder(d(3)), {0, 0.08f, 0}, {0, 90, 0}, {0.46f, 0.16f, 0.38f}, 0xFFC107),
      P(Sphere(d(6)), {-0.04f, 0.16f, 0.03f}, {}, {0.06f, 0.02f, 0.06f}, 0xE09A00),
      P(Sphere(d(6)), {0.06f, 0.16f, -0.04f}, {}, {0.05f, 0.02f, 0.05f}, 0xE09A00),
      P(Sphere(d(6)), {-0.09f, 0.16f, -0.06f}, {}, {0.04f, 0.02f, 0.04f}, 0xE09A00),
  };
  return Merge(p);
}

hb::MeshPtr Strawberry(Detail d) {
  using namespace hb::Meshes;
  std::vector<Piece> p{
      P(Cone(d(8)), {0.03f, 0.12f, 0}, {0, 0, -90}, {0.24f, 0.3f, 0.24f}, 0xE53950),
      P(Sphere(d(8)), {-0.09f, 0.12f, 0}, {}, {0.12f, 0.22f, 0.22f}, 0xE53950),
      P(Cone(d(5)), {-0.15f, 0.12f, 0}, {0, 0, 90}, {0.24f, 0.05f, 0.24f}, 0x43A047),
      P(Cylinder(d(5)), {-0.19f, 0.12f, 0}, {0, 0, 90}, {0.03f, 0.05f, 0.03f}, 0x2E7D32),
  };
  for (Vec3 s :
       {Vec3{0.0f, 0.2f, 0.04f}, Vec3{0.07f, 0.17f, -0.04f}, Vec3{-0.04f, 0.19f, -0.07f}, Vec3{0.04f, 0.08f, 0.1f}})
    p.push_back(P(Sphere(d(4)), s, {}, {0.025f, 0.025f, 0.025f}, 0xFFE082));
  return Merge(p);
}

hb::MeshPtr Jam(Detail d) {
  using namespace hb::Meshes;
  std::vector<Piece> p{
      P(Cylinder(d(10)), {0, 0.1f, 0}, {}, {0.26f, 0.2f, 0.26f}, 0x8E24AA),
      P(Cylinder(d(10)), {0, 0.09f, 0}, {}, {0.265f, 0.08f, 0.265f}, 0xFFF8E1),
      P(Cylinder(d(10)), {0, 0.215f, 0}, {}, {0.28f, 0.04f, 0.28f}, 0xFFB300),
      P(Cylinder(d(8)), {0, 0.24f, 0}, {0, 22, 0}, {0.33f, 0.015f, 0.33f}, 0xE53935),
  };
  return Merge(p);
}

}  // namespace

hb::MeshPtr GoodsItemMesh(int32_t id, bool coarse) {
  static std::array<hb::MeshPtr, 2 * kGoodsCount> cache;
  if (id < 1 || id > kGoodsCount) return hb::Meshes::Box();
  hb::MeshPtr& m = cache[size_t(id - 1) * 2 + (coarse ? 1 : 0)];
  if (m) return m;
  const Detail d{coarse};
  switch (id) {
    case kCorn:
      m = Corn(d);
      break;
    case kTomato:
      m = Tomato(d);
      break;
    case kEgg:
      m = Egg(d);
      break;
    case kWheat:
      m = Wheat(d);
      break;
    case kBread:
      m = Bread(d);
      break;
    case kMilk:
      m = Milk(d);
      break;
    case kCheese:
      m = Cheese(d);
      break;
    case kStrawberry:
      m = Strawberry(d);
      break;
    default:
      m = Jam(d);
      break;
  }
  return m;
}

hb::MeshRenderer& AddGoodsItemRenderer(hb::SceneObject& object, int32_t id) {
  auto* r = object.AddComponent<hb::MeshRenderer>(GoodsItemMesh(id));
  r->coarseMesh = GoodsItemMesh(id, true);
  r->coarseBelowPixels = kGoodsCoarseBelowPixels;
  return *r;
}

}  // namespace world
