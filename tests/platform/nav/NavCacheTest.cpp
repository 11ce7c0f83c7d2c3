// The navigation mesh cache: a world baked once is read back on the next
// start, the same mesh to the bit; a change of the world bakes again; a
// damaged file is baked over, never trusted; a mesh shipped with the game
// stands in for the cache folder's when that has none.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/Engine.h"
#include "platform/nav/NavWorld.h"

using namespace hb;

namespace {

namespace fs = std::filesystem;

struct CacheDir {
  fs::path dir =
      fs::temp_directory_path() / ("hb_navcache_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                   "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
  CacheDir() {
    fs::remove_all(dir);
    NavWorld::cacheDirectory = dir.string();
  }
  ~CacheDir() {
    NavWorld::cacheDirectory.clear();
    fs::remove_all(dir);
  }
  std::vector<fs::path> Files() const {
    std::vector<fs::path> out;
    if (fs::exists(dir))
      for (auto& e : fs::directory_iterator(dir)) out.push_back(e.path());
    return out;
  }
};

// A 20 x 20 ground with a wall of length `wall` across x = 0; returns the path round it.
struct World {
  Engine e;
  explicit World(float wall) {
    SceneObject* g = e.CreateObject("ground");
    g->transform.localPosition = {0, -0.1f, 0};
    g->AddComponent<NavSurface>()->size = {20, 0.2f, 20};
    SceneObject* w = e.CreateObject("wall");
    w->transform.localPosition = {0, 1, 0};
    w->AddComponent<NavObstacle>()->size = {1, 2, wall};
  }
  NavWorld& nav() { return e.System<NavWorld>(); }
  std::vector<Vec3> Path() { return nav().FindPath({-6, 0, 0}, {6, 0, 0}); }
};

}  // namespace

TEST(NavCache, SecondBakeOfTheSameWorldReadsTheSameMeshBack) {
  CacheDir cache;
  std::vector<Vec3> baked;
  int polys = 0;
  {
    World w(12);
    ASSERT_TRUE(w.nav().Bake());
    EXPECT_FALSE(w.nav().lastBakeFromCache());
    baked = w.Path();
    polys = w.nav().polygonCount();
  }
  ASSERT_EQ(cache.Files().size(), 1u);
  World again(12);
  ASSERT_TRUE(again.nav().Bake());
  EXPECT_TRUE(again.nav().lastBakeFromCache());
  EXPECT_EQ(again.nav().polygonCount(), polys);
  std::vector<Vec3> read = again.Path();
  ASSERT_EQ(read.size(), baked.size());
  ASSERT_GT(read.size(), 2u) << "the path goes round the wall";
  for (size_t i = 0; i < read.size(); ++i) EXPECT_EQ(read[i], baked[i]) << "corner " << i;

  // Another world is another key: baked, and kept beside the first.
  World other(8);
  ASSERT_TRUE(other.nav().Bake());
  EXPECT_FALSE(other.nav().lastBakeFromCache());
  EXPECT_EQ(cache.Files().size(), 2u);
}

TEST(NavCache, DamagedFilesAreBakedOverAndNothingIsCachedWithoutAFolder) {
  CacheDir cache;
  { ASSERT_TRUE(World(12).nav().Bake()); }
  ASSERT_EQ(cache.Files().size(), 1u);
  const fs::path file = cache.Files()[0];
  const auto size = fs::file_size(file);
  // Cut short, garbage after a good header, garbage deep in a tile's data
  // (where every field before it reads well): each is logged and baked again.
  for (int damage = 0; damage < 3; ++damage) {
    if (damage == 0) {
      fs::resize_file(file, size / 2);
    } else {
      std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
      f.seekp(damage == 1 ? 32 : std::streamoff(size) - 200);
      std::string junk(64, '\x5a');
      f.write(junk.data(), std::streamsize(junk.size()));
    }
    World w(12);
    ASSERT_TRUE(w.nav().Bake()) << "damage " << damage;
    EXPECT_FALSE(w.nav().lastBakeFromCache()) << "damage " << damage;
    EXPECT_GT(w.Path().size(), 2u);
    EXPECT_EQ(fs::file_size(file), size) << "rewritten whole";
  }
  NavWorld::cacheDirectory.clear();
  World w(10);
  ASSERT_TRUE(w.nav().Bake());
  EXPECT_FALSE(w.nav().lastBakeFromCache());
  EXPECT_EQ(cache.Files().size(), 1u);
}

TEST(NavCache, AMeshShippedWithTheGameIsReadWhenTheCacheFolderHasNone) {
  CacheDir cache;
  const fs::path shipped = cache.dir.string() + "_shipped";
  fs::remove_all(shipped);
  std::vector<Vec3> baked;
  {
    World w(12);
    ASSERT_TRUE(w.nav().Bake());
    baked = w.Path();
  }
  ASSERT_EQ(cache.Files().size(), 1u);
  fs::create_directories(shipped);
  const fs::path file = shipped / cache.Files()[0].filename();
  fs::rename(cache.Files()[0], file);
  NavWorld::shippedDirectory = shipped.string();
  {
    World w(12);
    ASSERT_TRUE(w.nav().Bake());
    EXPECT_TRUE(w.nav().lastBakeFromCache());
    EXPECT_EQ(w.Path(), baked);
    EXPECT_TRUE(cache.Files().empty()) << "read in place, not copied";
  }
  // A damaged shipped file is baked over in the cache folder; the shipped
  // folder is never written.
  const auto size = fs::file_size(file);
  fs::resize_file(file, size / 2);
  {
    World w(12);
    ASSERT_TRUE(w.nav().Bake());
    EXPECT_FALSE(w.nav().lastBakeFromCache());
    EXPECT_EQ(w.Path(), baked);
  }
  EXPECT_EQ(fs::file_size(file), size / 2);
  EXPECT_EQ(cache.Files().size(), 1u);
  NavWorld::shippedDirectory.clear();
  fs::remove_all(shipped);
}
