// Every product's item carries a coarse model for where it looks small, and
// the coarse model is the same thing: the same pieces in the same colours
// over the same space, with fewer triangles.
#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "game/goods/Goods.h"
#include "platform/core/Engine.h"
#include "world/GoodsCatalog.h"

namespace {

std::set<std::tuple<int, int, int>> Colours(const hb::MeshData& m) {
  std::set<std::tuple<int, int, int>> out;
  for (const hb::MeshVertex& v : m.vertices)
    out.insert({int(v.color.r * 255 + 0.5f), int(v.color.g * 255 + 0.5f), int(v.color.b * 255 + 0.5f)});
  return out;
}

TEST(GoodsModels, EachItemHasACoarseFormOfTheSameLookWithFewerTriangles) {
  hb::Engine e;
  for (const Goods* g : world::AllGoods()) {
    SCOPED_TRACE(g->productName);
    hb::SceneObject* item = hb::Instantiate(g->itemTemplate, hb::Vec3{}, hb::Quat::Identity());
    auto* r = item->GetComponent<hb::MeshRenderer>();
    ASSERT_TRUE(r && r->mesh && r->coarseMesh);
    EXPECT_GT(r->coarseBelowPixels, 0);
    const hb::MeshData &fine = *r->mesh, &coarse = *r->coarseMesh;
    ASSERT_TRUE(hb::Meshes::Readable(fine) && hb::Meshes::Readable(coarse));
    EXPECT_LE(coarse.indices.size() * 10, fine.indices.size() * 8) << "at most 80 % of the triangles";
    EXPECT_EQ(Colours(coarse), Colours(fine));
    auto axis = [](hb::Vec3 v, int k) { return k == 0 ? v.x : k == 1 ? v.y : v.z; };
    for (int k = 0; k < 3; ++k) {
      // Round parts cut with fewer facets reach a little less far out.
      const float span = axis(fine.boundsMax, k) - axis(fine.boundsMin, k);
      EXPECT_NEAR(axis(coarse.boundsMin, k), axis(fine.boundsMin, k), 0.08f * span) << "axis " << k;
      EXPECT_NEAR(axis(coarse.boundsMax, k), axis(fine.boundsMax, k), 0.08f * span) << "axis " << k;
    }
  }
}

}  // namespace
