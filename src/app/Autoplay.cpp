#include "app/Autoplay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/AutoplayEvents.h"
#include "app/AutoplayFarm.h"
#include "app/AutoplayPads.h"
#include "app/AutoplayPopups.h"
#include "app/AutoplayRewards.h"
#include "app/AutoplayShop.h"
#include "app/AutoplayWorkers.h"
#include "game/checkout/CashierWorkPlace.h"
#include "game/core/GameManager.h"
#include "game/farm/FarmSlot.h"
#include "game/goods/Cart.h"
#include "game/goods/Goods.h"
#include "game/goods/Shelf.h"
#include "game/goods/Stack.h"
#include "game/player/PlayerControl.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/nav/NavWorld.h"
#include "platform/physics/TriggerVolume.h"

namespace {

// Restock: fill the stack at a pile that has stock and walk into the shelf of
// that product. The emptiest shelf that a stocked pile can feed goes first.
class RestockShelfGoal : public AutoplayGoal {
 public:
  std::string name() const override { return "restock the emptiest shelf"; }

  float Score(AutoplayBot& bot) override {
    Pick(bot);
    if (!shelf_ || !pile_) return 0;
    // Emptier shelves matter more; always worth something while one can be fed.
    return 10.0f / float(1 + std::max(0, shelf_->currentQuantity));
  }

  void Begin(AutoplayBot& bot) override {
    (void)bot;
    phase_ = Phase::ToPile;
    waited_ = 0;
    steppingOut_ = false;
  }

  bool Step(AutoplayBot& bot) override {
    PlayerControl* pc = bot.Player();
    Cart* cart = pc ? pc->cart.get() : nullptr;
    if (!cart || !shelf_) return true;
    const int32_t id = shelf_->productNeeded;
    switch (phase_) {
      case Phase::ToPile: {
        if (!pile_ || pile_->currentQuantity <= 0) {
          phase_ = cart->CountOf(id) > 0 ? Phase::ToShelf : Phase::Done;
          break;
        }
        if (Full(cart)) {
          phase_ = Phase::ToShelf;
          break;
        }
        if (bot.WalkTo(AutoplayBot::VolumeCentre(pile_->object()), 0.5f)) {
          bot.Stop();
          // Stand still while items hop on; a fill that cannot go on ends here.
          if (!cart->taking) waited_ += hb::Time::deltaTime();
          if (waited_ > 1.0f) phase_ = cart->CountOf(id) > 0 ? Phase::ToShelf : Phase::Done;
        }
        break;
      }
      case Phase::ToShelf: {
        // Emptied by the stack, or filled meanwhile (by a shipper, say):
        // either way there is nothing more to do here.
        const bool shelfFull = shelf_->currentQuantity >= int32_t(shelf_->pos.size()) && !cart->taking;
        if ((cart->CountOf(id) == 0 && !cart->taking) || shelfFull) {
          retry_ = false;
          phase_ = Phase::StepOut;
          break;
        }
        // Inside the shelf's volume is as good as at its centre, which the
        // shelf itself may stand in the way of.
        if (bot.WalkTo(AutoplayBot::VolumeCentre(shelf_->object()), 0.5f) || bot.Inside(shelf_->object())) {
          bot.Stop();
          // Inside but nothing moved (the stack was busy on entry): leave and come back.
          if (!cart->taking) {
            waited_ += hb::Time::deltaTime();
            if (waited_ > 1.5f) {
              phase_ = Phase::StepOut;
              retry_ = true;
            }
          } else {
            waited_ = 0;
          }
        }
        break;
      }
      case Phase::StepOut: {
        if (!steppingOut_) {
          out_ = shelf_->object()->transform.position() + hb::Vec3{0, 0, 4.0f};
          steppingOut_ = true;
          outTime_ = 0;
        }
        outTime_ += hb::Time::deltaTime();
        // Out of the shelf's volume is all that counts; a point that cannot be
        // reached (a counter in the way) must not hold the goal until it is dropped.
        if (bot.WalkTo(out_, 0.6f) || outTime_ > kStepOutSeconds) {
          steppingOut_ = false;
          bot.Stop();
          if (retry_) {
            retry_ = false;
            waited_ = 0;
            phase_ = Phase::ToShelf;
          } else {
            phase_ = Phase::Done;
          }
        }
        break;
      }
      case Phase::Done:
        return true;
    }
    return phase_ == Phase::Done;
  }

 private:
  enum class Phase { ToPile, ToShelf, StepOut, Done };
  static constexpr float kStepOutSeconds = 3;

  static bool Full(Cart* cart) {
    GameManager* gm = GameManager::instance.get();
    const int32_t cap = std::min<int32_t>(gm ? gm->maxCart : 10, int32_t(cart->CartPos.size()));
    return int32_t(cart->cart.size()) >= cap && !cart->taking;
  }

  void Pick(AutoplayBot& bot) {
    shelf_ = nullptr;
    pile_ = nullptr;
    PlayerControl* pc = bot.Player();
    Cart* cart = pc ? pc->cart.get() : nullptr;
    // A full stack can take nothing more: only a shelf for goods already on it will do.
    const bool full = cart && Full(cart);
    for (Shelf* s : hb::FindAll<Shelf>()) {
      if (full && cart->CountOf(s->productNeeded) == 0) continue;
      if (s->currentQuantity >= int32_t(s->pos.size())) continue;  // takes nothing more
      // Goods already carried count as a source.
      Stack* source = nullptr;
      for (Stack* p : hb::FindAll<Stack>())
        if (p->productToShow && p->productToShow->id == s->productNeeded && p->currentQuantity > 0) source = p;
      const bool carrying = cart && cart->CountOf(s->productNeeded) > 0;
      if (!source && !carrying) continue;
      // A full stack can only go where its goods belong (picked up while
      // working a field, say): deliver it before fetching anything else.
      if (cart && Full(cart) && !carrying) continue;
      if (!shelf_ || s->currentQuantity < shelf_->currentQuantity) {
        shelf_ = s;
        pile_ = source;
      }
    }
    if (shelf_ && !pile_ && cart && cart->CountOf(shelf_->productNeeded) > 0) {
      // Nothing left to fetch, but the stack holds some: deliver it.
      for (Stack* p : hb::FindAll<Stack>())
        if (p->productToShow && p->productToShow->id == shelf_->productNeeded) pile_ = p;
    }
  }

  hb::Ref<Shelf> shelf_;
  hb::Ref<Stack> pile_;
  Phase phase_ = Phase::ToPile;
  float waited_ = 0;
  bool retry_ = false;
  bool steppingOut_ = false;
  hb::Vec3 out_;
  float outTime_ = 0;
};

// A pile on the ground, seen from above, grown by the player's reach.
struct Box2 {
  float x0, z0, x1, z1;
  bool Inside(hb::Vec3 p) const { return p.x > x0 && p.x < x1 && p.z > z0 && p.z < z1; }
  // Whether the segment a→b passes through (clipped as in Liang–Barsky).
  bool Crosses(hb::Vec3 a, hb::Vec3 b) const {
    float t0 = 0, t1 = 1;
    const float d[2] = {b.x - a.x, b.z - a.z};
    const float lo[2] = {x0 - a.x, z0 - a.z}, hi[2] = {x1 - a.x, z1 - a.z};
    for (int k = 0; k < 2; ++k) {
      if (std::fabs(d[k]) < 1e-6f) {
        if (lo[k] > 0 || hi[k] < 0) return false;
        continue;
      }
      float ta = lo[k] / d[k], tb = hi[k] / d[k];
      if (ta > tb) std::swap(ta, tb);
      t0 = std::max(t0, ta);
      t1 = std::min(t1, tb);
      if (t0 > t1) return false;
    }
    return true;
  }
};

// Piles whose goods have no use yet. Touching a pile fills the stack to the
// brim, and goods that no shelf or place takes would clog it for good.
std::vector<Box2> PilesToAvoid(hb::Vec3 target) {
  constexpr float kReach = 0.7f;
  std::vector<Box2> boxes;
  for (Stack* p : hb::FindAll<Stack>()) {
    if (!p->productToShow || GoodsHaveAUse(p->productToShow->id)) continue;
    auto* v = p->object()->GetComponent<hb::TriggerVolume>();
    if (!v) continue;
    hb::Vec3 lo, hi;
    v->WorldBounds(lo, hi);
    Box2 b{lo.x - kReach, lo.z - kReach, hi.x + kReach, hi.z + kReach};
    if (!b.Inside(target)) boxes.push_back(b);
  }
  // A bot told to leave the checkout alone does not cross its mat either:
  // passing over it serves whoever waits.
  const auto& ignored = AutoplayBot::ignoredWords;
  if (std::any_of(ignored.begin(), ignored.end(),
                  [](const std::string& w) { return std::string("checkout").find(w) != std::string::npos; }))
    for (CashierWorkPlace* w : hb::FindAll<CashierWorkPlace>())
      if (auto* v = w->object()->GetComponent<hb::TriggerVolume>()) {
        hb::Vec3 lo, hi;
        v->WorldBounds(lo, hi);
        Box2 b{lo.x - kReach, lo.z - kReach, hi.x + kReach, hi.z + kReach};
        if (!b.Inside(target)) boxes.push_back(b);
      }
  return boxes;
}

// Walks round the boxes: a leg that would cross one goes by one or two of its
// corners instead, the shorter way. Legs that start or end inside are kept.
std::vector<hb::Vec3> Detour(hb::Vec3 from, const std::vector<hb::Vec3>& path, const std::vector<Box2>& boxes) {
  if (boxes.empty()) return path;
  auto dist = [](hb::Vec3 a, hb::Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); };
  std::vector<hb::Vec3> out;
  hb::Vec3 cur = from;
  for (const hb::Vec3& next : path) {
    for (const Box2& b : boxes) {
      if (b.Inside(cur) || b.Inside(next) || !b.Crosses(cur, next)) continue;
      constexpr float kClear = 0.25f;
      const hb::Vec3 c[4] = {{b.x0 - kClear, next.y, b.z0 - kClear},
                             {b.x1 + kClear, next.y, b.z0 - kClear},
                             {b.x1 + kClear, next.y, b.z1 + kClear},
                             {b.x0 - kClear, next.y, b.z1 + kClear}};
      std::vector<hb::Vec3> best;
      float bestLen = 0;
      auto consider = [&](std::vector<hb::Vec3> via) {
        hb::Vec3 p = cur;
        float len = 0;
        for (const hb::Vec3& q : via) {
          if (b.Crosses(p, q)) return;
          len += dist(p, q);
          p = q;
        }
        if (b.Crosses(p, next)) return;
        len += dist(p, next);
        if (best.empty() || len < bestLen) best = std::move(via), bestLen = len;
      };
      for (int i = 0; i < 4; ++i) {
        consider({c[i]});
        consider({c[i], c[(i + 1) % 4]});
        consider({c[i], c[(i + 3) % 4]});
      }
      for (const hb::Vec3& q : best) out.push_back(q);
      if (!best.empty()) cur = best.back();
    }
    out.push_back(next);
    cur = next;
  }
  return out;
}

}  // namespace

hb::Vec3 AutoplayBot::VolumeCentre(hb::SceneObject* o) {
  hb::Vec3 p = o->transform.position();
  if (auto* v = o->GetComponent<hb::TriggerVolume>()) {
    hb::Vec3 lo, hi;
    v->WorldBounds(lo, hi);
    p = (lo + hi) * 0.5f;
    p.y = o->transform.position().y;
  }
  return p;
}

bool AutoplayBot::Inside(hb::SceneObject* o) const {
  auto* v = o ? o->GetComponent<hb::TriggerVolume>() : nullptr;
  if (!v) return false;
  hb::Vec3 lo, hi;
  v->WorldBounds(lo, hi);
  const hb::Vec3 p = PlayerPosition();
  return p.x > lo.x && p.x < hi.x && p.z > lo.z && p.z < hi.z;
}

PlayerControl* AutoplayBot::Player() const {
  hb::SceneObject* p = hb::FindWithTag("Player");
  return p ? p->GetComponent<PlayerControl>() : nullptr;
}

hb::Vec3 AutoplayBot::PlayerPosition() const {
  PlayerControl* pc = Player();
  return pc ? pc->transform().position() : hb::Vec3{};
}

