#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "platform/core/Engine.h"
#include "platform/nav/NavAgent.h"
#include "platform/nav/NavWorld.h"
#include "platform/physics/CharacterMover.h"

using namespace hb;

namespace {

constexpr float kGround = -1.27f;
constexpr double kFrame = 1.0 / 60.0;

// A 20 x 20 ground whose top is at kGround, with a wall across x = 0 from
// z = -6 to 6 (a gap of 4 units at either end).
struct Yard {
  Engine e;
  SceneObject* wall;
  Yard() {
    SceneObject* g = e.CreateObject("ground");
    g->transform.localPosition = {0, kGround - 0.1f, 0};
    g->AddComponent<NavSurface>()->size = {20, 0.2f, 20};
    wall = e.CreateObject("wall");
    wall->transform.localPosition = {0, kGround + 1, 0};
    wall->AddComponent<NavObstacle>()->size = {1, 2, 12};
  }
  NavWorld& nav() { return e.System<NavWorld>(); }
  NavAgent* Agent(Vec3 p) {
    SceneObject* o = e.CreateObject("walker");
    o->transform.localPosition = p;
    return o->AddComponent<NavAgent>();
  }
  static bool Arrived(const NavAgent& a) {
    return a.remainingDistance() <= a.stoppingDistance && !a.pathPending() && (!a.hasPath() || a.velocity() == Vec3{});
  }
  static bool InWall(Vec3 p, float margin) { return std::fabs(p.x) < 0.5f + margin && std::fabs(p.z) < 6 + margin; }
};

}  // namespace

TEST(Nav, AgentWalksAroundTheWallAndArrives) {
  for (float stopping : {0.0f, 1.0f}) {
    Yard y;
    NavAgent* a = y.Agent({-6, kGround, 0});
    a->stoppingDistance = stopping;
    EXPECT_TRUE(std::isinf(a->remainingDistance()));
    EXPECT_TRUE(a->SetDestination({6, kGround, 0}));
    EXPECT_TRUE(a->pathPending());
    EXPECT_FALSE(Yard::Arrived(*a));
    y.e.Frame(kFrame);
    EXPECT_TRUE(y.nav().hasMesh());
    EXPECT_TRUE(a->hasPath());
    // The way round the wall's end is longer than the straight 12 units.
    EXPECT_GT(a->remainingDistance(), 16.0f);
    float last = a->remainingDistance(), maxZ = 0;
    bool arrived = false;
    for (int f = 0; f < 60 * 20 && !arrived; ++f) {
      y.e.Frame(kFrame);
      Vec3 p = a->transform().position();
      maxZ = std::max(maxZ, std::fabs(p.z));
      ASSERT_FALSE(Yard::InWall(p, 0.3f)) << ToString(p);
      EXPECT_LE(a->remainingDistance(), last + 0.2f);
      if (f == 90) {  // walking steadily: the object faces its motion
        ASSERT_GT(a->velocity().Length(), 1.0f);
        EXPECT_GT(Dot(a->transform().forward(), a->velocity().Normalized()), 0.95f);
      }
      last = a->remainingDistance();
      arrived = Yard::Arrived(*a);
    }
    ASSERT_TRUE(arrived) << "stopping " << stopping;
    EXPECT_GT(maxZ, 6.0f);
    EXPECT_LE(a->remainingDistance(), stopping);
    EXPECT_EQ(a->velocity(), Vec3{});
    EXPECT_FALSE(a->hasPath());
    Vec3 p = a->transform().position();
    EXPECT_NEAR(Distance(p, {6, kGround, 0}), 0, stopping + 0.1f);
    EXPECT_FLOAT_EQ(p.y, kGround);  // stands on the ground's top, not on a voxel step
    // Repeating the destination keeps it arrived; the object stays put.
    a->SetDestination({6, kGround, 0});
    y.e.RunFor(0.5);
    EXPECT_TRUE(Yard::Arrived(*a));
    EXPECT_EQ(a->transform().position(), p);
  }
}

