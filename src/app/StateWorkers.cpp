// The hired help's part of the state summary: every hired worker (those whose
// area is open), farm workers and shippers in scene order, then the hired
// cashier; the slaps that woke them; and, with the bot playing, how long a
// hand had slept when the bot slapped it.
#include "app/AutoplayWorkers.h"
#include "app/StateSections.h"
#include "game/npc/AIController.h"
#include "game/player/NewPlayer.h"
#include "platform/core/Engine.h"

namespace {

double AsleepFor(bool awake, double since) { return awake ? 0.0 : hb::Time::time() - since; }

}  // namespace

void WriteWorkersState(nlohmann::json& out) {
  nlohmann::json list = nlohmann::json::array();
  int32_t slaps = 0;
  for (AIController* ai : hb::FindAll<AIController>()) {
    if (!ai->famer && !ai->shipper) continue;
    list.push_back({{"role", ai->famer ? "farmer" : "shipper"},
                    {"awake", ai->kaam},
                    {"job", ai->Job()},
                    {"carried", ai->Carried()},
                    {"asleepSeconds", Short(float(AsleepFor(ai->kaam, ai->sleptAt)))}});
    slaps += ai->slapped;
  }
  for (NewPlayer* np : hb::FindAll<NewPlayer>()) {
    list.push_back({{"role", "cashier"},
                    {"awake", np->kaam1},
                    {"job", np->kaam1 ? "staffing" : "asleep"},
                    {"carried", 0},
                    {"asleepSeconds", Short(float(AsleepFor(np->kaam1, np->sleptAt)))}});
    slaps += np->slapped;
  }
  out["workers"] = list;
  out["slaps"] = slaps;
  if (const SlapReaction* r = BotSlapReaction())
    out["slapReaction"] = {{"slaps", r->slaps},
                           {"meanSeconds", Short(float(r->meanSeconds()))},
                           {"maxSeconds", Short(float(r->maxSeconds))}};
}

int32_t WorkersAwake() {
  int32_t n = 0;
  for (AIController* ai : hb::FindAll<AIController>())
    if ((ai->famer || ai->shipper) && ai->kaam) ++n;
  for (NewPlayer* np : hb::FindAll<NewPlayer>())
    if (np->kaam1) ++n;
  return n;
}
