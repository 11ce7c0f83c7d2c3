// The checkout line on the gameplay scene, measured over hours of game time,
// with customers coming as the spawner sends them (or topped up to 15). The
// player stands at the checkout; the shelves are either kept stocked, or
// restocked with six items every 30 s, so they run empty now and then and
// customers wait about in the waiting area until goods come.
// Reports how long customers take to reach their place in line (from
// arriving in the world and from joining the line), how long any customer
// stood pinned (not moving, not yet where it is going), the front customer
// pinned beside its place, customers who gave up in line, and the customers
// served and money made per hour. Headless, fixed 60 Hz steps, seeded.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

#include "game/checkout/Cashier.h"
#include "game/checkout/CashierWorkPlace.h"
#include "game/checkout/MoneyPiile.h"
#include "game/core/GameData.h"
#include "game/core/GameManager.h"
#include "game/goods/Shelf.h"
#include "game/npc/AIController.h"
#include "game/npc/CustomerSpawner.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/nav/NavAgent.h"
#include "platform/store/SettingsStore.h"
#include "world/CustomerTemplates.h"
#include "world/Sections.h"
#include "world/UnlockOrder.h"

namespace {

constexpr double kStep = 1.0 / 60;

struct Track {
  double born = 0, joined = -1;
  bool reached = false, held = false;
  double still = 0, maxStill = 0, frontStill = 0, maxFrontStill = 0;
  hb::Vec3 last;
};

struct Figures {
  std::vector<double> spawnToLine, joinToLine;
  double maxPinned = 0, maxFrontPinned = 0;
  int pinned10 = 0, frontPinned10 = 0, gaveUp = 0, served = 0, customers = 0;
  double money = 0;
};

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

// A game with the shop and its first checkout open (every entry before the
// hired cashier), so the line has customers: a new game opens with a field.
void StoreShopOpen() {
  const auto& order = world::MoneyUnlockOrder();
  int32_t opened = 0;
  while (opened < int32_t(order.size()) && order[size_t(opened)].name != "HiredCashier") ++opened;
  GameData r;
  for (int32_t i = 0; i < opened; ++i) r.shopUnlocked.push_back(i);
  r.currentUnlocked = opened;
  r.unlockMoney = opened < int32_t(order.size()) ? order[size_t(opened)].price : 0;
  r.level = 5;
  r.firstRolled = true;
  r.freeSpinTime = 1e6f;  // no wheel popup over the run
  r.timeQuit = GameData::FormatTimeQuit(GameData::Now());
  r.status = {-1};
  hb::SettingsStore::Get().SetString("GameData", r.ToJson());
}

Figures RunLine(uint64_t seed, double hours, int topUpTo, bool slowRestock) {
  hb::SettingsStore::Get().OpenInMemory();
  StoreShopOpen();
  hb::Engine e;
  hb::Random::Seed(seed);
  e.System<hb::AudioSystem>();
  e.System<hb::Input>();
  world::RegisterScenes(e);
  e.LoadScene("Haybrook");
  e.Frame(kStep);  // the load runs at the end of this frame
  e.Frame(kStep);  // the record is applied
  Cashier* checkout = e.FindFirst<Cashier>();
  CashierWorkPlace* work = e.FindFirst<CashierWorkPlace>();
  hb::SceneObject* player = e.FindWithTag("Player");
  std::vector<hb::SceneObject*> spawns;
  for (CustomerSpawner* s : e.FindAll<CustomerSpawner>())
    for (auto& at : s->spawnLocations) spawns.push_back(at.get());
  std::map<AIController*, Track> tracks;
  Figures f;
  const double end = hours * 3600;
  double now = 0;
  int next = 0;
  double moneyBefore = 0;
  for (MoneyPiile* p : e.FindAll<MoneyPiile>()) moneyBefore += p->currentQuantity;
  for (int64_t frame = 0; now < end; ++frame) {
    // The player serves: it stands at the work place the whole run.
    if (player && work) player->transform.SetPosition(work->transform().position());
    const bool restock = slowRestock ? frame % 1800 == 0 : true;
    for (Shelf* s : e.FindAll<Shelf>())
      if (restock && s->currentQuantity < 6) s->currentQuantity += 6;
    std::vector<hb::SceneObject*> customers = e.FindAllWithTag("Customer");
    if (topUpTo > 0 && int(customers.size()) < topUpTo && frame % 40 == 0 && !spawns.empty()) {
      hb::Instantiate(world::CustomerTemplate(next % 2), spawns[size_t(next) % spawns.size()]->transform.position(),
                      {});
      ++next;
    }
    e.Frame(kStep);
    now += kStep;
    std::vector<AIController*> alive;
    for (AIController* ai : e.FindAll<AIController>()) {
      if (!ai->customer) continue;
      alive.push_back(ai);
      auto [it, fresh] = tracks.try_emplace(ai);
      Track& t = it->second;
      const hb::Vec3 at = ai->transform().position();
      if (fresh) {
        t.born = now;
        t.last = at;
        ++f.customers;
      }
      if (ai->holdsPlace && t.joined < 0) t.joined = now;
      const bool atPlace = ai->holdsPlace && ai->CheckCompletePath() && ai->cashier && ai->lineNum >= 0 &&
                           ai->lineNum < ai->cashier->places() &&
                           ai->destination.get() == ai->cashier->linePos[size_t(ai->lineNum)].get();
      if (atPlace && !t.reached) {
        t.reached = true;
        f.spawnToLine.push_back(now - t.born);
        f.joinToLine.push_back(now - t.joined);
      }
      if (t.held && !ai->holdsPlace) {
        if (ai->isStealing)
          ++f.gaveUp;
        else if (ai->goHome)
          ++f.served;
      }
      t.held = ai->holdsPlace;
      // Pinned: going somewhere, not there, and not moving.
      const float moved = hb::Distance(at, t.last);
      t.last = at;
      const bool going = ai->destination && !ai->waiting && !ai->CheckCompletePath();
      t.still = going && moved < 0.2f * float(kStep) ? t.still + kStep : 0;
      if (t.still > t.maxStill) {
        if (t.maxStill < 10 && t.still >= 10) ++f.pinned10;
        t.maxStill = t.still;
      }
      f.maxPinned = std::max(f.maxPinned, t.still);
      const bool front = ai->holdsPlace && ai->lineNum == 0 && !atPlace;
      t.frontStill = front && moved < 0.2f * float(kStep) ? t.frontStill + kStep : 0;
      if (t.frontStill > t.maxFrontStill) {
        if (t.maxFrontStill < 10 && t.frontStill >= 10) ++f.frontPinned10;
        t.maxFrontStill = t.frontStill;
      }
      f.maxFrontPinned = std::max(f.maxFrontPinned, t.frontStill);
    }
    // Forget customers that are gone.
    for (auto it = tracks.begin(); it != tracks.end();)
      it = std::find(alive.begin(), alive.end(), it->first) == alive.end() ? tracks.erase(it) : std::next(it);
  }
  double moneyAfter = 0;
  for (MoneyPiile* p : e.FindAll<MoneyPiile>()) moneyAfter += p->currentQuantity;
  f.money = moneyAfter - moneyBefore + (GameManager::instance ? 0 : 0);
  (void)checkout;
  return f;
}

void BM_LineOverHours(benchmark::State& state) {
  const double hours = double(state.range(0)) / 10.0;
  const int topUp = int(state.range(1));
  const bool slow = state.range(2) != 0;
  Figures f;
  for (auto _ : state) f = RunLine(7, hours, topUp, slow);
  auto over = [](const std::vector<double>& v, double s) {
    return v.empty()
               ? 0.0
               : 100.0 * double(std::count_if(v.begin(), v.end(), [s](double x) { return x > s; })) / double(v.size());
  };
  state.counters["game_hours"] = hours;
  state.counters["customers"] = f.customers;
  state.counters["reached_line"] = double(f.joinToLine.size());
  state.counters["spawn_to_line_p50_s"] = Percentile(f.spawnToLine, 0.5);
  state.counters["spawn_to_line_p95_s"] = Percentile(f.spawnToLine, 0.95);
  state.counters["spawn_to_line_max_s"] = Percentile(f.spawnToLine, 1.0);
  state.counters["spawn_to_line_over25s_pct"] = over(f.spawnToLine, 25);
  state.counters["join_to_line_p50_s"] = Percentile(f.joinToLine, 0.5);
  state.counters["join_to_line_max_s"] = Percentile(f.joinToLine, 1.0);
  state.counters["pinned_max_s"] = f.maxPinned;
  state.counters["pinned_over10s"] = f.pinned10;
  state.counters["front_pinned_max_s"] = f.maxFrontPinned;
  state.counters["front_pinned_over10s"] = f.frontPinned10;
  state.counters["gave_up_in_line"] = f.gaveUp;
  state.counters["served_per_hour"] = double(f.served) / hours;
  state.counters["money_per_hour"] = f.money / hours;
}

// {tenths of a game hour, customers topped up to (0: the spawner alone), slow restocking}
BENCHMARK(BM_LineOverHours)
    ->Args({20, 0, 1})
    ->Args({20, 0, 0})
    ->Args({10, 15, 0})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace
