// The busiest shop: 15 customers choosing, taking goods, queueing at two
// staffed checkouts and leaving, with both shelves kept stocked. Headless, one
// core; reported as microseconds per frame, with the navigation crowd's share.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <string>

#include "game/checkout/Cashier.h"
#include "game/checkout/MoneyPiile.h"
#include "game/core/AreaInfo.h"
#include "game/core/GameManager.h"
#include "game/goods/MatPlace.h"
#include "game/goods/Shelf.h"
#include "game/npc/AIController.h"
#include "platform/core/Engine.h"
#include "platform/nav/NavWorld.h"
#include "platform/physics/TriggerVolume.h"
#include "world/CustomerTemplates.h"
#include "world/GoodsCatalog.h"

namespace {

using Clock = std::chrono::steady_clock;

// Counts only time the calling thread spends running, so work done on other threads would not show
// up in it.
double ThreadCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Two systems around the navigation crowd time its update.
struct CrowdClock {
  // Written by CrowdStart and read by CrowdEnd in the same frame. `seconds` keeps adding up until
  // it is reset by hand.
  Clock::time_point start;
  double seconds = 0;
};
class CrowdStart : public hb::EngineSystem {
 public:
  explicit CrowdStart(CrowdClock* c) : c_(c) {}
  void OnUpdate() override { c_->start = Clock::now(); }
  CrowdClock* c_;
};
class CrowdEnd : public hb::EngineSystem {
 public:
  explicit CrowdEnd(CrowdClock* c) : c_(c) {}
  // Adds the time since this frame's CrowdStart. Whatever updates between the two systems is
  // counted as crowd time, so only the navigation world belongs there.
  void OnUpdate() override { c_->seconds += std::chrono::duration<double>(Clock::now() - c_->start).count(); }
  CrowdClock* c_;
};

// Keeps the shop busy: shelves restocked, checkouts staffed, 15 customers in.
class KeepBusy : public hb::Component {
 public:
  std::vector<hb::Ref<Shelf>> shelves;
  std::vector<hb::Ref<Cashier>> checkouts;
  // Must not be empty once customers are due, as its size is the divisor that picks a spawn point.
  std::vector<hb::Vec3> spawns;
  int next = 0;
  void Update() override {
    // Tops up in steps of 12 rather than to a fixed level: a shelf at 11 goes to 23, one at 12 is
    // left alone.
    for (auto& s : shelves)
      if (s && s->currentQuantity < 12) s->currentQuantity += 12;
    for (auto& c : checkouts)
      if (c) c->cashierIsHere = true;
    int customers = int(hb::FindAllWithTag("Customer").size());
    // At most one customer enters every 20 frames, so filling an empty shop takes about 300
    // frames, or 5 seconds at 60 frames a second.
    if (customers < 15 && hb::Time::frameCount() % 20 == 0) {
      // `next` picks both the template and the place. With four spawn points, template 0 uses
      // points 0 and 2, and template 1 uses points 1 and 3.
      hb::Instantiate(world::CustomerTemplate(next % 2), spawns[size_t(next) % spawns.size()], {});
      ++next;
    }
  }
};

// `at` is a world position even when a parent is given, which is why callers add their own base
// position to each child's offset.
hb::SceneObject* Obj(hb::Engine& e, const std::string& n, hb::Vec3 at, hb::SceneObject* parent = nullptr) {
  hb::SceneObject* o = e.CreateObject(n, parent);
  o->transform.SetPosition(at);
  return o;
}

Shelf* MakeShelf(hb::Engine& e, int32_t id, hb::Vec3 at) {
  hb::SceneObject* o = Obj(e, "Shelf" + std::to_string(id), at);
  auto* s = o->AddComponent<Shelf>();
  s->productNeeded = id;
  s->productToShow = world::GoodsById(id);
  // Twelve places over six x offsets from -1.35 to 1.35. Places 0 and 6 coincide, as do 1 and 7,
  // and so on.
  for (int i = 0; i < 12; ++i)
    s->pos.emplace_back(Obj(e, "pos", at + hb::Vec3{-1.35f + 0.54f * float(i % 6), 0.5f, 0}, o));
  auto* mp = Obj(e, "MatPlace", at, o)->AddComponent<MatPlace>();
  mp->pos.emplace_back(Obj(e, "slot", at, mp->object()));
  s->matPlace = mp;
  s->currentQuantity = 20;
  o->AddComponent<hb::NavObstacle>()->size = {3.4f, 2, 1};
  // The zone is a separate object in front of the shelf. It carries the tag and the volume, and
  // leads back to the shelf through AreaInfo.
  hb::SceneObject* zone = Obj(e, "Zone", at + hb::Vec3{0, 0, 2.2f});
  zone->SetTag("Shelf");
  zone->AddComponent<AreaInfo>()->shelf = s;
  zone->AddComponent<hb::BoxVolume>(hb::Vec3{3.6f, 2, 3}, hb::Vec3{0, 1, 0});
  return s;
}

Cashier* MakeCheckout(hb::Engine& e, hb::Vec3 at) {
  hb::SceneObject* o = Obj(e, "Checkout", at);
  o->SetTag("Cashier");
  Obj(e, "Content", at, o);
  auto* c = o->AddComponent<Cashier>();
  o->AddComponent<hb::BoxVolume>(hb::Vec3{1.6f, 2, 1.4f}, hb::Vec3{0, 1, 1.45f});
  o->AddComponent<hb::NavObstacle>()->size = {3.6f, 2, 1.5f};
  // The line runs along +z from 1.45, the centre of the checkout's volume, to 8.8 for the eighth
  // place.
  for (int i = 0; i < 8; ++i)
    c->linePos.emplace_back(Obj(e, "LinePos", at + hb::Vec3{0, 0, 1.45f + 1.05f * float(i)}, o));
  hb::SceneObject* po = Obj(e, "MoneyPile", at + hb::Vec3{3, 0, 0});
  hb::ConstructionScope scope(e);
  auto* pile = po->AddComponent<MoneyPiile>();
  // Integer division stacks the places in three layers of four, at heights 0.1, 0.23 and 0.36.
  for (int i = 0; i < 12; ++i)
    pile->pos.emplace_back(Obj(e, "pos", at + hb::Vec3{3, 0.1f + 0.13f * float(i / 4), 0}, po));
  pile->productToShow = world::MoneyBillTemplate();
  c->moneyPile = pile;
  c->moneyTemplate = world::MoneyBillTemplate();
  return c;
}

// Out of line so a profiler can count the measured frames alone
// (valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*BusiestFrame*').
[[gnu::noinline]] void BusiestFrame(hb::Engine& e) { e.Frame(1.0 / 60); }

void BM_ShopBusiest(benchmark::State& state) {
  hb::Engine e;
  hb::Random::Seed(3);
  CrowdClock crowd;
  // The order of these three lines matters: asking for the navigation world here places it between
  // the two timers.
  e.AddSystem(std::make_unique<CrowdStart>(&crowd));
  e.System<hb::NavWorld>();
  e.AddSystem(std::make_unique<CrowdEnd>(&crowd));
  Obj(e, "Ground", {0, 0, 0})->AddComponent<hb::NavSurface>()->size = {80, 0.2f, 80};
  auto* gm = Obj(e, "GameManager", {})->AddComponent<GameManager>();
  gm->moneyPerPack = 10;
  Obj(e, "Center", {0, 0, 4})->SetTag("Center");
  for (float x : {-30.0f, 30.0f}) {
    hb::SceneObject* exit = Obj(e, "SweetHome", {x, 0, 16});
    exit->SetTag("SweetHome");
    exit->AddComponent<hb::BoxVolume>(hb::Vec3{3, 3, 6}, hb::Vec3{0, 1.5f, 0});
  }
  auto* busy = Obj(e, "Busy", {})->AddComponent<KeepBusy>();
  busy->shelves = {MakeShelf(e, world::kCorn, {4, 0, -10}), MakeShelf(e, world::kTomato, {-1, 0, -10})};
  busy->checkouts = {MakeCheckout(e, {-6, 0, -3}), MakeCheckout(e, {8, 0, -3})};
  busy->spawns = {{-20, 0, 16}, {20, 0, 16}, {-12, 0, 16}, {12, 0, 16}};
  // Warm up until the shop is full and lines have formed.
  e.RunFor(40);
  // Drops the crowd time gathered during the warm-up, so that it covers the same frames as
  // `total`.
  crowd.seconds = 0;
  int64_t frames = 0;
  auto t0 = Clock::now();
  const double cpu0 = ThreadCpuSeconds();
  double busiestCpu = 0;
  for (auto _ : state) {
    const double c0 = ThreadCpuSeconds();
    BusiestFrame(e);
    // Keeps the dearest single frame, which the average would hide.
    busiestCpu = std::max(busiestCpu, ThreadCpuSeconds() - c0);
    ++frames;
  }
  double total = std::chrono::duration<double>(Clock::now() - t0).count();
  state.counters["us_per_frame"] = 1e6 * total / double(frames);
  // CPU time of this thread: on a shared machine a preempted frame reads long
  // on the wall clock without having cost more.
  state.counters["cpu_us_per_frame"] = 1e6 * (ThreadCpuSeconds() - cpu0) / double(frames);
  state.counters["busiest_cpu_us"] = 1e6 * busiestCpu;
  state.counters["crowd_us_per_frame"] = 1e6 * crowd.seconds / double(frames);
  state.counters["crowd_share_pct"] = 100.0 * crowd.seconds / total;
  state.counters["customers"] = double(e.FindAllWithTag("Customer").size());
  int32_t served = 0, inLine = 0;
  for (Cashier* c : e.FindAll<Cashier>()) {
    served += c->served;
    inLine += c->inLine;
  }
  state.counters["served"] = served;
  state.counters["inLine"] = inLine;
  int agents = 0;
  for (AIController* ai : e.FindAll<AIController>()) agents += ai->customer ? 1 : 0;
  state.counters["customer_objects"] = agents;
}
// 3600 frames of 1/60 second make one simulated minute.
BENCHMARK(BM_ShopBusiest)->Unit(benchmark::kMicrosecond)->Iterations(3600);

}  // namespace
