#include "app/AutoplayWorkers.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "app/Autoplay.h"
#include "game/npc/AIController.h"
#include "game/player/NewPlayer.h"
#include "game/player/PlayerControl.h"
#include "game/ui/UIManager.h"
#include "platform/core/Engine.h"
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
      if (bot.WalkTo(AutoplayBot::VolumeCentre(zone), 0.6f)) bot.Stop();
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
