// The navigation mesh of the world the game builds is baked in tiles; a
// character crossing from one tile into the next must walk as it would on
// ground baked in one piece. For points on either side of every tile edge,
// where the ground between is open, a path is found, runs about as straight
// as the line between them, and an agent of the crowd walks it and arrives.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "OpenedWorld.h"
#include "game/core/GameManager.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/nav/NavAgent.h"
#include "platform/nav/NavWorld.h"
#include "platform/store/SettingsStore.h"
#include "world/Environment.h"
#include "world/Sections.h"
#include "world/UnlockOrder.h"

namespace {

using hb::Vec3;

// A walkable or blocking box as the bake sees it, in world space.
struct Box {
  Vec3 at, size;
  hb::Quat rot;
};
struct Ground {
  std::vector<Box> surfaces, obstacles;
};

template <class T>
std::vector<Box> BoxesOf(hb::Engine& e) {
  std::vector<Box> out;
  for (T* c : e.FindAll<T>()) {
    if (!c->isActiveAndEnabled()) continue;
    const hb::Transform& t = c->transform();
    Vec3 s = hb::Scale(c->size, t.lossyScale());
    out.push_back({t.TransformPoint(c->center), {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)}, t.rotation()});
  }
  return out;
}

struct Stage {
  const char* name;
  int opened;    // entries 0 … opened − 1 of the unlock order
  bool adAreas;  // and every rewarded-ad area
};

