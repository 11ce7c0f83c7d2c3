// The whole farm working: plots, pens with wandering animals and factories
// going round their phases, each worked by a worker that stands on it (and
// steps off a factory now and then so it can process), and 20 goods in the
// air between two piles. Seven plots, two pens and a factory in every ten
// places, four places to a pile, as on the scene's farm (36 places). Headless,
// one core: microseconds per frame for 10, 40 and 160 places.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "FullWorld.h"
#include "game/core/GameManager.h"
#include "game/farm/CattleAI.h"
#include "game/farm/FarmSlot.h"
#include "game/goods/Cart.h"
#include "game/goods/MatPlace.h"
#include "game/goods/ParabolicMovement.h"
#include "game/goods/Shelf.h"
#include "game/goods/Stack.h"
#include "game/player/PlayerControl.h"
#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/nav/NavAgent.h"
#include "platform/nav/NavWorld.h"
#include "platform/physics/TriggerVolume.h"
#include "world/FarmModels.h"
#include "world/GoodsCatalog.h"

namespace {

using Clock = std::chrono::steady_clock;

// Kept out of line so a profiler can count only the measured frames
// (valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*FarmFrame*').
[[gnu::noinline]] void FarmFrame(hb::Engine& e) { e.Frame(1.0 / 60); }

hb::SceneObject* Obj(hb::Engine& e, const std::string& n, hb::Vec3 at, hb::SceneObject* parent = nullptr) {
  hb::SceneObject* o = e.CreateObject(n, parent);
  o->transform.SetPosition(at);
  return o;
}

// A worker standing on one place: a body tagged "Player" with its own stack.
Cart* MakeWorker(hb::Engine& e, hb::Vec3 at) {
  hb::SceneObject* p = Obj(e, "Worker", at);
  p->SetTag("Player");
  p->markedAsBody = true;
  p->AddComponent<hb::CapsuleVolume>(0.4f, 1.8f, hb::Vec3{0, 0.9f, 0});
  auto* cart = p->AddComponent<Cart>();
  for (int i = 0; i < 20; ++i) cart->CartPos.emplace_back(Obj(e, "slot", at + hb::Vec3{0, 0.25f * float(i), 0}, p));
  p->AddComponent<PlayerControl>()->cart = cart;
  return cart;
}

struct Farm {
  std::vector<hb::Ref<Stack>> piles;
  std::vector<hb::Ref<Cart>> feeders;  // workers of pens and factories, kept supplied
  std::vector<hb::Ref<hb::SceneObject>> factoryWorkers;
  std::vector<hb::Vec3> factorySpots;
};

// Keeps everything going: piles never fill, feeders never run dry, factory
// workers step off for four seconds in every eight, 20 goods always in flight.
class KeepFarming : public hb::Component {
 public:
  Farm* farm = nullptr;
  hb::Ref<Stack> from, to;
  int inFlight = 0;
  void Update() override {
    for (auto& p : farm->piles)
      if (p && p->currentQuantity > 8) p->currentQuantity = 0;
    for (auto& c : farm->feeders)
      if (c && c->cart.size() < 4 && !c->taking) {
        for (size_t i = 0; i < c->CartPos.size() && c->cart.size() < 12; ++i) {
          hb::SceneObject* slot = c->CartPos[i].get();
          if (slot->childCount() > 0) continue;
          const Goods* g = world::GoodsById(world::kCorn);
          c->cart.emplace_back(hb::Instantiate(g->itemTemplate, slot->transform.position(), {}, slot));
        }
        c->UpdateCartNumber();
      }
    const bool off = (hb::Time::frameCount() / 240) % 2 == 1;
    for (size_t i = 0; i < farm->factoryWorkers.size(); ++i)
      if (hb::SceneObject* w = farm->factoryWorkers[i].get())
        w->transform.SetPosition(farm->factorySpots[i] + (off ? hb::Vec3{0, 0, 6} : hb::Vec3{}));
    while (inFlight < 20 && from && to) {
      hb::SceneObject* item =
          hb::Instantiate(world::GoodsById(world::kTomato)->itemTemplate, from->transform().position(), {});
      ++inFlight;
      hb::Ref<hb::SceneObject> ref(item);
      ParabolicMovement(item, to->transform().position(), 0.5f + 0.05f * float(inFlight % 10), 1.5f, [this, ref] {
        --inFlight;
        if (hb::SceneObject* o = ref.get()) hb::Destroy(o);
      });
    }
  }
};

Stack* MakePile(hb::Engine& e, int32_t id, hb::Vec3 at) {
  hb::SceneObject* o = Obj(e, "Pile", at);
  auto* s = o->AddComponent<Stack>();
  s->productToShow = world::GoodsById(id);
  s->stackLimit = 1000;
  for (int i = 0; i < 16; ++i)
    s->pos.emplace_back(Obj(e, "pos", at + hb::Vec3{0.5f * float(i % 4), 0, 0.5f * float(i / 4)}, o));
  return s;
}

FarmSlot* MakePlace(hb::Engine& e, hb::Vec3 at, int32_t product, Stack* pile, int models) {
  hb::SceneObject* o = Obj(e, "Place", at);
  o->SetTag("Farm");
  o->AddComponent<hb::BoxVolume>(hb::Vec3{2, 2, 2}, hb::Vec3{0, 1, 0});
  Obj(e, "Anchor", at + hb::Vec3{0, -2.4f, 0}, o);
  auto* f = o->AddComponent<FarmSlot>();
  f->goodsTemplate = world::GoodsById(product)->itemTemplate;
  f->stack = pile;
  f->plantTime = 1.5f;
  f->growTime = 10;
  f->harvestTime = 1.5f;
  for (int i = 0; i < models; ++i) {
    hb::SceneObject* m = Obj(e, "Crop", at + hb::Vec3{0.5f * float(i % 2), 0, 0.5f * float(i / 2)}, o);
    Obj(e, "Plant", m->transform.position(), m);
    m->SetActive(false);
    f->products.emplace_back(m);
    f->fruits.emplace_back(Obj(e, "Fruit", m->transform.position(), m->child(0)));
  }
  return f;
}

void BM_FarmWorking(benchmark::State& state) {
  const int places = int(state.range(0));
  hb::Engine e;
  hb::Random::Seed(5);
  e.System<hb::NavWorld>();
  Obj(e, "Ground", {})->AddComponent<hb::NavSurface>()->size = {200, 0.2f, 200};
  Obj(e, "GameManager", {})->AddComponent<GameManager>();
  FarmSlot::timerTemplate = world::TimerRingTemplate();
  Farm farm;
  Stack* corn = MakePile(e, world::kCorn, {-60, 0, -60});
  farm.piles.emplace_back(corn);
  const int columns = 16;
  // As on the scene's farm, four places share a pile, and the pile's goods
  // have a shelf in the shop.
  hb::SceneObject* shelfObj = Obj(e, "Shelf", {90, 0, 90});
  auto* shelf = shelfObj->AddComponent<Shelf>();
  shelf->productNeeded = world::kCorn;
  shelf->productToShow = world::GoodsById(world::kCorn);
  Stack* pile = nullptr;
  for (int i = 0; i < places; ++i) {
    const hb::Vec3 at{-80.0f + 10.0f * float(i % columns), 0, -80.0f + 10.0f * float(i / columns)};
    if (i % 4 == 0) {
      pile = MakePile(e, world::kCorn, at + hb::Vec3{3.5f, 0, 0});
      farm.piles.emplace_back(pile);
    }
    const int kind = i % 10;  // 7 plots, 2 pens, 1 factory in every ten
    if (kind < 7) {
      FarmSlot* f = MakePlace(e, at, world::kCorn, pile, 4);
      f->isFarm = true;
      MakeWorker(e, at);
    } else if (kind < 9) {
      FarmSlot* f = MakePlace(e, at, world::kEgg, pile, 2);
      f->isCattle = true;
      f->object()->SetTag("Farm2");
      f->materialsNeeded = {world::kCorn};
      f->feedMax = 2;
      f->growTime = 14;
      f->matPlace = Obj(e, "Trough", at, f->object())->AddComponent<MatPlace>();
      f->matPlace->pos.emplace_back(Obj(e, "pos", at, f->matPlace->object()));
      world::BuildAnimalModel(f->object(), kind == 8);
      f->object()->AddComponent<hb::NavAgent>()->speed = 1;
      f->object()->AddComponent<hb::Animator>();
      auto* brain = f->object()->AddComponent<CattleAI>();
      brain->target = Obj(e, "Centre", at);
      brain->movementRadius = 2;
      brain->animator = f->object()->GetComponent<hb::Animator>();
      farm.feeders.emplace_back(MakeWorker(e, at));
    } else {
      FarmSlot* f = MakePlace(e, at, world::kBread, pile, 1);
      f->isFactory = true;
      f->object()->SetTag("Farm3");
      f->materialsNeeded = {world::kCorn};
      f->feedMax = 3;
      f->plantTime = 0.5f;
      f->growTime = 4;
      f->matPlace = Obj(e, "Tray", at, f->object())->AddComponent<MatPlace>();
      for (int s = 0; s < 6; ++s) f->matPlace->pos.emplace_back(Obj(e, "pos", at, f->matPlace->object()));
      Cart* c = MakeWorker(e, at);
      farm.feeders.emplace_back(c);
      farm.factoryWorkers.emplace_back(c->object());
      farm.factorySpots.push_back(at);
    }
  }
  auto* keep = Obj(e, "Keep", {})->AddComponent<KeepFarming>();
  keep->farm = &farm;
  keep->from = corn;
  keep->to = farm.piles.back();
  e.RunFor(30);  // every place well into its cycle
  int32_t before = 0;
  for (FarmSlot* f : e.FindAll<FarmSlot>()) before += f->harvests;
  int64_t frames = 0;
  auto t0 = Clock::now();
  const double cpu0 = bench_world::ThreadCpuMicros();
  for (auto _ : state) {
    FarmFrame(e);
    ++frames;
  }
  const double total = std::chrono::duration<double>(Clock::now() - t0).count();
  const double cpu = bench_world::ThreadCpuMicros() - cpu0;
  int32_t after = 0;
  for (FarmSlot* f : e.FindAll<FarmSlot>()) after += f->harvests;
  state.counters["us_per_frame"] = 1e6 * total / double(frames);
  state.counters["us_per_place"] = 1e6 * total / double(frames) / double(places);
  // What the frames cost this thread, which a preemption on a busy machine does not move.
  state.counters["cpu_us_per_frame"] = cpu / double(frames);
  state.counters["harvests"] = after - before;
  state.counters["in_flight"] = keep->inFlight;
  FarmSlot::timerTemplate = {};
}
BENCHMARK(BM_FarmWorking)->Arg(10)->Arg(40)->Arg(160)->Unit(benchmark::kMicrosecond)->Iterations(1800);

}  // namespace
