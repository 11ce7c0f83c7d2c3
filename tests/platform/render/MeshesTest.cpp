#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "platform/render/MeshRenderer.h"

namespace {

using hb::MeshPtr;
using hb::Vec3;

struct Shape {
  const char* name;
  MeshPtr mesh;
  Vec3 min, max;
};

// Normals are kept to 10 bits a component (unit length within that), colours
// to 8 bits a channel (half a step off at most).
constexpr float kNormalLengthError = 2e-3f;
constexpr float kColourError = 0.501f / 255;

// Every face must be flat (all three corners share the face normal), unit
// length, and wind counter-clockwise about the outward normal.
void ExpectWellFormed(const hb::MeshData& m, const char* name) {
  ASSERT_FALSE(m.vertices.empty()) << name;
  ASSERT_EQ(m.indices.size() % 3, 0u) << name;
  for (const auto& v : m.vertices) EXPECT_NEAR(v.normal.Length(), 1.0f, kNormalLengthError) << name;
  for (size_t i = 0; i < m.indices.size(); i += 3) {
    const auto& a = m.vertices[m.indices[i]];
    const auto& b = m.vertices[m.indices[i + 1]];
    const auto& c = m.vertices[m.indices[i + 2]];
    Vec3 n = hb::Cross(b.position - a.position, c.position - a.position);
    ASSERT_GT(n.Length(), 1e-7f) << name << " degenerate triangle " << i / 3;
    EXPECT_GT(hb::Dot(n.Normalized(), a.normal), 0.99f) << name << " triangle " << i / 3;
    // Convex shapes around the origin: the face points away from the centre.
    Vec3 centroid = (a.position + b.position + c.position) / 3.0f;
    EXPECT_GT(hb::Dot(centroid, a.normal), 0.0f) << name << " inward face " << i / 3;
  }
}

TEST(Meshes, ShapesAreClosedFlatShadedAndSizedAsDocumented) {
  const Shape shapes[] = {
      {"box", hb::Meshes::Box(), {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
      {"bevel box", hb::Meshes::BevelBox(0.1f), {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
      {"cylinder", hb::Meshes::Cylinder(12), {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
      {"cone", hb::Meshes::Cone(12), {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
      {"sphere", hb::Meshes::Sphere(10), {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
      {"capsule", hb::Meshes::Capsule(12), {-0.5f, -1.0f, -0.5f}, {0.5f, 1.0f, 0.5f}},
  };
  for (const Shape& s : shapes) {
    SCOPED_TRACE(s.name);
    ExpectWellFormed(*s.mesh, s.name);
    // A ring of 12 (or 10) segments reaches the full radius on x; on z a
    // segment count that is no multiple of 4 stops just short of it.
    EXPECT_NEAR(s.mesh->boundsMin.x, s.min.x, 1e-4f);
    EXPECT_NEAR(s.mesh->boundsMax.x, s.max.x, 1e-4f);
    EXPECT_NEAR(s.mesh->boundsMin.y, s.min.y, 1e-4f);
    EXPECT_NEAR(s.mesh->boundsMax.y, s.max.y, 1e-4f);
    EXPECT_NEAR(s.mesh->boundsMin.z, s.min.z, 0.03f);
    EXPECT_NEAR(s.mesh->boundsMax.z, s.max.z, 0.03f);
  }
}

TEST(Meshes, PlaneFacesUpAndShapesAreShared) {
  MeshPtr p = hb::Meshes::Plane();
  for (const auto& v : p->vertices) EXPECT_EQ(v.normal, (Vec3{0, 1, 0}));
  const auto& a = p->vertices[p->indices[0]].position;
  const auto& b = p->vertices[p->indices[1]].position;
  const auto& c = p->vertices[p->indices[2]].position;
  EXPECT_GT(hb::Cross(b - a, c - a).y, 0);
  EXPECT_EQ(hb::Meshes::Box(), hb::Meshes::Box());
  EXPECT_EQ(hb::Meshes::Cylinder(8), hb::Meshes::Cylinder(8));
  EXPECT_NE(hb::Meshes::Cylinder(8), hb::Meshes::Cylinder(9));
}

TEST(Meshes, MergeBakesTransformsColoursAndKeepsMirroredPiecesOutward) {
  using hb::Mat4;
  using hb::Quat;
  hb::Color red{1, 0, 0, 1};
  MeshPtr merged = hb::Meshes::Merge({
      {hb::Meshes::Box(), Mat4::TRS({10, 0, 0}, Quat::Euler(0, 90, 0), {2, 1, 4}), red},
      // A mirrored piece: its winding must be flipped to stay outward.
      {hb::Meshes::Box(), Mat4::TRS({-10, 0, 0}, Quat{}, {-1, 1, 1}), hb::Color{0, 1, 0, 0.5f}},
  });
  size_t boxVerts = hb::Meshes::Box()->vertices.size();
  ASSERT_EQ(merged->vertices.size(), boxVerts * 2);
  // Rotated 90° about y, the 4-deep box is 4 wide in x.
  EXPECT_NEAR(merged->boundsMax.x, 12.0f, 1e-4f);
  EXPECT_NEAR(merged->boundsMin.x, -10.5f, 1e-4f);
  EXPECT_NEAR(merged->boundsMax.z, 1.0f, 1e-4f);
  EXPECT_EQ(merged->vertices[0].color, red);
  EXPECT_NEAR(merged->vertices[boxVerts].color.a, 0.5f, kColourError);
  for (size_t i = 0; i < merged->indices.size(); i += 3) {
    const auto& a = merged->vertices[merged->indices[i]];
    const auto& b = merged->vertices[merged->indices[i + 1]];
    const auto& c = merged->vertices[merged->indices[i + 2]];
    EXPECT_NEAR(a.normal.Length(), 1.0f, kNormalLengthError);
    Vec3 n = hb::Cross(b.position - a.position, c.position - a.position).Normalized();
    EXPECT_GT(hb::Dot(n, a.normal), 0.99f) << "triangle " << i / 3;
    Vec3 pieceCenter = a.position.x > 0 ? Vec3{10, 0, 0} : Vec3{-10, 0, 0};
    Vec3 centroid = (a.position + b.position + c.position) / 3.0f;
    EXPECT_GT(hb::Dot(centroid - pieceCenter, a.normal), 0.0f) << "inward face " << i / 3;
  }
}

// A mesh holds its normals and colours at the precision of the renderer's
// buffers, so one read back from them is the same to the bit: rounding it
// again changes nothing, and it stays as close to the exact values as the
// steps allow.
TEST(Meshes, NormalsAndColoursAreKeptAtTheBuffersPrecision) {
  const hb::Mat4 turn = hb::Mat4::TRS({1, 2, 3}, hb::Quat::Euler(17, 33, 51), {1, 2, 0.5f});
  const hb::Color tint{0.9f, 0.137f, 0.3333f, 0.61f};
  MeshPtr merged = hb::Meshes::Merge({{hb::Meshes::Sphere(10), turn, tint}});
  hb::MeshData again = *merged;
  hb::Meshes::RoundToBufferPrecision(again);
  ASSERT_EQ(again.vertices.size(), merged->vertices.size());
  EXPECT_EQ(std::memcmp(again.vertices.data(), merged->vertices.data(), again.vertices.size() * sizeof(hb::MeshVertex)),
            0)
      << "rounding a rounded mesh changes no bit";
  const hb::Mat4 normals = turn.Inverse();
  const MeshPtr sphere = hb::Meshes::Sphere(10);
  for (size_t i = 0; i < merged->vertices.size(); ++i) {
    const hb::MeshVertex& v = merged->vertices[i];
    const Vec3 n = sphere->vertices[i].normal;
    const Vec3 exact = Vec3{normals.At(0, 0) * n.x + normals.At(1, 0) * n.y + normals.At(2, 0) * n.z,
                            normals.At(0, 1) * n.x + normals.At(1, 1) * n.y + normals.At(2, 1) * n.z,
                            normals.At(0, 2) * n.x + normals.At(1, 2) * n.y + normals.At(2, 2) * n.z}
                           .Normalized();
    EXPECT_GT(hb::Dot(v.normal, exact), 1 - kNormalLengthError) << "vertex " << i;
    EXPECT_NEAR(v.color.r, tint.r, kColourError);
    EXPECT_NEAR(v.color.g, tint.g, kColourError);
    EXPECT_NEAR(v.color.b, tint.b, kColourError);
    EXPECT_NEAR(v.color.a, tint.a, kColourError);
  }
  // Out of range and NaN go to the nearest step, or 0.
  const struct {
    float in;
    int normal, colour;
  } steps[] = {{1, 511, 255},    {-1, -511, 0}, {3, 511, 255},         {-3, -511, 0},
               {0.5f, 256, 128}, {0, 0, 0},     {std::nanf(""), 0, 0}, {1.0f / 255, 2, 1}};
  for (const auto& c : steps) {
    EXPECT_EQ(hb::Meshes::NormalStep(c.in), c.normal) << c.in;
    EXPECT_EQ(int(hb::Meshes::ColorStep(c.in)), c.colour) << c.in;
  }
}

TEST(Meshes, EmptyMergeHasZeroBounds) {
  MeshPtr m = hb::Meshes::Merge({{nullptr, {}, {}}});
  EXPECT_TRUE(m->vertices.empty());
  EXPECT_EQ(m->boundsMin, Vec3{});
  EXPECT_EQ(m->boundsMax, Vec3{});
}

}  // namespace
