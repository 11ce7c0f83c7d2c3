/*
 * Builds the farm's meshes out of coloured primitives, merging each list of pieces into one mesh,
 * and poses the animals and factories that move. The crop, fruit and factory lookups build their
 * meshes on the first call and then hand out the same ones, while beds, borders, fences, troughs,
 * trays and wheels are made anew on each call. BuildAnimalModel creates the object tree and fills
 * in the references that AnimalMotion turns and lifts; FactoryMotion expects whoever adds it to
 * set its references. Both motions ease private weights toward what an animator reports and derive
 * the pose from them. Positions and sizes here are repeated by the code that places icons, smoke
 * and slots, so the two have to change together.
 */
#include "world/FarmModels.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/anim/ParticleEffect.h"
#include "platform/core/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "world/BuildHelpers.h"
#include "world/GoodsCatalog.h"

namespace world {
namespace {

using hb::Color;
using hb::Vec3;
using hb::Meshes::Piece;

// Leaf greens and soil browns shared by the crops and beds.
constexpr uint32_t kLeaf = 0x4CAF50, kLeafDark = 0x2E7D32, kLeafLight = 0x7BC74D, kStem = 0x5D8C2E;
constexpr uint32_t kSoil = 0x8B5A3C, kSoilDark = 0x6B4329, kWood = 0x9C6B3F, kWoodLight = 0xC8955C;

hb::MeshPtr Corn() {
  using namespace hb::Meshes;
  std::vector<Piece> p{MeshPiece(Cylinder(6), {0, 0.5f, 0}, {0.09f, 1.0f, 0.09f}, kStem),
                       MeshPiece(Cone(5), {0, 1.08f, 0}, {0.14f, 0.22f, 0.14f}, 0xE3C16F)};
  for (int i = 0; i < 5; ++i) {
    const float yaw = 72.0f * float(i) + 20.0f, h = 0.22f + 0.14f * float(i);
    const float r = 0.22f - 0.02f * float(i);
    // The piece's rotation takes degrees but sin and cos need radians. Both use the same yaw, so
    // the leaf is pushed out in the direction its long z side points.
    const float rad = yaw * 3.14159265f / 180.0f;
    p.push_back(MeshPiece(BevelBox(0.3f), {std::sin(rad) * r, h + 0.06f, std::cos(rad) * r},
                          {0.08f, 0.04f, 0.5f - 0.05f * float(i)}, i % 2 ? kLeaf : kLeafLight, {-28, yaw, 0}));
  }
  return Merge(p);
}

hb::MeshPtr Tomato() {
  using namespace hb::Meshes;
  return Merge({
      MeshPiece(Cylinder(5), {0, 0.25f, 0}, {0.06f, 0.5f, 0.06f}, kStem),
      MeshPiece(Sphere(7), {0, 0.42f, 0}, {0.55f, 0.42f, 0.55f}, kLeaf),
      MeshPiece(Sphere(7), {0.13f, 0.6f, 0.08f}, {0.38f, 0.34f, 0.38f}, kLeafLight),
      MeshPiece(Sphere(7), {-0.12f, 0.58f, -0.1f}, {0.36f, 0.32f, 0.36f}, kLeafDark),
      MeshPiece(Cylinder(4), {0.24f, 0.4f, 0}, {0.03f, 0.8f, 0.03f}, 0xB08A5E),  // the cane
  });
}

hb::MeshPtr Wheat() {
  using namespace hb::Meshes;
  std::vector<Piece> p;
  const float spots[7][2] = {{0, 0},           {0.12f, 0.05f},  {-0.1f, 0.08f},  {0.05f, -0.12f},
                             {-0.08f, -0.09f}, {0.14f, -0.06f}, {-0.14f, -0.02f}};
  for (int i = 0; i < 7; ++i) {
    // Heights cycle through 0.75, 0.80 and 0.85, which makes the tuft uneven without random
    // numbers, so the mesh comes out the same on every run.
    const float h = 0.75f + 0.05f * float(i % 3);
    // Stalks lean outward, more so the further they stand from the middle. The one at x 0.12, z
    // 0.05 is tilted 2° about x and -4.8° about z, while the central one stays upright.
    const Vec3 tilt{spots[i][1] * 40, 0, -spots[i][0] * 40};
    p.push_back(MeshPiece(Cylinder(4), {spots[i][0], h * 0.5f, spots[i][1]}, {0.03f, h, 0.03f}, 0xC9A640, tilt));
    // The ear sits 1.3 times as far out as the foot of its stalk, roughly following the lean so
    // that it stays on the tip.
    p.push_back(MeshPiece(Capsule(5), {spots[i][0] * 1.3f, h + 0.1f, spots[i][1] * 1.3f}, {0.08f, 0.12f, 0.08f},
                          0xF0CF63, tilt));
  }
  p.push_back(MeshPiece(Cone(6), {0, 0.12f, 0}, {0.3f, 0.24f, 0.3f}, 0x9DBF4A));
  return Merge(p);
}

hb::MeshPtr Strawberry() {
  using namespace hb::Meshes;
  std::vector<Piece> p;
  for (int i = 0; i < 5; ++i) {
    const float yaw = 72.0f * float(i);
    const float rad = yaw * 3.14159265f / 180.0f;
    p.push_back(MeshPiece(Sphere(6), {std::sin(rad) * 0.17f, 0.12f, std::cos(rad) * 0.17f}, {0.26f, 0.1f, 0.2f},
                          i % 2 ? kLeaf : kLeafLight, {0, yaw, 0}));
  }
  p.push_back(MeshPiece(Sphere(6), {0, 0.2f, 0}, {0.22f, 0.16f, 0.22f}, kLeafDark));
  p.push_back(MeshPiece(Cylinder(6), {0.05f, 0.3f, 0.02f}, {0.1f, 0.03f, 0.1f}, 0xFFFFFF));  // a flower
  // The white disc ends at 0.315 and this yellow one spans 0.305 to 0.325, so the flower's centre
  // stands 0.01 proud instead of sharing a face with the petals.
  p.push_back(MeshPiece(Cylinder(6), {0.05f, 0.315f, 0.02f}, {0.04f, 0.02f, 0.04f}, 0xFFD447));
  return Merge(p);
}

// Fruit meshes are modelled around their own origin, unlike the plants, which stand on y = 0,
// because each is placed by its middle at a point from FruitSpots. The husk cone is turned 180° to
// point down.
hb::MeshPtr CornCob() {
  using namespace hb::Meshes;
  return Merge({MeshPiece(Capsule(6), {0, 0, 0}, {0.11f, 0.14f, 0.11f}, 0xFFCC33),
                MeshPiece(Cone(5), {0, -0.09f, 0.03f}, {0.13f, 0.2f, 0.06f}, kLeafLight, {180, 0, 0})});
}

hb::MeshPtr TomatoFruit() {
  using namespace hb::Meshes;
  return Merge({MeshPiece(Sphere(8), {0, 0, 0}, {0.2f, 0.17f, 0.2f}, 0xE53935),
                MeshPiece(Cone(5), {0, 0.08f, 0}, {0.08f, 0.03f, 0.08f}, 0x2E6B22)});
}

hb::MeshPtr StrawberryFruit() {
  using namespace hb::Meshes;
  return Merge({MeshPiece(Cone(7), {0, -0.02f, 0}, {0.15f, 0.18f, 0.15f}, 0xE8344E, {180, 0, 0}),
                MeshPiece(Cone(5), {0, 0.08f, 0}, {0.12f, 0.03f, 0.12f}, kLeafDark)});
}

// A building of the given look; each factory has its own colours and a sign.
hb::MeshPtr Building(uint32_t wall, uint32_t roof, uint32_t accent) {
  using namespace hb::Meshes;
  // The front wall face lies at z = 1.5. Door and panes are 0.06 thick and centred at 1.51, so
  // they are sunk into the wall and stick out 0.04; the white bars reach 1.55, 0.01 in front of
  // the glass. These offsets keep faces from lying in the same plane and flickering. The sign
  // board's front at z = 1.66 and the chimney cap's top at y = 4.26 are what BuildFactory places
  // its icon and smoke against.
  std::vector<Piece> p{
      MeshPiece(BevelBox(0.06f), {0, 1.2f, 0}, {4.2f, 2.4f, 3.0f}, wall),
      MeshPiece(Box(), {0, 0.12f, 0}, {4.4f, 0.24f, 3.2f}, 0xA1887F),          // footing
      MeshPiece(BevelBox(0.05f), {0, 2.65f, 0.0f}, {4.6f, 0.3f, 3.4f}, roof),  // roof slab
      MeshPiece(BevelBox(0.05f), {0, 3.0f, 0.0f}, {3.6f, 0.45f, 2.6f}, roof),  // roof top
      MeshPiece(Box(), {0, 1.0f, 1.51f}, {1.3f, 2.0f, 0.06f}, 0x6D4C33),       // door
      MeshPiece(Box(), {-1.35f, 1.5f, 1.51f}, {0.9f, 0.8f, 0.06f}, 0xBFE6FF),  // windows
      MeshPiece(Box(), {1.35f, 1.5f, 1.51f}, {0.9f, 0.8f, 0.06f}, 0xBFE6FF),
      MeshPiece(Box(), {-1.35f, 1.5f, 1.53f}, {0.95f, 0.08f, 0.04f}, 0xFFFFFF),
      MeshPiece(Box(), {1.35f, 1.5f, 1.53f}, {0.95f, 0.08f, 0.04f}, 0xFFFFFF),
      MeshPiece(BevelBox(0.1f), {0, 2.3f, 1.6f}, {2.4f, 0.5f, 0.12f}, accent),    // sign board
      MeshPiece(Cylinder(8), {1.3f, 3.5f, -0.6f}, {0.5f, 1.4f, 0.5f}, 0x8D6E63),  // chimney
      MeshPiece(Cylinder(8), {1.3f, 4.2f, -0.6f}, {0.6f, 0.12f, 0.6f}, 0x6D4C41),
  };
  // A striped awning over the door.
  for (int i = 0; i < 5; ++i)
    p.push_back(MeshPiece(Box(), {-0.8f + 0.4f * float(i), 2.05f, 1.85f}, {0.4f, 0.06f, 0.7f},
                          i % 2 ? 0xFFFFFF : accent, {20, 0, 0}));
  return Merge(p);
}

}  // namespace

hb::MeshPtr CropMesh(int32_t product) {
  // Function-local statics: the first call builds all four plants, whichever product was asked
  // for, and later calls return the same pointers. All plants of a product therefore share one
  // mesh, and altering it would change every one of them.
  static hb::MeshPtr corn = Corn(), tomato = Tomato(), wheat = Wheat(), berry = Strawberry();
  switch (product) {
    case kCorn:
      return corn;
    case kTomato:
      return tomato;
    case kWheat:
      return wheat;
    case kStrawberry:
      return berry;
    default:
      // A product without a plant of its own still gets something visible.
      return corn;
  }
}

// Follows the same build-once scheme as CropMesh, but a product without separate fruit, such as
// wheat, yields null. BuildField reads that null as "no fruit", so a new case here needs matching
// points in FruitSpots.
hb::MeshPtr FruitMesh(int32_t product) {
  static hb::MeshPtr cob = CornCob(), tomato = TomatoFruit(), berry = StrawberryFruit();
  switch (product) {
    case kCorn:
      return cob;
    case kTomato:
      return tomato;
    case kStrawberry:
      return berry;
    default:
      return nullptr;
  }
}

// Fills only as many entries as it returns and leaves the rest of the array untouched: for corn,
// out[0] and out[1] are written and 2 is returned. Callers must loop up to the returned count, not
// up to 4.
int FruitSpots(int32_t product, Vec3 out[4]) {
  switch (product) {
    case kCorn:
      out[0] = {0.1f, 0.62f, 0.02f};
      out[1] = {-0.09f, 0.48f, -0.04f};
      return 2;
    case kTomato:
      out[0] = {0.2f, 0.38f, 0.2f};
      out[1] = {-0.22f, 0.46f, 0.12f};
      out[2] = {0.05f, 0.3f, -0.26f};
      return 3;
    case kStrawberry:
      out[0] = {0.22f, 0.07f, 0.14f};
      out[1] = {-0.2f, 0.07f, 0.16f};
      out[2] = {0.02f, 0.07f, -0.24f};
      return 3;
    default:
      return 0;
  }
}

hb::MeshPtr PlotBedMesh(float size) {
  using namespace hb::Meshes;
  std::vector<Piece> p{MeshPiece(BevelBox(0.12f), {0, 0.06f, 0}, {size, 0.12f, size}, kSoilDark)};
  for (int r = 0; r < 3; ++r) {
    // Centres each ridge in its third of the bed. With a size of 2.3 a third is 0.767, which gives
    // centres at -0.767, 0 and 0.767.
    const float z = -size * 0.5f + size / 3 * (float(r) + 0.5f);
    // The ridge fills 62% of its third, so at size 2.3 it is about 0.48 wide and leaves about 0.29
    // of dark soil as the furrow. Its top is at 0.19, and BuildField sets the crops at 0.18 to
    // root them just inside it. The size has to be well above 0.25 for the ridge to have any
    // length.
    p.push_back(MeshPiece(BevelBox(0.3f), {0, 0.14f, z}, {size - 0.25f, 0.1f, size / 3 * 0.62f}, kSoil));
  }
  return Merge(p);
}

hb::MeshPtr FieldBorderMesh(float w, float d) {
  using namespace hb::Meshes;
  std::vector<Piece> p;
  const float hx = w * 0.5f, hz = d * 0.5f;
  // Beams are centred on the edge of the area, so half of their 0.2 width lies outside it. The two
  // beams along x are 0.2 longer than the field to close the corners, and the ones along z keep
  // the plain depth and run into them.
  p.push_back(MeshPiece(Box(), {0, 0.1f, -hz}, {w + 0.2f, 0.2f, 0.2f}, kWood));
  p.push_back(MeshPiece(Box(), {0, 0.1f, hz}, {w + 0.2f, 0.2f, 0.2f}, kWood));
  p.push_back(MeshPiece(Box(), {-hx, 0.1f, 0}, {0.2f, 0.2f, d}, kWood));
  p.push_back(MeshPiece(Box(), {hx, 0.1f, 0}, {0.2f, 0.2f, d}, kWood));
  for (float x : {-hx, hx})
    for (float z : {-hz, hz}) p.push_back(MeshPiece(BevelBox(0.2f), {x, 0.25f, z}, {0.3f, 0.5f, 0.3f}, kWoodLight));
  return Merge(p);
}

hb::MeshPtr PenFenceMesh(float w, float d, float gap) {
  using namespace hb::Meshes;
  std::vector<Piece> p;
  const float hx = w * 0.5f, hz = d * 0.5f;
  // Puts posts and two rails along the line from a to b, leaving out what falls within gapHalf of
  // its middle; 0 means no opening. The line must run along x or z, because the rails are boxes
  // that are sized but not rotated.
  auto side = [&](Vec3 a, Vec3 b, float gapHalf) {
    const Vec3 dir = b - a;
    const float len = dir.Length();
    // Rounds to the whole number of segments closest to 1.2 long: a side of 7 gives 6 segments of
    // about 1.17. At least one is kept, so the divisions by n below hold for very short sides too.
    const int n = std::max(1, int(std::round(len / 1.2f)));
    const bool alongX = std::fabs(dir.x) > std::fabs(dir.z);
    const Vec3 mid = (a + b) * 0.5f;
    for (int i = 0; i <= n; ++i) {
      const Vec3 q = hb::Lerp(a, b, float(i) / float(n));
      // With a side of 7 and a gap of 2.2, gapHalf is 1.1: the post in the middle goes, and the
      // next ones, 1.17 away, stay as gateposts. The 0.01 keeps a post that stands right on the
      // edge of the gap from being lost to rounding.
      if (gapHalf > 0 && hb::Distance(q, mid) < gapHalf - 0.01f) continue;
      p.push_back(MeshPiece(BevelBox(0.15f), {q.x, 0.5f, q.z}, {0.2f, 1.0f, 0.2f}, kWood));
    }
    for (int i = 0; i < n; ++i) {
      const Vec3 q0 = hb::Lerp(a, b, float(i) / float(n)), q1 = hb::Lerp(a, b, float(i + 1) / float(n));
      const Vec3 c = (q0 + q1) * 0.5f;
      // A rail is judged by its centre and is either kept whole or dropped whole. In the same
      // example the two rails centred 0.58 from the middle are dropped, and those at 1.75 remain.
      if (gapHalf > 0 && hb::Distance(c, mid) < gapHalf) continue;
      const float seg = hb::Distance(q0, q1);
      const Vec3 size = alongX ? Vec3{seg, 0.1f, 0.08f} : Vec3{0.08f, 0.1f, seg};
      p.push_back(MeshPiece(Box(), {c.x, 0.7f, c.z}, size, kWoodLight));
      p.push_back(MeshPiece(Box(), {c.x, 0.38f, c.z}, size, kWoodLight));
    }
  };
  side({-hx, 0, -hz}, {hx, 0, -hz}, 0);
  // The +z side alone gets the gate. Half the gap is passed because side measures from the
  // midpoint, and a gap of 0 closes the fence.
  side({-hx, 0, hz}, {hx, 0, hz}, gap * 0.5f);
  side({-hx, 0, -hz}, {-hx, 0, hz}, 0);
  side({hx, 0, -hz}, {hx, 0, hz}, 0);
  // Straw on the ground inside.
  p.push_back(MeshPiece(Box(), {0, 0.02f, 0}, {w - 0.2f, 0.04f, d - 0.2f}, 0xD9C27A));
  return Merge(p);
}

// The feed layer's top is at 0.41, a hair above the wood at 0.40, so it shows. BuildPen puts its
// material slots at 0.42 to rest on it.
hb::MeshPtr TroughMesh() {
  using namespace hb::Meshes;
  return Merge({MeshPiece(BevelBox(0.1f), {0, 0.25f, 0}, {1.6f, 0.3f, 0.6f}, kWood),
                MeshPiece(Box(), {0, 0.36f, 0}, {1.4f, 0.1f, 0.42f}, 0xE3C16F),
                MeshPiece(Box(), {-0.7f, 0.1f, 0}, {0.12f, 0.2f, 0.5f}, 0x6D4C33),
                MeshPiece(Box(), {0.7f, 0.1f, 0}, {0.12f, 0.2f, 0.5f}, 0x6D4C33)});
}

hb::MeshPtr FactoryMesh(int32_t product) {
  // Arguments are wall, roof and accent colour, and the accent is used for both the sign board and
  // the awning stripes. All three buildings are made on the first call and shared afterwards.
  static hb::MeshPtr bakery = Building(0xFFE8C2, 0xD9534F, 0xF0A830), dairy = Building(0xEAF4FF, 0x3D7CC9, 0x5BA8E6),
                     jam = Building(0xFBE1EC, 0x9C3D74, 0xE8344E);
  switch (product) {
    case kCheese:
      return dairy;
    case kJam:
      return jam;
    default:
      return bakery;
  }
}

// The cylinders are turned 90° about x so that the axle lies along z, the axis FactoryMotion spins
// it around. Four bars, each crossing the whole wheel and 45° apart, give eight spokes that end
// 0.05 beyond the rim.
hb::MeshPtr FactoryWheelMesh() {
  using namespace hb::Meshes;
  std::vector<Piece> p{MeshPiece(Cylinder(10), {0, 0, 0}, {1.0f, 0.12f, 1.0f}, 0x8D6E63, {90, 0, 0}),
                       MeshPiece(Cylinder(8), {0, 0, 0.07f}, {0.3f, 0.08f, 0.3f}, 0x5D4037, {90, 0, 0})};
  for (int i = 0; i < 4; ++i)
    p.push_back(MeshPiece(Box(), {0, 0, 0.08f}, {1.1f, 0.12f, 0.06f}, 0xBCAAA4, {0, 0, 45.0f * float(i)}));
  return Merge(p);
}

// The board's top is at 0.51, and BuildFactory lays its slots at 0.52 and sizes its obstacle to
// the same 2.6 by 0.9. A change of size here has to be carried over there.
hb::MeshPtr TrayMesh() {
  using namespace hb::Meshes;
  return Merge({MeshPiece(BevelBox(0.08f), {0, 0.45f, 0}, {2.6f, 0.12f, 0.9f}, kWoodLight),
                MeshPiece(Box(), {-1.15f, 0.2f, 0}, {0.12f, 0.4f, 0.7f}, kWood),
                MeshPiece(Box(), {1.15f, 0.2f, 0}, {0.12f, 0.4f, 0.7f}, kWood)});
}

// The tree is Model with Body and the legs under it, and Head under Body. The head thus rides
// along when the body bobs, while the legs keep their height and the feet stay down.
hb::SceneObject* BuildAnimalModel(hb::SceneObject* parent, bool cow) {
  using namespace hb::Meshes;
  hb::SceneObject* model = MakeObject("Model", parent);
  auto* motion = model->AddComponent<AnimalMotion>();
  motion->cow = cow;
  hb::SceneObject* body = MakeObject("Body", model);
  hb::SceneObject* head = MakeObject("Head", body);
  motion->body = body;
  motion->head = head;
  if (cow) {
    // AnimalMotion rewrites this height every drawn frame from its own copy of the number, 0.95
    // for a cow and 0.38 for a hen, so both places must agree.
    body->transform.localPosition = {0, 0.95f, 0};
    body->AddComponent<hb::MeshRenderer>(Merge({
        MeshPiece(BevelBox(0.2f), {0, 0, 0}, {0.9f, 0.75f, 1.6f}, 0xFFFFFF),
        MeshPiece(BevelBox(0.3f), {0.2f, 0.2f, 0.2f}, {0.55f, 0.4f, 0.55f}, 0x2B2B2B),  // patches
        MeshPiece(BevelBox(0.3f), {-0.3f, 0.05f, -0.45f}, {0.4f, 0.5f, 0.45f}, 0x2B2B2B),
        MeshPiece(Sphere(6), {0, -0.38f, -0.35f}, {0.35f, 0.2f, 0.3f}, 0xF7A8B8),               // udder
        MeshPiece(Cylinder(4), {0, 0.1f, -0.85f}, {0.06f, 0.5f, 0.06f}, 0x2B2B2B, {40, 0, 0}),  // tail
    }));
    head->transform.localPosition = {0, 0.25f, 0.85f};
    head->AddComponent<hb::MeshRenderer>(Merge({
        MeshPiece(BevelBox(0.25f), {0, 0, 0.15f}, {0.55f, 0.5f, 0.55f}, 0xFFFFFF),
        MeshPiece(BevelBox(0.3f), {0, -0.12f, 0.42f}, {0.45f, 0.3f, 0.2f}, 0xF7A8B8),         // muzzle
        MeshPiece(Cone(5), {0.2f, 0.3f, 0.1f}, {0.08f, 0.2f, 0.08f}, 0xFFF1D6, {0, 0, -30}),  // horns
        MeshPiece(Cone(5), {-0.2f, 0.3f, 0.1f}, {0.08f, 0.2f, 0.08f}, 0xFFF1D6, {0, 0, 30}),
        MeshPiece(Box(), {0.33f, 0.12f, 0.05f}, {0.2f, 0.08f, 0.14f}, 0x2B2B2B),  // ears
        MeshPiece(Box(), {-0.33f, 0.12f, 0.05f}, {0.2f, 0.08f, 0.14f}, 0x2B2B2B),
        MeshPiece(Box(), {0.13f, 0.08f, 0.43f}, {0.07f, 0.09f, 0.02f}, 0x1A1A1A),  // eyes
        MeshPiece(Box(), {-0.13f, 0.08f, 0.43f}, {0.07f, 0.09f, 0.02f}, 0x1A1A1A),
    }));
    // These are hip points: the leg mesh hangs down from its origin, so a rotation swings it from
    // the top. The order is front +x, front -x, back +x, back -x, and AnimalMotion relies on it to
    // move 0 and 3 together as a diagonal pair.
    const Vec3 legAt[4] = {
        {0.28f, 0.62f, 0.55f}, {-0.28f, 0.62f, 0.55f}, {0.28f, 0.62f, -0.55f}, {-0.28f, 0.62f, -0.55f}};
    for (int i = 0; i < 4; ++i) {
      hb::SceneObject* leg = MakeObject("Leg", model);
      leg->transform.localPosition = legAt[i];
      leg->AddComponent<hb::MeshRenderer>(
          Merge({MeshPiece(BevelBox(0.2f), {0, -0.28f, 0}, {0.2f, 0.56f, 0.2f}, 0xFFFFFF),
                 MeshPiece(Box(), {0, -0.58f, 0}, {0.21f, 0.1f, 0.21f}, 0x3B2A20)}));
      motion->legs[i] = leg;
    }
  } else {
    body->transform.localPosition = {0, 0.38f, 0};
    body->AddComponent<hb::MeshRenderer>(Merge({
        MeshPiece(Sphere(8), {0, 0, 0}, {0.5f, 0.45f, 0.6f}, 0xFFFFFF),
        MeshPiece(Sphere(6), {0, 0.08f, -0.3f}, {0.3f, 0.35f, 0.25f}, 0xF4F4F4, {-30, 0, 0}),  // tail feathers
        MeshPiece(Sphere(6), {0.24f, 0.02f, 0}, {0.08f, 0.25f, 0.36f}, 0xEDEDED),              // wings
        MeshPiece(Sphere(6), {-0.24f, 0.02f, 0}, {0.08f, 0.25f, 0.36f}, 0xEDEDED),
    }));
    head->transform.localPosition = {0, 0.22f, 0.24f};
    head->AddComponent<hb::MeshRenderer>(Merge({
        MeshPiece(Sphere(7), {0, 0.05f, 0}, {0.26f, 0.28f, 0.26f}, 0xFFFFFF),
        MeshPiece(BevelBox(0.3f), {0, 0.22f, 0}, {0.06f, 0.14f, 0.18f}, 0xE53935),           // comb
        MeshPiece(Cone(5), {0, 0.04f, 0.16f}, {0.08f, 0.14f, 0.08f}, 0xFFB300, {90, 0, 0}),  // beak
        MeshPiece(Sphere(5), {0, -0.06f, 0.12f}, {0.06f, 0.1f, 0.05f}, 0xE53935),            // wattle
        MeshPiece(Box(), {0.1f, 0.08f, 0.09f}, {0.03f, 0.05f, 0.03f}, 0x1A1A1A),
        MeshPiece(Box(), {-0.1f, 0.08f, 0.09f}, {0.03f, 0.05f, 0.03f}, 0x1A1A1A),
    }));
    // A hen fills only legs 0 and 1, which get opposite swings and so alternate. Entries 2 and 3
    // stay empty and are skipped by the null check in AnimalMotion.
    for (int i = 0; i < 2; ++i) {
      hb::SceneObject* leg = MakeObject("Leg", model);
      leg->transform.localPosition = {i == 0 ? 0.1f : -0.1f, 0.2f, 0.02f};
      leg->AddComponent<hb::MeshRenderer>(
          Merge({MeshPiece(Cylinder(4), {0, -0.1f, 0}, {0.04f, 0.2f, 0.04f}, 0xFFB300),
                 MeshPiece(Box(), {0, -0.19f, 0.04f}, {0.1f, 0.02f, 0.12f}, 0xFFB300)}));
      motion->legs[i] = leg;
    }
  }
  return model;
}

// Advances the weights and the stride first and writes the pose last, so when the drawing check
// ends the call early the motion has still moved on and there is no stale state to catch up with.
void AnimalMotion::LateUpdate() {
  const float dt = hb::Time::deltaTime();
  time_ += dt;
  // Looked up on demand because BuildPen adds the Animator to the animal after the model has been
  // built. While none is found the search repeats each frame and the animal simply idles.
  if (!animator_) animator_ = object()->GetComponentInParent<hb::Animator>();
  hb::Animator* a = animator_.get();
  const float speed = a ? a->GetFloat("Speed_f") : 0.0f;
  const bool eating = a && a->GetBool("Eat_b");
  // Eases toward a full walk, reached at speed 1.2; a speed of 0.8 aims at 0.67. The step is a
  // share of the remaining distance, 16% at 0.016 s, and capping it at 1 keeps a long frame from
  // overshooting.
  walk_ += (std::min(1.0f, speed / 1.2f) - walk_) * std::min(1.0f, dt * 10);
  eat_ += ((eating ? 1.0f : 0.0f) - eat_) * std::min(1.0f, dt * 6);
  // Adding up the phase, rather than multiplying time by speed, keeps the legs from jumping when
  // the speed changes. Wrapping at a full turn leaves the sine unchanged and stops the float from
  // losing precision over a long session.
  phase_ = std::fmod(phase_ + speed * (cow ? 4.0f : 12.0f) * dt, 6.2831853f);
  // The pose is only seen: nothing of the game reads where a leg or the head points.
  if (!hb::Engine::Get().framesDrawn) return;
  const float swing = std::sin(phase_) * (cow ? 25.0f : 35.0f) * walk_;
  for (int i = 0; i < 4; ++i)
    if (hb::SceneObject* l = legs[i].get())
      l->transform.localRotation = hb::Quat::Euler((i == 0 || i == 3) ? swing : -swing, 0, 0);
  if (hb::SceneObject* b = body.get()) {
    const float base = cow ? 0.95f : 0.38f;
    // Assigned from the base rather than added to, so the height can't drift. The absolute sine
    // lifts the body twice per stride, and the small 0.01 wave goes on even when the animal stands
    // still.
    b->transform.localPosition.y =
        base + std::fabs(std::sin(phase_)) * (cow ? 0.03f : 0.05f) * walk_ + std::sin(time_ * 2.0f) * 0.01f;
  }
  if (hb::SceneObject* h = head.get()) {
    // Grazing: the head goes down and nods; a hen pecks faster. Idle: a slow look round.
    const float peck = cow ? 8.0f * std::sin(time_ * 3.0f) : 20.0f * std::max(0.0f, std::sin(time_ * 9.0f));
    // At full eating weight a cow's pitch swings between 30° and 46°. A hen's runs from 50° to 70°
    // and rests at 50° for half of each cycle, because the negative half of its sine is cut off.
    const float pitch = eat_ * ((cow ? 38.0f : 50.0f) + peck);
    // Either weight fades the look round: standing still it reaches 18° to each side, at half a
    // walk 9°, and while eating fully the head stays straight.
    const float yaw = (1 - eat_) * (1 - walk_) * std::sin(time_ * 0.8f) * 18.0f;
    h->transform.localRotation = hb::Quat::Euler(pitch, yaw, 0);
  }
}

void FactoryMotion::LateUpdate() {
  const float dt = hb::Time::deltaTime();
  const bool working = animator && animator->GetBool("Work");
  work_ += ((working ? 1.0f : 0.0f) - work_) * std::min(1.0f, dt * 3);
  // Time runs at the pace of the work weight, so the wheel spins up, slows to a halt and later
  // resumes from the angle where it stopped.
  time_ += dt * work_;
  // At full work this is 140° a second, a turn in about 2.6 s.
  if (hb::SceneObject* w = wheel.get()) w->transform.localRotation = hb::Quat::Euler(0, 0, -time_ * 140.0f);
  if (hb::SceneObject* b = building.get()) {
    // A busy little building thumps along with its machine.
    const float thump = std::fabs(std::sin(time_ * 5.0f)) * 0.03f * work_;
    // At most the building gets 3% lower and 1.5% wider, and the scale returns to 1 as the weight
    // fades. Wheel, smoke and sign hang under the building and are squashed along with it.
    b->transform.localScale = {1 + thump * 0.5f, 1 - thump, 1 + thump * 0.5f};
  }
  // Smoke follows the animator's flag directly and not the eased weight, so it is told to stop
  // while the wheel is still running down. Checking isEmitting limits Play and Stop to the
  // changes.
  if (hb::ParticleEffect* s = smoke.get()) {
    if (working && !s->isEmitting()) s->Play();
    if (!working && s->isEmitting()) s->Stop();
  }
}

hb::Template TimerRingTemplate() {
  static const hb::Template t("TimerRing", [](hb::SceneObject& root) {
    auto* canvas = root.AddComponent<hb::Canvas>();
    canvas->mode = hb::CanvasMode::World;
    auto* rt = root.AddComponent<hb::RectTransform>();
    rt->sizeDelta = {100, 100};
    // The canvas is 100 units wide, so this scale makes the ring 1.4 wide in the world.
    root.transform.localScale = {0.014f, 0.014f, 0.014f};
    // Turned to face the follow camera (pitched 50° down, looking toward −z),
    // its front and right matching the screen's.
    root.transform.localRotation = hb::Quat::Euler(50, 180, 0);
    // Has to be created before the other child, since users of the ring look for the radial image
    // in the first one.
    hb::SceneObject* fill = hb::Engine::Get().CreateObject("Fill", &root);
    auto* frt = fill->AddComponent<hb::RectTransform>();
    frt->sizeDelta = {100, 100};
    auto* img = fill->AddComponent<hb::Image>(Color::Hex(0x7CE35A), "ring");
    img->fillMethod = hb::ImageFill::Radial;
    img->fillAmount = 0;
    img->raycastTarget = false;
    // Sits inside the ring at 64% of its width and shows a hand sprite.
    hb::SceneObject* back = hb::Engine::Get().CreateObject("Track", &root);
    auto* brt = back->AddComponent<hb::RectTransform>();
    brt->sizeDelta = {64, 64};
    auto* dot = back->AddComponent<hb::Image>(Color{1, 1, 1, 0.85f});
    dot->sprite = "hand";
    dot->preserveAspect = true;
    dot->raycastTarget = false;
  });
  return t;
}

hb::Template DustTrailTemplate() {
  static const hb::Template t("DustTrail", [](hb::SceneObject& root) {
    auto* fx = root.AddComponent<hb::ParticleEffect>();
    fx->loop = false;
    fx->duration = 0.05f;
    // Nothing is emitted continuously; the whole puff is the burst of 3. The cap of 6 below leaves
    // room for two such bursts at once.
    fx->rate = 0;
    fx->burst = 3;
    fx->lifetime = 0.45f;
    fx->speed = 0.5f;
    fx->spread = 0.6f;
    fx->gravity = -0.4f;
    fx->startSize = 0.28f;
    fx->endSize = 0.05f;
    fx->startColor = Color{0.86f, 0.78f, 0.62f, 0.75f};
    // Same colour as at the start with zero alpha, so the dust fades out without changing hue.
    fx->endColor = Color{0.86f, 0.78f, 0.62f, 0};
    fx->maxParticles = 6;
  });
  return t;
}

}  // namespace world
