#include "app/AutoplayWorkers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <utility>
#include <vector>

#include "app/Autoplay.h"
#include "game/npc/AIController.h"
#include "game/player/NewPlayer.h"
#include "game/player/PlayerControl.h"
#include "game/ui/UIManager.h"
#include "platform/core/Engine.h"
#include "platform/nav/NavWorld.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/TriggerVolume.h"
#include "platform/ui/Button.h"

namespace {

// A sleeper is worth more the longer it sleeps: a fresh nap weighs a little
// more than an empty shelf or a waiting customer (10), and after half a
// minute more than the till or the car; only a big money pile or a dear pad
// come first. Every second asleep costs the farm or the till its output,
// while the chores wait only the second or two a slap takes.
constexpr float kBaseScore = 12.0f;
constexpr float kMostScore = 24.0f;
constexpr float kScorePerSecond = 0.4f;
// Farther sleepers wait a little longer than near ones.
constexpr float kScorePerUnit = 0.02f;

hb::SceneObject* SlapZone(hb::SceneObject* o) {
  for (hb::SceneObject* c : o->children()) {
    if (c->CompareTag("STOP")) return c;
    if (hb::SceneObject* z = SlapZone(c)) return z;
  }
  return nullptr;
}

hb::SceneObject* ZoneOf(AIController* ai) { return ai->famer && ai->started() ? SlapZone(ai->object()) : nullptr; }

bool Bounds(hb::SceneObject* o, hb::Vec3& lo, hb::Vec3& hi) {
  auto* v = o && o->activeInHierarchy() ? o->GetComponent<hb::TriggerVolume>() : nullptr;
  if (!v) return false;
  v->WorldBounds(lo, hi);
  return true;
}

// How far p lies outside a box's footprint along the farther axis (0 or less inside).
float AxisDistance(hb::Vec3 p, hb::Vec3 lo, hb::Vec3 hi) {
  return std::max({lo.x - p.x, p.x - hi.x, lo.z - p.z, p.z - hi.z});
}

// Where to stand to slap `ai`, and how near. The player counts as standing in
// the last slap zone it touched, so where another hand's zone overlaps the
// sleeper's the other hand may be the one it stands at, and an awake hand
// hides the button however long the player waits by the sleeper. Then the
// spot of the sleeper's zone nearest its centre that keeps the player's body
// (the walker's, or the delivery car's, which is larger) clear of every other
// zone, on ground it can walk, is the one to go to.
std::pair<hb::Vec3, float> SlapSpot(hb::SceneObject* player, AIController* ai, hb::SceneObject* zone) {
  const hb::Vec3 centre = AutoplayBot::VolumeCentre(zone);
  hb::Vec3 lo, hi, blo, bhi;
  if (!Bounds(zone, lo, hi)) return {centre, 0.6f};
  // The player's body as a square round its position (the longer half of its
  // bounds, which a car turning where it stops stays within), and a margin.
  float body = 0.5f;
  if (Bounds(player, blo, bhi)) body = 0.5f * std::max(bhi.x - blo.x, bhi.z - blo.z);
  body += 0.15f;
  std::vector<std::pair<hb::Vec3, hb::Vec3>> others;
  for (AIController* o : hb::FindAll<AIController>()) {
    hb::Vec3 olo, ohi;
    if (o == ai || !Bounds(ZoneOf(o), olo, ohi)) continue;
    if (olo.x < hi.x + body && ohi.x > lo.x - body && olo.z < hi.z + body && ohi.z > lo.z - body)
      others.emplace_back(olo, ohi);
  }
  if (others.empty()) return {centre, 0.6f};
  auto* nav = hb::Engine::Get().FindSystem<hb::NavWorld>();
  auto* phys = hb::Engine::Get().FindSystem<hb::PhysicsWorld>();
  const hb::TriggerVolume* zoneVolume = zone->GetComponent<hb::TriggerVolume>();
  constexpr int kSteps = 8;
  hb::Vec3 best = centre;
  float bestDistance = std::numeric_limits<float>::infinity();
  for (int i = 0; i <= kSteps; ++i)
    for (int j = 0; j <= kSteps; ++j) {
      const float u = 0.1f + 0.8f * float(i) / kSteps, v = 0.1f + 0.8f * float(j) / kSteps;
      const hb::Vec3 p{lo.x + (hi.x - lo.x) * u, centre.y, lo.z + (hi.z - lo.z) * v};
      const float d = std::hypot(p.x - centre.x, p.z - centre.z);
      if (d >= bestDistance) continue;
      if (std::any_of(others.begin(), others.end(),
                      [&](const auto& b) { return AxisDistance(p, b.first, b.second) < body; }))
        continue;
      // Inside the zone itself, not only its bounds (a turned hand's zone is turned).
      if (phys) {
        const auto in = phys->VolumesAt(p + hb::Vec3{0, 1, 0});
        if (std::find(in.begin(), in.end(), zoneVolume) == in.end()) continue;
      }
      hb::Vec3 onMesh;
      if (nav && !nav->SamplePosition(p, 0.05f, &onMesh)) continue;
      best = p;
      bestDistance = d;
    }
  return {best, std::isinf(bestDistance) ? 0.6f : 0.2f};
}

class WakeStaffGoal : public AutoplayGoal {
 public:
  std::string name() const override { return "slap sleeping staff"; }