float AutoplayBot::Distance2D(hb::Vec3 a, hb::Vec3 b) const {
  const float dx = a.x - b.x, dz = a.z - b.z;
  return std::sqrt(dx * dx + dz * dz);
}

void AutoplayBot::OnCreate() { instance = hb::Ref<AutoplayBot>(this); }

void AutoplayBot::OnDestroy() {
  if (instance.get() == this) instance = nullptr;
  hb::Input::Get().SetScriptedStick({0, 0}, false);
}

void AutoplayBot::Steer(hb::Vec2 stick) { hb::Input::Get().SetScriptedStick(stick, true); }

void AutoplayBot::Stop() {
  Steer({0, 0});
  hasPath_ = false;
}

namespace {

constexpr float kCornerReach = 0.35f;  // near enough to a corner to head for the next one
constexpr float kCornerAt = 0.1f;      // on the corner, as near as a frame's walk comes to it
constexpr float kProbeStep = 0.1f;     // about a frame's walk

// Whether a step from `at` straight towards `p` keeps most of its length on
// the ground rather than being turned aside by an edge of the mesh.
bool StepMakesHeadway(hb::NavWorld* nav, hb::Vec3 at, hb::Vec3 p) {
  const hb::Vec3 d{p.x - at.x, 0, p.z - at.z};
  const float len = d.Length();
  if (!nav || len < 1e-4f) return true;
  const float step = std::min(len, kProbeStep);
  hb::Vec3 got;
  if (!nav->TryMoveAlongSurface(at, at + d * (step / len), &got)) return true;
  const float ahead = ((got.x - at.x) * d.x + (got.z - at.z) * d.z) / len;
  return ahead >= 0.5f * step;
}

}  // namespace

bool AutoplayBot::WalkTo(hb::Vec3 target, float within) {
  const hb::Vec3 at = PlayerPosition();
  if (Distance2D(at, target) <= within) return true;
  const float dt = hb::Time::deltaTime();
  repathTimer_ -= dt;
  if (!hasPath_ || repathTimer_ <= 0 || Distance2D(pathTarget_, target) > 0.3f) {
    auto* nav = hb::Engine::Get().FindSystem<hb::NavWorld>();
    path_ = nav ? nav->FindPath(at, target) : std::vector<hb::Vec3>{};
    if (path_.empty()) path_ = {target};  // no mesh or no path: head straight for it
    path_ = Detour(at, path_, PilesToAvoid(target));
    pathTarget_ = target;
    pathNext_ = 0;
    repathTimer_ = 0.5f;
    hasPath_ = true;
  }
  // A corner is passed once the walker is near it, unless the way on from
  // here runs into the wall the corner goes round: heading off early would
  // slide the walker back along that wall, out of reach of the corner, and
  // back again, for good.
  auto* nav = hb::Engine::Get().FindSystem<hb::NavWorld>();
  while (pathNext_ + 1 < path_.size()) {
    const float d = Distance2D(at, path_[pathNext_]);
    if (d >= kCornerReach || !StepMakesHeadway(nav, at, path_[pathNext_ + 1])) break;
    ++pathNext_;
  }
  hb::Vec3 next = path_[std::min(pathNext_, path_.size() - 1)];
  // On the corner itself, yet the way on still meets the wall: a step at
  // the corner would overshoot it into the wall, so the walker aims a little
  // way along the next leg instead and comes round.
  if (pathNext_ + 1 < path_.size() && Distance2D(at, next) < kCornerAt) {
    const hb::Vec3 leg{path_[pathNext_ + 1].x - next.x, 0, path_[pathNext_ + 1].z - next.z};
    const float l = leg.Length();
    if (l > 1e-4f) next = next + leg * (std::min(l, 2.0f * kCornerAt) / l);
  }
  hb::Vec3 d{next.x - at.x, 0, next.z - at.z};
  const float len = d.Length();
  if (len < 1e-4f) return false;
  d = d / len;

  // A walker that makes no headway for a second sidesteps briefly.
  if (Distance2D(at, lastPos_) < 0.5f * dt)
    stuckTimer_ += dt;
  else
    stuckTimer_ = 0;
  lastPos_ = at;
  if (stuckTimer_ > 1.0f) {
    stuckTimer_ = 0;
    sidestepTimer_ = 0.4f;
    const float s = hb::Random::Range(0, 2) == 0 ? 1.0f : -1.0f;
    sidestep_ = {-d.z * s, d.x * s};
    hasPath_ = false;
  }
  if (sidestepTimer_ > 0) {
    sidestepTimer_ -= dt;
    d = hb::Vec3{sidestep_.x, 0, sidestep_.y};
  }
  // The controller moves along (-h, 0, -v): invert to get the stick.
  Steer({-d.x, -d.z});
  return false;
}

