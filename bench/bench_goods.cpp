// The busiest goods moment: the player filling 40 slots from a pile while two
// shelves each take 40 items off two other carriers. Reported per frame.
#include <benchmark/benchmark.h>

#include <string>

#include "game/goods/Cart.h"
#include "game/goods/MatPlace.h"
#include "game/goods/Shelf.h"
#include "game/goods/Stack.h"
#include "platform/core/Engine.h"
#include "world/GoodsCatalog.h"

namespace {

// Slots are children placed in local space, so they follow the parent. Slot i sits at step * i:
// with a step of 0.5 along x, 12 slots run from 0 to 5.5, the first on the parent's origin.
std::vector<hb::Ref<hb::SceneObject>> Slots(hb::Engine& e, hb::SceneObject* parent, int n, hb::Vec3 step) {
  std::vector<hb::Ref<hb::SceneObject>> v;
  for (int i = 0; i < n; ++i) {
    hb::SceneObject* s = e.CreateObject("slot", parent);
    s->transform.localPosition = step * float(i);
    v.emplace_back(s);
  }
  return v;
}

// The 40 slots rise in one column and match the 40 items each transfer moves, so a full load has a
// slot for every item.
Cart* MakeCart(hb::Engine& e, const std::string& name, hb::Vec3 at) {
  hb::SceneObject* o = e.CreateObject(name);
  o->transform.SetPosition(at);
  auto* c = o->AddComponent<Cart>();
  c->CartPos = Slots(e, o, 40, {0, world::kItemStackStep, 0});
  return c;
}

// The shelf has 12 positions, fewer than the 40 items it is to receive; its quantity, not its
// positions, tells when the delivery is complete.
Shelf* MakeShelf(hb::Engine& e, int32_t id, hb::Vec3 at) {
  hb::SceneObject* o = e.CreateObject("Shelf" + std::to_string(id));
  o->transform.SetPosition(at);
  auto* s = o->AddComponent<Shelf>();
  s->productNeeded = id;
  s->productToShow = world::GoodsById(id);
  s->pos = Slots(e, o, 12, {0.5f, 0, 0});
  auto* mp = e.CreateObject("MatPlace", o)->AddComponent<MatPlace>();
  mp->pos = Slots(e, mp->object(), 1, {});
  s->matPlace = mp;
  return s;
}

void BM_GoodsBusiestMoment(benchmark::State& state) {
  double frames = 0;
  for (auto _ : state) {
    // Each iteration builds its own world with the same seed, and the setup is kept off the clock.
    state.PauseTiming();
    hb::Engine e;
    hb::Random::Seed(1);
    Cart* player = MakeCart(e, "Player", {0, 0, 0});
    auto* pile = e.CreateObject("Pile")->AddComponent<Stack>();
    pile->productToShow = world::GoodsById(world::kCorn);
    pile->currentQuantity = 40;
    pile->pos = Slots(e, pile->object(), 16, {0.5f, 0, 0});
    Cart* carriers[2];
    Shelf* shelves[2];
    for (int k = 0; k < 2; ++k) {
      const int32_t id = k == 0 ? world::kTomato : world::kEgg;
      carriers[k] = MakeCart(e, "Shipper" + std::to_string(k), {float(4 + 4 * k), 0, 0});
      // Items are parented to their slots and appended in slot order, so cart[i] starts out in
      // CartPos[i].
      for (auto& slot : carriers[k]->CartPos) {
        hb::SceneObject* item = hb::Instantiate(world::GoodsById(id)->itemTemplate, slot->transform.position(),
                                                hb::Quat::Identity(), slot.get());
        carriers[k]->cart.emplace_back(item);
      }
      shelves[k] = MakeShelf(e, id, {float(4 + 4 * k), 0, -5});
    }
    e.Frame(1.0 / 60.0);  // everything started
    player->Add(pile, 40);
    for (int k = 0; k < 2; ++k)
      carriers[k]->Remove(shelves[k]->object()->name, shelves[k]->productNeeded, shelves[k]->matPlace.get(), 10000,
                          true, shelves[k]);
    state.ResumeTiming();
    int n = 0;
    // The wait covers all three carts and both shelf counts, since the frames must run until the
    // goods are counted on the shelves as well as handed over. The cap ends a stalled run after
    // 2001 frames, about 33 seconds of game time.
    while (player->taking || carriers[0]->taking || carriers[1]->taking || shelves[0]->currentQuantity < 40 ||
           shelves[1]->currentQuantity < 40) {
      e.Frame(1.0 / 60.0);
      if (++n > 2000) break;
    }
    frames += n;
    state.PauseTiming();
    // A run that hit the cap or lost goods on the way is reported as an error, so its time does
    // not pass for a complete transfer.
    if (player->inCart != 40 || shelves[0]->currentQuantity != 40 || shelves[1]->currentQuantity != 40)
      state.SkipWithError("the transfers did not complete");
    state.ResumeTiming();
  }
  // The sum over all iterations is divided by their number: 6000 frames in 20 iterations would
  // show as 300.
  state.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
  // seconds / (frames × 1e-6): microseconds per frame of the timed loop
  state.counters["us_per_frame"] =
      benchmark::Counter(frames * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_GoodsBusiestMoment)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