TEST(Nav, SamplePositionFindsTheNearestMeshPoint) {
  Yard y;
  Vec3 out;
  // On open ground: the same point, on the ground's top.
  ASSERT_TRUE(y.nav().SamplePosition({3, kGround + 0.5f, 3}, 1.0f, &out));
  EXPECT_NEAR(out.x, 3, 1e-3);
  EXPECT_NEAR(out.z, 3, 1e-3);
  EXPECT_FLOAT_EQ(out.y, kGround);
  // Inside the wall: pushed out beside it, an agent radius clear.
  ASSERT_TRUE(y.nav().SamplePosition({0.1f, kGround, 2}, 2.0f, &out));
  EXPECT_GE(std::fabs(out.x), 0.5f + 0.3f);
  EXPECT_NEAR(out.z, 2, 0.3);
  // Too far from any walkable point.
  EXPECT_FALSE(y.nav().SamplePosition({0, kGround, 2}, 0.2f, &out));
  EXPECT_FALSE(y.nav().SamplePosition({40, kGround, 0}, 5.0f, &out));
}

TEST(Nav, ObstacleSwitchedOnRebakesBeforeTheNextQuery) {
  Yard y;
  y.wall->SetActive(false);
  EXPECT_EQ(y.nav().FindPath({-6, kGround, 0}, {6, kGround, 0}).size(), 2u);  // straight across
  y.wall->SetActive(true);
  auto path = y.nav().FindPath({-6, kGround, 0}, {6, kGround, 0});
  ASSERT_GT(path.size(), 2u);
  for (Vec3 p : path) EXPECT_FALSE(Yard::InWall(p, 0.3f)) << ToString(p);
}

TEST(Nav, MoverSlidesAlongTheWallAndNeverCrossesIt) {
  Yard y;
  SceneObject* o = y.e.CreateObject("player");
  o->transform.localPosition = {-3, kGround, 0};
  CharacterMover* m = o->AddComponent<CharacterMover>();
  // Pushing right and a little forward: blocked in x, sliding in z.
  for (int f = 0; f < 200; ++f) {
    Vec3 before = o->transform.position();
    y.e.Frame(kFrame);
    m->Move(Vec3{1.0f, 0, 0.25f} * (6.0f * float(kFrame)));
    Vec3 p = o->transform.position();
    ASSERT_LT(p.x, -0.5f) << "frame " << f << " " << ToString(p);
    ASSERT_GE(p.z, before.z - 1e-4f);
    EXPECT_TRUE(m->isGrounded());
  }
  EXPECT_GT(o->transform.position().z, 2.0f);
  EXPECT_GT(o->transform.position().x, -1.2f);  // it reached the wall
  // A fast move straight through the wall is stopped on this side.
  o->transform.localPosition = {-2, kGround, 0};
  m->Move({5, 0, 0});
  EXPECT_LT(o->transform.position().x, -0.5f);
  EXPECT_FLOAT_EQ(o->transform.position().y, kGround);
}

TEST(Nav, MoverFallsOntoTheMeshAndMovesFreelyWithoutOne) {
  {
    Yard y;
    SceneObject* o = y.e.CreateObject("player");
    o->transform.localPosition = {2, kGround + 1, 2};
    CharacterMover* m = o->AddComponent<CharacterMover>();
    float vy = 0;
    int airborneFrames = 0;
    for (int f = 0; f < 120; ++f) {
      y.e.Frame(kFrame);
      vy = m->isGrounded() ? 0 : vy - 20.0f * float(kFrame);  // the caller's gravity
      m->Move(Vec3{0, vy, 0} * float(kFrame));
      airborneFrames += !m->isGrounded();
    }
    EXPECT_GT(airborneFrames, 5);
    EXPECT_TRUE(m->isGrounded());
    EXPECT_FLOAT_EQ(o->transform.position().y, kGround);
    m->SetEnabled(false);
    EXPECT_EQ(m->Move({1, 0, 0}), Vec3{});
  }
  {
    Engine e;  // no ground at all
    SceneObject* o = e.CreateObject("player");
    o->transform.localPosition = {0, 3, 0};
    CharacterMover* m = o->AddComponent<CharacterMover>();
    e.Frame(0.02);
    Vec3 moved = m->Move({1, -5, 2});
    EXPECT_EQ(moved, (Vec3{1, 0, 2}));
    EXPECT_EQ(o->transform.position(), (Vec3{1, 3, 2}));
    EXPECT_TRUE(m->isGrounded());
    EXPECT_NEAR(m->velocity().x, 50.0f, 1e-3);
  }
}