void AutoplayBot::Update() {
  Think();
  // A blocking popup (the upgrade screen, the level-up reward, a wheel) has
  // the player's finger: the stick rests until it closes, as a player's would,
  // while the goals go on choosing. Walking on meanwhile once carried the bot
  // onto a pad while the upgrade screen slid in, and the pad took the money it
  // was opened to spend.
  if (GameManager* gm = GameManager::instance.get(); gm && !gm->draggable) Steer({0, 0});
}

void AutoplayBot::Think() {
  if (!Player()) {
    Steer({0, 0});
    return;
  }
  goalTime += hb::Time::deltaTime();
  if (current && goalTime > maxGoalSeconds) {
    const hb::Vec3 at = PlayerPosition();
    char where[64];
    std::snprintf(where, sizeof where, " at (%.1f, %.1f)", at.x, at.z);
    hb::Log::Info("autoplay: giving up on " + current->name() + where);
    // Benched for a while: a goal that cannot get done would otherwise win
    // the next choice again and hold the bot for good.
    benchedUntil_[current] = hb::Time::time() + kBenchSeconds;
    current = nullptr;
  }
  if (!current) {
    float best = 0;
    for (auto& g : goals) {
      const std::string n = g->name();
      if (std::any_of(ignoredWords.begin(), ignoredWords.end(),
                      [&](const std::string& w) { return n.find(w) != std::string::npos; }))
        continue;
      if (auto it = benchedUntil_.find(g.get()); it != benchedUntil_.end() && hb::Time::time() < it->second) continue;
      const float s = g->Score(*this);
      if (s > best) {
        best = s;
        current = g.get();
      }
    }
    if (!current) {
      Stop();
      const bool warned = idleTime > kIdleWarning;
      idleTime += hb::Time::deltaTime();
      longestIdle = std::max(longestIdle, idleTime);
      if (!warned && idleTime > kIdleWarning)
        hb::Log::Warning("autoplay: nothing to do for " + std::to_string(int(kIdleWarning)) + " s");
      return;
    }
    idleTime = 0;
    goalTime = 0;
    ++goalsTaken;
    // One line per goal, with the game time, so a run's log reads as its story.
    char line[160];
    std::snprintf(line, sizeof line, "autoplay: %.1f s: %s (%.1f)", hb::Time::time(), current->name().c_str(), best);
    hb::Log::Info(line);
    current->Begin(*this);
  }
  if (current->Step(*this)) {
    current = nullptr;
    Stop();
  }
}

void StartAutoplay(hb::Engine& engine) {
  hb::SceneObject* o = engine.CreateObject("Autoplay");
  auto* bot = o->AddComponent<AutoplayBot>();
  bot->goals.push_back(std::make_unique<RestockShelfGoal>());
  AddShopAutoplayGoals(*bot);
  AddRewardsAutoplay(*bot);
  AddPopupsAutoplay(*bot);
  AddFarmAutoplayGoals(*bot);
  AddPadAutoplayGoals(*bot);
  AddEventsAutoplayGoals(*bot);
  AddWorkersAutoplayGoals(*bot);
  hb::Log::Info("autoplay: on");
}

bool GoodsHaveAUse(int32_t productId) {
  for (Shelf* s : hb::FindAll<Shelf>())
    if (s->productNeeded == productId) return true;
  for (FarmSlot* f : hb::FindAll<FarmSlot>())
    if (std::find(f->materialsNeeded.begin(), f->materialsNeeded.end(), productId) != f->materialsNeeded.end())
      return true;
  return false;
}

void AddAutoplayGoal(std::unique_ptr<AutoplayGoal> goal) {
  if (AutoplayBot* bot = AutoplayBot::instance.get()) bot->goals.push_back(std::move(goal));
}
