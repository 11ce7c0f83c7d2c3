// The ground is left out of the drawing only where a floor hides it for
// good: every hole the world cuts in the terrain lies wholly under the top of
// an opaque floor laid on the ground.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Terrain.h"
#include "platform/store/SettingsStore.h"
#include "world/Environment.h"
#include "world/Sections.h"

namespace {

using hb::Vec3;

// Whether an upward face of the renderer's mesh covers the point (x, z) above
// the ground.
bool Covers(const hb::MeshRenderer& mr, float x, float z) {
  const hb::Mat4 m = mr.transform().WorldMatrix();
  const hb::MeshData& d = *mr.mesh;
  // Three indices make a triangle; a remainder too short for one is skipped, which also keeps the
  // reads in range.
  for (size_t t = 0; t + 2 < d.indices.size(); t += 3) {
    const Vec3 a = m.TransformPoint(d.vertices[d.indices[t]].position);
    const Vec3 b = m.TransformPoint(d.vertices[d.indices[t + 1]].position);
    const Vec3 c = m.TransformPoint(d.vertices[d.indices[t + 2]].position);
    // All three corners must be above the ground, so a face that touches or dips below it covers
    // nothing, even where part of it is higher.
    if (std::min({a.y, b.y, c.y}) <= world::kGroundY) continue;
    // The sign tells on which side of the edge p-q the point lies, seen from above. For corners
    // (0,0), (4,0), (0,4) in x and z, the point (1,1) gives 4, 8, 4 and is inside; (5,1) gives 4,
    // -8, 8 and is outside.
    auto side = [&](Vec3 p, Vec3 q) { return (q.x - p.x) * (z - p.z) - (q.z - p.z) * (x - p.x); };
    const float s0 = side(a, b), s1 = side(b, c), s2 = side(c, a);
    // Either sign will do, so the winding does not matter, and a zero counts a point on an edge as
    // covered.
    if ((s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0)) return true;
  }
  return false;
}

TEST(GroundHoles, EveryHoleLiesUnderAnOpaqueFloor) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("haybrook-ground-holes-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  hb::SettingsStore::Get().Open(dir.string());
  {
    // The engine's scope ends before the folder is removed below.
    hb::Engine engine;
    engine.System<hb::AudioSystem>();
    engine.System<hb::Input>();
    world::RegisterScenes(engine);
    engine.LoadScene("Haybrook");
    engine.Frame(1.0 / 60);
    std::vector<hb::Terrain*> terrains = engine.FindAll<hb::Terrain>();
    ASSERT_EQ(terrains.size(), 1u);
    const hb::TerrainData& data = *terrains[0]->terrainData;
    // Holes are stored relative to the terrain, so this offset is added before they are compared
    // with floors in world space.
    const Vec3 o = terrains[0]->transform().position();
    // The floors: opaque, flat and low on the ground.
    struct Floor {
      const hb::MeshRenderer* renderer;
      Vec3 lo, hi;
    };
    std::vector<Floor> floors;
    for (const hb::MeshRenderer* mr : engine.FindAll<hb::MeshRenderer>()) {
      // Covers reads vertices and indices, so meshes without readable data are dropped here.
      if (!mr->enabled() || !mr->mesh || mr->color.a < 0.999f || !hb::Meshes::Readable(*mr->mesh)) continue;
      const hb::Mat4 m = mr->transform().WorldMatrix();
      // A turned object can swap the two corners, so the lower and higher of each axis are picked
      // again below.
      const Vec3 lo = m.TransformPoint(mr->mesh->boundsMin), hi = m.TransformPoint(mr->mesh->boundsMax);
      if (std::max(lo.y, hi.y) < world::kGroundY + 0.3f && std::min(lo.y, hi.y) < world::kGroundY + 0.05f)
        floors.push_back(
            {mr, {std::min(lo.x, hi.x), 0, std::min(lo.z, hi.z)}, {std::max(lo.x, hi.x), 0, std::max(lo.z, hi.z)}});
    }
    // Without this an empty list would skip the loop and check no hole.
    ASSERT_GE(data.holes().size(), 5u) << "the roads, the path, the shop floor and the lanes";
    bool shopFloor = false;
    for (const hb::TerrainData::Hole& h : data.holes()) {
      const float x0 = h.minX + o.x, x1 = h.maxX + o.x, z0 = h.minZ + o.z, z1 = h.maxZ + o.z;
      shopFloor |= x0 < world::kShopCenter.x && world::kShopCenter.x < x1 && z0 < world::kShopCenter.z &&
                   world::kShopCenter.z < z1;
      // Points over the hole, its edges a hair inside.
      const int nx = std::max(2, int((x1 - x0) / 0.5f)), nz = std::max(2, int((z1 - z0) / 0.5f));
      int bare = 0;
      // Steps are about half a unit, at least two per side: a side of 10.2 gives 20 steps and 21
      // points.
      for (int i = 0; i <= nx; ++i)
        for (int k = 0; k <= nz; ++k) {
          const float x = x0 + 1e-3f + (x1 - x0 - 2e-3f) * float(i) / float(nx);
          const float z = z0 + 1e-3f + (z1 - z0 - 2e-3f) * float(k) / float(nz);
          // The cheap box test comes first, since Covers transforms triangle after triangle. Each
          // point may find a different floor, so several floors together can cover one hole.
          if (std::none_of(floors.begin(), floors.end(), [&](const Floor& f) {
                return f.lo.x <= x && x <= f.hi.x && f.lo.z <= z && z <= f.hi.z && Covers(*f.renderer, x, z);
              }))
            ++bare;
        }
      EXPECT_EQ(bare, 0) << "points of the hole from " << x0 << ", " << z0 << " to " << x1 << ", " << z1
                         << " with no floor over them";
    }
    EXPECT_TRUE(shopFloor) << "the ground under the shop floor is left out";
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