TEST(Nav, DisabledAgentLeavesTheCrowdAndIsReaddedWhereItStands) {
  Yard y;
  NavAgent* a = y.Agent({-6, kGround, -8});
  a->SetDestination({6, kGround, -8});
  y.e.RunFor(0.5);
  ASSERT_TRUE(a->isOnNavMesh());
  ASSERT_GT(Distance(a->velocity(), {}), 0.5f);

  a->SetEnabled(false);
  EXPECT_FALSE(a->isOnNavMesh());
  EXPECT_FALSE(a->hasPath());
  EXPECT_EQ(a->velocity(), Vec3{});
  Vec3 held = a->transform().position();
  y.e.RunFor(0.5);
  EXPECT_EQ(a->transform().position(), held);  // nothing moves it while disabled
  EXPECT_FALSE(a->SetDestination({6, kGround, 8}));

  a->transform().SetPosition({-4, kGround, 7});
  a->SetEnabled(true);
  EXPECT_TRUE(a->isOnNavMesh());
  EXPECT_NEAR(Distance(a->transform().position(), {-4, kGround, 7}), 0, 0.05f);
  a->SetDestination({4, kGround, 7});
  for (int f = 0; f < 60 * 10 && !Yard::Arrived(*a); ++f) y.e.Frame(kFrame);
  EXPECT_TRUE(Yard::Arrived(*a));
  EXPECT_NEAR(Distance(a->transform().position(), {4, kGround, 7}), 0, 0.1f);

  // Stopped: held in place with no velocity; reset: no path, distance unknown.
  a->SetDestination({-4, kGround, 7});
  y.e.RunFor(0.3);
  a->isStopped = true;
  y.e.Frame(kFrame);
  Vec3 stoppedAt = a->transform().position();
  y.e.RunFor(0.3);
  EXPECT_LT(Distance(a->transform().position(), stoppedAt), 0.05f);
  EXPECT_EQ(a->velocity(), Vec3{});
  EXPECT_TRUE(a->hasPath());
  a->ResetPath();
  EXPECT_FALSE(a->hasPath());
  EXPECT_TRUE(std::isinf(a->remainingDistance()));
}

// Walkers on a collision course plan round each other; a walker whose way
// meets nobody's keeps to its straight line, even passing near others (the
// crowd's avoidance would make it weave).
TEST(Nav, WalkersSteerRoundOnlyThoseTheyWouldMeet) {
  struct Case {
    const char* name;
    Vec3 fromA, toA, fromB;
    std::optional<Vec3> toB;  // none: B stands
    bool meet;
  };
  const Case cases[] = {
      {"head on", {-6, kGround, -8}, {6, kGround, -8}, {6, kGround, -8.1f}, Vec3{-6, kGround, -8.1f}, true},
      {"crossing", {-6, kGround, -8}, {6, kGround, -8}, {3, kGround, 1}, Vec3{3, kGround, -9.5f}, true},
      {"passing one who stands", {-6, kGround, -8}, {6, kGround, -8}, {0, kGround, -9.5f}, std::nullopt, false},
      {"following one ahead", {-8, kGround, -8}, {2, kGround, -8}, {-6, kGround, -8}, Vec3{9, kGround, -8}, false},
  };
  for (const Case& c : cases) {
    Yard y;
    NavAgent* a = y.Agent(c.fromA);
    NavAgent* b = y.Agent(c.fromB);
    if (!c.meet) a->separationWeight = b->separationWeight = 0;  // keeping apart is not avoiding
    a->SetDestination(c.toA);
    if (c.toB) b->SetDestination(*c.toB);
    float closest = 1e9f, offLine = 0;
    auto done = [&] { return Yard::Arrived(*a) && (!c.toB || Yard::Arrived(*b)); };
    for (int f = 0; f < 60 * 10 && !done(); ++f) {
      y.e.Frame(kFrame);
      Vec3 pa = a->transform().position(), pb = b->transform().position();
      closest = std::min(closest, Distance(Vec3{pa.x, 0, pa.z}, Vec3{pb.x, 0, pb.z}));
      offLine = std::max(offLine, std::fabs(pa.z - c.fromA.z));
    }
    EXPECT_TRUE(done()) << c.name;
    if (c.meet) {
      // They swerve in time and never touch (two radii are 0.8); bumping
      // shoulders and pushing through left them about 0.75 apart.
      EXPECT_GT(closest, 1.0f) << c.name;
    } else {
      EXPECT_LT(offLine, 1e-3f) << c.name;
    }
  }
}