  float Score(AutoplayBot& bot) override {
    farmer_ = nullptr;
    cashier_ = nullptr;
    // The delivery car slaps too: its driver reaches a sleeper's zone like
    // the walker does, and a trip lasts minutes.
    if (!bot.Player()) return 0;
    const hb::Vec3 at = bot.PlayerPosition();
    const double now = hb::Time::time();
    float best = 0;
    auto rate = [&](hb::Vec3 where, double since) {
      const float asleep = float(now - since);
      return std::min(kMostScore, kBaseScore + kScorePerSecond * asleep) - kScorePerUnit * bot.Distance2D(at, where);
    };
    auto outOfReach = [&](const void* who) {
      auto it = outOfReach_.find(who);
      return it != outOfReach_.end() && now < it->second;
    };
    for (AIController* ai : hb::FindAll<AIController>()) {
      if (!ai->famer || !ai->started() || ai->kaam || !SlapZone(ai->object()) || outOfReach(ai)) continue;
      const float s = rate(ai->transform().position(), ai->sleptAt);
      if (s > best) {
        best = s;
        farmer_ = ai;
        cashier_ = nullptr;
      }
    }
    for (NewPlayer* np : hb::FindAll<NewPlayer>()) {
      if (!np->started() || np->kaam1 || outOfReach(np)) continue;
      const float s = rate(np->transform().position(), np->sleptAt);
      if (s > best) {
        best = s;
        cashier_ = np;
        farmer_ = nullptr;
      }
    }
    return best;
  }

  void Begin(AutoplayBot&) override { walked_ = 0; }

  bool Step(AutoplayBot& bot) override {
    UIManager* ui = UIManager::instance.get();
    PlayerControl* pc = bot.Player();
    if (!ui || !pc) return true;
    // A sleeper the player cannot get near is left alone for a good while,
    // or every choice would send the bot back to the same wall.
    walked_ += hb::Time::deltaTime();
    if (walked_ > kReachSeconds) {
      const void* who = farmer_ ? static_cast<const void*>(farmer_.get()) : cashier_.get();
      outOfReach_[who] = hb::Time::time() + kOutOfReachSeconds;
      const hb::Vec3 at = bot.PlayerPosition();
      char line[96];
      std::snprintf(line, sizeof line, "autoplay: a sleeper out of reach from (%.1f, %.1f)", at.x, at.z);
      hb::Log::Info(line);
      return true;
    }
    if (AIController* ai = farmer_.get()) {
      if (ai->kaam) return true;
      hb::SceneObject* zone = SlapZone(ai->object());
      if (!zone) return true;
      // Anywhere inside the zone will do (the button shows while the player
      // stands in it): a sleeper slumped against a wall has a zone whose
      // centre cannot be reached.
      hb::SceneObject* button = ui->SLAPButton.get();
      if (pc->farmertoslap.get() == ai && button && button->activeInHierarchy()) {
        bot.Stop();
        const double sleptAt = ai->sleptAt;
        Press(button);
        if (ai->kaam) Record(sleptAt);
        return ai->kaam;
      }
      const auto [spot, within] = SlapSpot(pc->object(), ai, zone);
      if (bot.WalkTo(spot, within)) bot.Stop();
      return false;
    }
    if (NewPlayer* np = cashier_.get()) {
      if (np->kaam1) return true;
      // Her button shows once the player is close enough, wherever that is.
      hb::SceneObject* button = ui->cashierslap.get();
      if (button && button->activeInHierarchy()) {
        bot.Stop();
        const double sleptAt = np->sleptAt;
        Press(button);
        if (np->kaam1) Record(sleptAt);
        return np->kaam1;
      }
      if (bot.WalkTo(np->transform().position(), 0.8f)) bot.Stop();
      return false;
    }
    return true;
  }

  SlapReaction reaction;

 private:
  // Presses a shown button the way a tap would.
  static void Press(hb::SceneObject* o) {
    if (!o || !o->activeInHierarchy()) return;
    if (hb::Button* b = o->GetComponent<hb::Button>()) b->Click();
  }
  void Record(double sleptAt) {
    const double asleep = hb::Time::time() - sleptAt;
    ++reaction.slaps;
    reaction.totalSeconds += asleep;
    reaction.maxSeconds = std::max(reaction.maxSeconds, asleep);
  }
  static constexpr float kReachSeconds = 20;
  static constexpr double kOutOfReachSeconds = 300;
  float walked_ = 0;
  // Sleepers given up on, until when; keys only, never followed.
  std::map<const void*, double> outOfReach_;
  hb::Ref<AIController> farmer_;
  hb::Ref<NewPlayer> cashier_;
};

}  // namespace

void AddWorkersAutoplayGoals(AutoplayBot& bot) { bot.goals.push_back(std::make_unique<WakeStaffGoal>()); }

const SlapReaction* BotSlapReaction() {
  AutoplayBot* bot = AutoplayBot::instance.get();
  if (!bot) return nullptr;
  for (auto& g : bot->goals)
    if (auto* staff = dynamic_cast<WakeStaffGoal*>(g.get())) return &staff->reaction;
  return nullptr;
}