// The ground and obstacles of the gameplay scene at each stage: a new game,
// then its areas opened as their pads open them (their content shown).
std::vector<Ground> WorldAt(const std::vector<Stage>& stages) {
  const auto dir = std::filesystem::temp_directory_path() / ("haybrook-tile-edges-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  hb::SettingsStore::Get().Open(dir.string());
  world_test::StoreOpenedWorld(0, 0, {}, {});
  std::vector<Ground> out;
  {
    hb::Engine e;
    hb::Random::Seed(1);
    e.System<hb::AudioSystem>();
    e.System<hb::Input>();
    world::RegisterScenes(e);
    e.LoadScene("Haybrook");
    // The record closes what is not open yet on the first frames.
    e.RunFor(0.5, 1.0 / 60);
    GameManager& gm = *GameManager::instance;
    for (const Stage& s : stages) {
      // An entry shows its pad (child 1) until it opens, then its content (child 0).
      auto open = [](hb::SceneObject* entry) {
        entry->SetActive(true);
        entry->child(1)->SetActive(false);
        entry->child(0)->SetActive(true);
      };
      for (int i = 0; i < s.opened && i < int(gm.unlockOrder.size()); ++i) open(gm.unlockOrder[size_t(i)].get());
      if (s.adAreas)
        for (auto& entry : gm.videoAdUnlockOrder) open(entry.get());
      out.push_back({BoxesOf<hb::NavSurface>(e), BoxesOf<hb::NavObstacle>(e)});
    }
  }
  hb::SettingsStore::Get().OpenInMemory();
  std::filesystem::remove_all(dir);
  return out;
}

// The same boxes in an engine of their own, with nothing else walking.
struct Field {
  hb::Engine e;
  explicit Field(const Ground& g) {
    auto make = [&](const Box& b) {
      hb::SceneObject* o = e.CreateObject("box");
      o->transform.localPosition = b.at;
      o->transform.localRotation = b.rot;
      return o;
    };
    for (const Box& b : g.surfaces) make(b)->AddComponent<hb::NavSurface>()->size = b.size;
    for (const Box& b : g.obstacles) make(b)->AddComponent<hb::NavObstacle>()->size = b.size;
  }
  hb::NavWorld& nav() { return e.System<hb::NavWorld>(); }
};

float Cross(Vec3 o, Vec3 a, Vec3 b) { return (a.x - o.x) * (b.z - o.z) - (a.z - o.z) * (b.x - o.x); }

// An obstacle's outline on the ground (convex, counter-clockwise, closed).
struct Outline {
  std::vector<Vec3> p;
  float x0 = INFINITY, z0 = INFINITY, x1 = -INFINITY, z1 = -INFINITY;
  float Distance(Vec3 q) const {
    bool inside = true;
    float best = INFINITY;
    for (size_t i = 0; i + 1 < p.size(); ++i) {
      const Vec3 a = p[i], b = p[i + 1];
      if (Cross(a, b, q) < 0) inside = false;
      const float abx = b.x - a.x, abz = b.z - a.z;
      const float t = std::clamp(((q.x - a.x) * abx + (q.z - a.z) * abz) / (abx * abx + abz * abz + 1e-12f), 0.f, 1.f);
      best = std::min(best, std::hypot(q.x - a.x - t * abx, q.z - a.z - t * abz));
    }
    return inside ? 0 : best;
  }
};

// The outlines of every obstacle that reaches down to the agents' height
// above the ground (the bake may cut fewer: pairs near those are only skipped).
std::vector<Outline> Outlines(const Ground& g, float groundY, float height) {
  std::vector<Outline> out;
  for (const Box& b : g.obstacles) {
    std::vector<Vec3> c;
    float lo = INFINITY, hi = -INFINITY;
    for (int i = 0; i < 8; ++i) {
      const Vec3 h{(i & 1) ? b.size.x : -b.size.x, (i & 2) ? b.size.y : -b.size.y, (i & 4) ? b.size.z : -b.size.z};
      const Vec3 q = b.at + b.rot * (h * 0.5f);
      lo = std::min(lo, q.y), hi = std::max(hi, q.y);
      c.push_back(q);
    }
    if (lo > groundY + height || hi < groundY - 0.5f) continue;
    std::sort(c.begin(), c.end(), [](Vec3 a, Vec3 b) { return a.x < b.x || (a.x == b.x && a.z < b.z); });
    std::vector<Vec3> h(2 * c.size());
    size_t k = 0;
    for (size_t i = 0; i < c.size(); ++i) {
      while (k >= 2 && Cross(h[k - 2], h[k - 1], c[i]) <= 0) --k;
      h[k++] = c[i];
    }
    for (size_t i = c.size() - 1, t = k + 1; i-- > 0;) {
      while (k >= t && Cross(h[k - 2], h[k - 1], c[i]) <= 0) --k;
      h[k++] = c[i];
    }
    h.resize(k);
    Outline o;
    o.p = h;
    for (Vec3 q : h)
      o.x0 = std::min(o.x0, q.x), o.x1 = std::max(o.x1, q.x), o.z0 = std::min(o.z0, q.z), o.z1 = std::max(o.z1, q.z);
    out.push_back(o);
  }
  return out;
}

// The line a–b keeps `clear` from every obstacle and from the ground's edge.
bool Open(const std::vector<Outline>& outlines, Vec3 a, Vec3 b, float clear) {
  const float edge = world::kWorldHalfSize - clear;
  const int steps = int(std::ceil(hb::Distance(a, b) / 0.1f));
  for (int i = 0; i <= steps; ++i) {
    const Vec3 p = a + (b - a) * (float(i) / float(steps));
    if (std::fabs(p.x) > edge || std::fabs(p.z) > edge) return false;
    for (const Outline& o : outlines)
      if (p.x > o.x0 - clear && p.x < o.x1 + clear && p.z > o.z0 - clear && p.z < o.z1 + clear && o.Distance(p) < clear)
        return false;
  }
  return true;
}

float GroundLength(const std::vector<Vec3>& path) {
  float d = 0;
  for (size_t i = 1; i < path.size(); ++i) d += std::hypot(path[i].x - path[i - 1].x, path[i].z - path[i - 1].z);
  return d;
}

// The lines between tiles across the ground: x (or z) = k × tile side.
std::vector<float> TileLines(float tileSide) {
  std::vector<float> out;
  for (int k = int(std::ceil(-world::kWorldHalfSize / tileSide)); k * tileSide < world::kWorldHalfSize; ++k)
    out.push_back(float(k) * tileSide);
  return out;
}

// A crossing of a tile line: from `half` before it to `half` after, at `along`.
struct Crossing {
  bool acrossX;  // the line is x = line (walked along x)
  float line, along, half;
  Vec3 From(float y) const { return acrossX ? Vec3{line - half, y, along} : Vec3{along, y, line - half}; }
  Vec3 To(float y) const { return acrossX ? Vec3{line + half, y, along} : Vec3{along, y, line + half}; }
  std::string Name() const {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%s = %.1f at %.2f, %.1f either side", acrossX ? "x" : "z", line, along, half);
    return buf;
  }
};

}  // namespace