// A 64 x 64 ground in tiles of 25.6 units (tile x covers [25.6 x, 25.6 (x + 1))),
// with a few obstacles about. A change bakes again only the tiles it reaches,
// and what comes out is the mesh a bake of the changed world from nothing gives.
TEST(NavTiles, AChangeBakesOnlyTheTilesItReachesIntoAndMatchesAFreshBake) {
  struct Field {
    Engine e;
    std::vector<SceneObject*> blocks;
    Field() {
      SceneObject* g = e.CreateObject("ground");
      g->transform.localPosition = {0, kGround - 0.1f, 0};
      g->AddComponent<NavSurface>()->size = {64, 0.2f, 64};
      const Vec3 spots[] = {{-20, 0, -20}, {-6, 0, 6.4f}, {6.4f, 0, 0}, {20, 0, -6}};
      for (Vec3 s : spots) Block(s, {2, 2, 6});
    }
    SceneObject* Block(Vec3 at, Vec3 size) {
      SceneObject* o = e.CreateObject("block");
      o->transform.localPosition = {at.x, kGround + 1, at.z};
      o->AddComponent<NavObstacle>()->size = size;
      blocks.push_back(o);
      return o;
    }
    NavWorld& nav() { return e.System<NavWorld>(); }
  };
  const std::pair<Vec3, Vec3> trips[] = {
      {{-30, kGround, -30}, {30, kGround, 30}}, {{-25, kGround, -20}, {-15, kGround, -20}},
      {{-6, kGround, 0}, {-6, kGround, 12}},    {{0, kGround, 0}, {12, kGround, 0}},
      {{18, kGround, 18}, {22, kGround, 22}},   {{30, kGround, -30}, {-30, kGround, 30}},
  };
  auto paths = [&](Field& f) {
    std::vector<std::vector<Vec3>> out;
    for (auto& [a, b] : trips) out.push_back(f.nav().FindPath(a, b));
    return out;
  };

  Field f;
  ASSERT_TRUE(f.nav().Bake());
  const int all = f.nav().tileCount();
  EXPECT_EQ(all, 16);  // 4 x 4 tiles cover -32 ... 32
  EXPECT_EQ(f.nav().lastBakeTilesBuilt(), all);
  EXPECT_TRUE(f.nav().Bake());
  EXPECT_EQ(f.nav().lastBakeTilesBuilt(), 0) << "nothing changed, nothing baked";

  // Inside one tile, clear of its border: that tile alone.
  f.Block({19.2f, 0, 19.2f}, {2, 2, 2});
  ASSERT_TRUE(f.nav().Bake());
  EXPECT_EQ(f.nav().lastBakeTilesBuilt(), 1);
  // Across the corner of four tiles, and the obstacle at x = 6.4 taken away
  // (it straddles z = 0): those four and one more.
  f.Block({25.6f, 0, 25.6f}, {1, 2, 1});
  f.blocks[2]->SetActive(false);
  ASSERT_TRUE(f.nav().Bake());
  EXPECT_EQ(f.nav().lastBakeTilesBuilt(), 5);

  Field fresh;
  fresh.Block({19.2f, 0, 19.2f}, {2, 2, 2});
  fresh.Block({25.6f, 0, 25.6f}, {1, 2, 1});
  fresh.blocks[2]->SetActive(false);
  ASSERT_TRUE(fresh.nav().Bake());
  EXPECT_EQ(fresh.nav().polygonCount(), f.nav().polygonCount());
  const auto kept = paths(f), baked = paths(fresh);
  for (size_t i = 0; i < kept.size(); ++i) {
    ASSERT_GE(baked[i].size(), 2u) << "trip " << i;
    EXPECT_EQ(kept[i], baked[i]) << "trip " << i;
  }
  // The way past the first obstacle goes round it, not through.
  ASSERT_GT(baked[1].size(), 2u);
  for (Vec3 p : baked[1]) EXPECT_FALSE(std::fabs(p.x + 20) < 1.2f && std::fabs(p.z + 20) < 3.2f) << ToString(p);
}

// A pocket walled in on every side, too small to be a region of its own, on
// the line between two tiles: each tile keeps its half (it reaches the
// tile's edge), but nothing may snap onto it, as on a mesh baked whole.
TEST(NavTiles, APocketTooSmallToWalkIsNoGroundAcrossATileEdge) {
  for (bool walled : {true, false}) {
    Engine e;
    SceneObject* g = e.CreateObject("ground");
    g->transform.localPosition = {0, kGround - 0.1f, 0};
    g->AddComponent<NavSurface>()->size = {20, 0.2f, 20};
    // Clear inside: 1.5 across x (on x = 0, the tiles' edge) by 1.1 along z.
    auto wall = [&](Vec3 at, Vec3 size) {
      SceneObject* o = e.CreateObject("wall");
      o->transform.localPosition = {at.x, kGround + 1, at.z};
      o->AddComponent<NavObstacle>()->size = size;
    };
    const float z = 5;
    wall({-1.25f, 0, z}, {1, 2, 3.1f});
    wall({1.25f, 0, z}, {1, 2, 3.1f});
    if (walled) wall({0, 0, z - 1.05f}, {1.5f, 2, 1});
    wall({0, 0, z + 1.05f}, {1.5f, 2, 1});
    NavWorld& nav = e.System<NavWorld>();
    ASSERT_TRUE(nav.Bake());
    Vec3 at;
    EXPECT_TRUE(nav.SamplePosition({6, kGround, -6}, 0.3f, &at));
    // Open at one end, the pocket is part of the yard and walkable.
    EXPECT_EQ(nav.SamplePosition({0, kGround, z}, 0.3f, &at), !walled) << (walled ? "walled" : "open");
  }
}

// Open ground round a few boxes is a few large polygons, not fans of thin
// ones from every corner (29 here, against 13): each polygon a walker's
// corridor crosses costs the crowd's corner search and move step, every update.
TEST(Nav, OpenGroundRoundObstaclesIsAFewLargePolygons) {
  Engine e;
  // Within one tile, so tile edges cut nothing.
  SceneObject* g = e.CreateObject("ground");
  g->transform.localPosition = {12.8f, kGround - 0.1f, 12.8f};
  g->AddComponent<NavSurface>()->size = {24, 0.2f, 24};
  const Vec3 boxes[][2] = {
      {{6, 0, 6}, {2, 2, 2}}, {{18, 0, 8}, {4, 2, 1}}, {{9, 0, 18}, {1, 2, 5}}, {{19, 0, 19}, {3, 2, 3}}};
  for (const auto& b : boxes) {
    SceneObject* o = e.CreateObject("box");
    o->transform.localPosition = {b[0].x, kGround + 1, b[0].z};
    o->AddComponent<NavObstacle>()->size = b[1];
  }
  NavWorld& nav = e.System<NavWorld>();
  ASSERT_TRUE(nav.Bake());
  EXPECT_EQ(nav.tileCount(), 1);
  EXPECT_LE(nav.polygonCount(), 20);
  // Still the same ground: across the yard between the boxes, a straight walk.
  const std::vector<Vec3> path = nav.FindPath({1, kGround, 12}, {24, kGround, 12});
  ASSERT_EQ(path.size(), 2u);
}