TEST(NavTileEdges, EveryTileEdgeOfTheWorldIsCrossedAsOnGroundInOnePiece) {
  const int last = int(world::MoneyUnlockOrder().size()) - 1;
  const std::vector<Stage> stages = {
      {"a new game", 0, false}, {"the shop and farm open", 12, true}, {"everything open", last + 1, true}};
  const std::vector<Ground> grounds = WorldAt(stages);
  for (size_t s = 0; s < stages.size(); ++s) {
    SCOPED_TRACE(stages[s].name);
    const Ground& g = grounds[s];
    Field f(g);
    hb::NavWorld& nav = f.nav();
    ASSERT_TRUE(nav.Bake());
    const hb::NavBakeSettings& st = nav.settings;
    const float y = world::kGroundY, tileSide = float(hb::NavWorld::kTileCells) * st.cellSize;
    const auto outlines = Outlines(g, y, st.agentHeight);
    // Clear of obstacles by the agent's radius and the cells' rounding.
    const float clear = st.agentRadius + 2.5f * st.cellSize;
    const std::vector<float> lines = TileLines(tileSide);
    ASSERT_GE(lines.size(), 2u);

    // Paths: short and longer steps across, every quarter unit along each line.
    int crossed = 0;
    for (float half : {0.5f, 1.5f, 4.0f})
      for (bool acrossX : {true, false})
        for (float line : lines)
          for (float along = -world::kWorldHalfSize; along <= world::kWorldHalfSize; along += 0.25f) {
            const Crossing c{acrossX, line, along, half};
            const Vec3 a = c.From(y), b = c.To(y);
            if (!Open(outlines, a, b, clear)) continue;
            ++crossed;
            const std::vector<Vec3> path = nav.FindPath(a, b);
            ASSERT_GE(path.size(), 2u) << c.Name();
            EXPECT_LT(std::hypot(path.back().x - b.x, path.back().z - b.z), 0.05f) << c.Name();
            EXPECT_LT(GroundLength(path), 2 * half * 1.02f + 0.05f) << c.Name() << ": " << path.size() << " corners";
          }
    EXPECT_GT(crossed, 1000) << "most of every tile line is open ground";

    // Walks: agents of the crowd across every line, four units apart so that
    // they keep out of each other's way, one direction of lines at a time,
    // then again half way between.
    for (float first : {1.0f, 3.25f})
      for (bool acrossX : {true, false}) {
        struct Walker {
          Crossing c;
          hb::NavAgent* agent;
          Vec3 last;
          float walked = 0;
          double arrived = -1;
        };
        std::vector<Walker> walkers;
        for (float line : lines)
          for (float along = -world::kWorldHalfSize + first; along < world::kWorldHalfSize; along += 4) {
            const Crossing c{acrossX, line, along, 2.0f};
            if (!Open(outlines, c.From(y), c.To(y), clear)) continue;
            hb::SceneObject* o = f.e.CreateObject("walker");
            o->transform.localPosition = c.From(y);
            walkers.push_back({c, o->AddComponent<hb::NavAgent>(), c.From(y)});
          }
        ASSERT_GT(walkers.size(), 20u);
        ASSERT_LE(walkers.size(), size_t(hb::NavWorld::kMaxAgents));
        for (Walker& w : walkers) w.agent->SetDestination(w.c.To(y));
        const double start = hb::Time::time();
        for (int frame = 0, left = int(walkers.size()); frame < 6 * 60 && left > 0; ++frame) {
          f.e.Frame(1.0 / 60);
          for (Walker& w : walkers) {
            const Vec3 p = w.agent->transform().position();
            w.walked += std::hypot(p.x - w.last.x, p.z - w.last.z);
            w.last = p;
            if (w.arrived < 0 && !w.agent->pathPending() && w.agent->remainingDistance() <= 0.05f)
              w.arrived = hb::Time::time() - start, --left;
          }
        }
        for (const Walker& w : walkers) {
          const float straight = 2 * w.c.half;
          EXPECT_GE(w.arrived, 0) << w.c.Name() << ": never arrived, " << hb::ToString(w.agent->transform().position());
          EXPECT_LT(w.arrived, straight / w.agent->speed + 1.0) << w.c.Name();
          EXPECT_LT(w.walked, straight * 1.05f + 0.1f) << w.c.Name();
        }
        for (Walker& w : walkers) f.e.DestroyImmediate(w.agent->object());
      }
  }
}
