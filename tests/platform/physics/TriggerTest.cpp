#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/nav/NavAgent.h"
#include "platform/physics/CharacterMover.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/TriggerVolume.h"

using namespace hb;

namespace {

using Lines = std::vector<std::string>;

// Records contacts as "<object>:<enter|stay|exit>:<other object>".
struct Contacts : Component {
  Lines* log;
  std::function<void(TriggerVolume&)> onEnter, onStay, onExit;
  explicit Contacts(Lines* l) : log(l) {}
  void Put(const char* what, TriggerVolume& other) {
    log->push_back(object()->name + ":" + what + ":" + other.object()->name);
  }
  void OnTriggerEnter(TriggerVolume& o) override {
    Put("enter", o);
    if (onEnter) onEnter(o);
  }
  void OnTriggerStay(TriggerVolume& o) override {
    Put("stay", o);
    if (onStay) onStay(o);
  }
  void OnTriggerExit(TriggerVolume& o) override {
    Put("exit", o);
    if (onExit) onExit(o);
  }
};

struct World {
  Lines log;
  Engine e;
  SceneObject* Body(const std::string& name, Vec3 p) {
    SceneObject* o = e.CreateObject(name);
    o->transform.localPosition = p;
    o->AddComponent<CharacterMover>();
    o->AddComponent<CapsuleVolume>(0.4f, 1.8f, Vec3{0, 0.9f, 0});
    o->AddComponent<Contacts>(&log);
    return o;
  }
  SceneObject* Pad(const std::string& name, Vec3 p, Vec3 size = {2, 1, 2}) {
    SceneObject* o = e.CreateObject(name);
    o->transform.localPosition = p;
    o->AddComponent<BoxVolume>(size);
    o->AddComponent<Contacts>(&log);
    return o;
  }
  void Step() { e.Frame(0.02); }  // exactly one fixed step
  void Settle() { e.Frame(0); }   // runs Start for new components, no fixed step
  Lines Take() {
    Lines out;
    out.swap(log);
    return out;
  }
};

}  // namespace

TEST(Trigger, EnterThenStayEachStepThenExit) {
  World w;
  SceneObject* pad = w.Pad("pad", {0, 0, 0});
  SceneObject* player = w.Body("player", {5, 0, 0});
  w.Settle();
  w.Step();
  EXPECT_TRUE(w.Take().empty());

  player->transform.localPosition = {0.5f, 0, 0};
  w.Step();
  EXPECT_EQ(w.Take(), (Lines{"pad:enter:player", "player:enter:pad", "pad:stay:player", "player:stay:pad"}));
  w.Step();
  EXPECT_EQ(w.Take(), (Lines{"pad:stay:player", "player:stay:pad"}));
  EXPECT_EQ(w.e.System<PhysicsWorld>().pairCount(), 1u);

  player->transform.localPosition = {1.5f, 0, 0};  // capsule side at 1.1, box face at 1.0
  w.Step();
  EXPECT_EQ(w.Take(), (Lines{"pad:exit:player", "player:exit:pad"}));
  w.Step();
  EXPECT_TRUE(w.Take().empty());
  EXPECT_EQ(w.e.System<PhysicsWorld>().pairCount(), 0u);
  (void)pad;
}

TEST(Trigger, StaysOncePerFixedStepWhateverTheFrameRate) {
  struct Case {
    double frame;
    int frames;
  };
  for (Case c : {Case{1.0 / 60.0, 30}, Case{0.05, 10}, Case{0.02, 10}}) {
    World w;
    w.Pad("pad", {0, 0, 0});
    w.Body("player", {0, 0, 0});
    int steps = 0;
    struct StepCounter : Component {
      int* n;
      explicit StepCounter(int* p) : n(p) {}
      void FixedUpdate() override { ++*n; }
    };
    w.e.CreateObject("clock")->AddComponent<StepCounter>(&steps);
    std::vector<int> perFrame;
    int zeroFrames = 0, multiFrames = 0;
    for (int f = 0; f < c.frames; ++f) {
      int before = steps;
      w.e.Frame(c.frame);
      size_t stays = 0;
      for (auto& l : w.Take())
        if (l == "player:stay:pad") ++stays;
      EXPECT_EQ(int(stays), steps - before) << "frame time " << c.frame << " frame " << f;
      zeroFrames += stays == 0;
      multiFrames += stays > 1;
    }
    if (c.frame < 0.02) {
      EXPECT_GT(zeroFrames, 0);  // 1/60 s frames: some frames run no step
    }
    if (c.frame > 0.02) {
      EXPECT_GT(multiFrames, 0);  // 0.05 s frames: two or three steps
    }
  }
}

TEST(Trigger, PairsNeedABodyAndTriggerPairsCount) {
  World w;
  w.Pad("a", {0, 0, 0});
  w.Pad("b", {0.5f, 0, 0});  // overlaps a, but neither is a body
  w.Settle();
  w.Step();
  EXPECT_TRUE(w.Take().empty());

  // A plain trigger volume on an object marked as a body pairs with another trigger.
  SceneObject* zone = w.e.CreateObject("zone");
  zone->markedAsBody = true;
  zone->AddComponent<SphereVolume>(0.5f);
  zone->AddComponent<Contacts>(&w.log);
  w.Settle();
  w.Step();
  EXPECT_EQ(w.Take(), (Lines{"a:enter:zone", "zone:enter:a", "a:stay:zone", "zone:stay:a", "b:enter:zone",
                             "zone:enter:b", "b:stay:zone", "zone:stay:b"}));

  // A navigation agent makes its object a body too (no mesh needed).
  SceneObject* walker = w.e.CreateObject("walker");
  walker->transform.localPosition = {20, 0, 0};
  walker->AddComponent<NavAgent>();
  walker->AddComponent<CapsuleVolume>();
  w.Pad("far", {20, 0, 0});
  w.Settle();
  w.Step();
  Lines l = w.Take();
  EXPECT_NE(std::find(l.begin(), l.end(), "far:enter:walker"), l.end());
}

TEST(Trigger, EndingAPairSendsExitsAtOnce) {
  enum How { Disable, Deactivate, Destroy, DisableBody };
  for (How how : {Disable, Deactivate, Destroy, DisableBody}) {
    World w;
    SceneObject* pad = w.Pad("pad", {0, 0, 0});
    SceneObject* player = w.Body("player", {0, 0, 0});
    w.Settle();
    w.Step();
    w.Take();
    bool otherAlive = false;
    player->GetComponent<Contacts>()->onExit = [&](TriggerVolume& other) { otherAlive = other.alive(); };
    switch (how) {
      case Disable:
        pad->GetComponent<BoxVolume>()->SetEnabled(false);
        break;
      case Deactivate:
        pad->SetActive(false);
        break;
      case Destroy:
        w.e.Destroy(pad);
        break;
      case DisableBody:
        player->GetComponent<CapsuleVolume>()->SetEnabled(false);
        break;
    }
    // The exits go out from the volume's OnDisable, so during a destruction the
    // dying object's components that are not yet disabled hear it too.
    if (how == Destroy) {
      w.Step();  // still there during this frame's steps; gone at its end
      EXPECT_EQ(w.Take(), (Lines{"pad:stay:player", "player:stay:pad", "pad:exit:player", "player:exit:pad"}));
    } else if (how == Deactivate) {
      EXPECT_EQ(w.Take(), (Lines{"player:exit:pad"}));  // the pad's own components are inactive
    } else {
      EXPECT_EQ(w.Take(), (Lines{"pad:exit:player", "player:exit:pad"})) << how;
    }
    EXPECT_TRUE(otherAlive) << how;
    w.Step();
    EXPECT_TRUE(w.Take().empty()) << how;
    EXPECT_EQ(w.e.System<PhysicsWorld>().pairCount(), 0u);

    if (how == Disable) {  // switched back on: a new pair, now after the player's volume in order
      pad->GetComponent<BoxVolume>()->SetEnabled(true);
      w.Step();
      EXPECT_EQ(w.Take(), (Lines{"player:enter:pad", "pad:enter:player", "player:stay:pad", "pad:stay:player"}));
    }
  }
}

TEST(Trigger, HandlersMayEndPairsMidDispatch) {
  World w;
  SceneObject* a = w.Pad("a", {0, 0, 0});
  SceneObject* b = w.Pad("b", {0.2f, 0, 0});
  SceneObject* c = w.Pad("c", {-0.2f, 0, 0});
  SceneObject* player = w.Body("player", {0, 0, 0});
  w.Settle();
  // a's enter deactivates b (whose pair comes later this step) and destroys c at once.
  a->GetComponent<Contacts>()->onEnter = [&](TriggerVolume&) {
    b->SetActive(false);
    w.e.DestroyImmediate(c);
  };
  w.Step();
  EXPECT_EQ(w.Take(), (Lines{"a:enter:player", "player:enter:a", "a:stay:player", "player:stay:a"}));
  w.Step();
  EXPECT_EQ(w.Take(), (Lines{"a:stay:player", "player:stay:a"}));

  // The body's own handler switches its volume off during a stay: its exits go
  // out and no other component hears the stay of that pair.
  b->SetActive(true);
  w.Step();
  w.Take();
  player->GetComponent<Contacts>()->onStay = [&](TriggerVolume& other) {
    if (other.object() == a) player->GetComponent<CapsuleVolume>()->SetEnabled(false);
  };
  w.Step();
  // b came back after the player, so the player hears first in that pair.
  EXPECT_EQ(w.Take(), (Lines{"a:stay:player", "player:stay:a", "a:exit:player", "player:exit:a", "player:exit:b",
                             "b:exit:player"}));
}

TEST(Trigger, EachVolumeOfAnObjectPairsOnItsOwnInRegistrationOrder) {
  World w;
  SceneObject* shelf = w.Pad("shelf", {0, 0, 0});
  shelf->AddComponent<SphereVolume>(1.0f);  // a second volume on the same object
  SceneObject* player = w.Body("player", {0.5f, 0, 0});
  SceneObject* hand = w.e.CreateObject("hand", player);
  hand->markedAsBody = true;
  hand->AddComponent<SphereVolume>(0.3f);  // never pairs with its own parent's capsule
  w.Settle();
  w.Step();
  EXPECT_EQ(w.Take(), (Lines{"shelf:enter:player", "player:enter:shelf", "shelf:stay:player", "player:stay:shelf",
                             "shelf:enter:hand", "shelf:stay:hand",  //
                             "shelf:enter:player", "player:enter:shelf", "shelf:stay:player", "player:stay:shelf",
                             "shelf:enter:hand", "shelf:stay:hand"}));
  EXPECT_EQ(w.e.System<PhysicsWorld>().pairCount(), 4u);
}

TEST(Trigger, ShapesOverlapInWorldSpace) {
  Engine e;
  struct Case {
    const char* what;
    std::function<void(SceneObject*, SceneObject*)> build;
    bool overlap;
  };
  auto at = [](SceneObject* o, Vec3 p, Vec3 euler = {}) {
    o->transform.localPosition = p;
    o->transform.localRotation = Quat::Euler(euler);
  };
  std::vector<Case> cases = {
      {"spheres touching",
       [&](auto* a, auto* b) {
         a->template AddComponent<SphereVolume>(1.0f);
         b->template AddComponent<SphereVolume>(1.0f);
         at(b, {1.99f, 0, 0});
       },
       true},
      {"spheres apart",
       [&](auto* a, auto* b) {
         a->template AddComponent<SphereVolume>(1.0f);
         b->template AddComponent<SphereVolume>(1.0f);
         at(b, {2.01f, 0, 0});
       },
       false},
      {"capsule top reaches sphere",
       [&](auto* a, auto* b) {
         a->template AddComponent<CapsuleVolume>(0.5f, 4.0f);
         b->template AddComponent<SphereVolume>(0.5f);
         at(b, {0, 2.45f, 0});
       },
       true},
      {"capsule side misses sphere",
       [&](auto* a, auto* b) {
         a->template AddComponent<CapsuleVolume>(0.5f, 4.0f);
         b->template AddComponent<SphereVolume>(0.5f);
         at(b, {1.1f, 1.0f, 0});
       },
       false},
      {"capsule beside box corner",
       [&](auto* a, auto* b) {
         a->template AddComponent<BoxVolume>(Vec3{2, 2, 2});
         b->template AddComponent<CapsuleVolume>(0.5f, 2.0f);
         at(b, {1.4f, 0, 1.4f});
       },
       false},
      {"capsule through box",
       [&](auto* a, auto* b) {
         a->template AddComponent<BoxVolume>(Vec3{2, 0.2f, 2});
         b->template AddComponent<CapsuleVolume>(0.1f, 6.0f);
         at(b, {0.9f, 0, 0});
       },
       true},
      {"box turned 45 reaches",
       [&](auto* a, auto* b) {
         a->template AddComponent<BoxVolume>(Vec3{2, 2, 2});
         b->template AddComponent<SphereVolume>(0.2f);
         at(a, {}, {0, 45, 0});
         at(b, {1.5f, 0, 0});
       },
       true},
      {"box unturned misses",
       [&](auto* a, auto* b) {
         a->template AddComponent<BoxVolume>(Vec3{2, 2, 2});
         b->template AddComponent<SphereVolume>(0.2f);
         at(b, {1.5f, 0, 0});
       },
       false},
      {"boxes edge to edge turned",
       [&](auto* a, auto* b) {
         a->template AddComponent<BoxVolume>(Vec3{2, 2, 2});
         b->template AddComponent<BoxVolume>(Vec3{2, 2, 2});
         at(a, {}, {0, 45, 0});
         at(b, {2.9f, 0, 0}, {0, 45, 0});
       },
       false},
      {"boxes corner into face",
       [&](auto* a, auto* b) {
         a->template AddComponent<BoxVolume>(Vec3{2, 2, 2});
         b->template AddComponent<BoxVolume>(Vec3{2, 2, 2});
         at(b, {2.3f, 0, 0}, {0, 45, 0});
       },
       true},
      {"scaled parent grows box",
       [&](auto* a, auto* b) {
         a->transform.localScale = {3, 1, 1};
         e.CreateObject("child", a)->template AddComponent<BoxVolume>(Vec3{1, 1, 1});
         b->template AddComponent<SphereVolume>(0.2f);
         at(b, {1.6f, 0, 0});
       },
       true},
      {"lying capsule grazes box top",
       [&](auto* a, auto* b) {
         a->template AddComponent<BoxVolume>(Vec3{2, 2, 2});
         b->template AddComponent<CapsuleVolume>(0.1f, 6.0f);
         at(b, {0, 1.05f, 0}, {0, 0, 90});
       },
       true},
      {"lying capsule just above box",
       [&](auto* a, auto* b) {
         a->template AddComponent<BoxVolume>(Vec3{2, 2, 2});
         b->template AddComponent<CapsuleVolume>(0.1f, 6.0f);
         at(b, {0, 1.2f, 0}, {0, 0, 90});
       },
       false},
      {"centre offset",
       [&](auto* a, auto* b) {
         a->template AddComponent<BoxVolume>(Vec3{1, 1, 1}, Vec3{0, 0, 5});
         b->template AddComponent<SphereVolume>(0.2f);
         at(b, {0, 0, 5.6f});
       },
       true},
  };
  for (auto& c : cases) {
    SceneObject* a = e.CreateObject("a");
    SceneObject* b = e.CreateObject("b");
    c.build(a, b);
    TriggerVolume* va = a->GetComponentInChildren<TriggerVolume>();
    TriggerVolume* vb = b->GetComponent<TriggerVolume>();
    EXPECT_EQ(Overlaps(*va, *vb), c.overlap) << c.what;
    EXPECT_EQ(Overlaps(*vb, *va), c.overlap) << c.what;
    e.DestroyImmediate(a);
    e.DestroyImmediate(b);
  }
}

// Most volumes never move, so their shapes are kept between steps; a volume
// that is resized in place, or carried by a moving parent, must still meet
// what it now reaches.
TEST(Trigger, ResizedAndCarriedVolumesMeetWhatTheyReach) {
  World w;
  SceneObject* pad = w.Pad("pad", {3, 0, 0});  // reaches x = 2..4
  SceneObject* cart = w.e.CreateObject("cart");
  cart->transform.localPosition = {0, 0, 10};
  SceneObject* tray = w.Pad("tray", {0, 0, 0});
  tray->SetParent(cart, false);
  w.Body("player", {0, 0, 0});
  w.Settle();
  w.Step();
  EXPECT_TRUE(w.Take().empty());

  pad->GetComponent<BoxVolume>()->size = {6, 1, 2};  // now reaches x = 0..6
  w.Step();
  EXPECT_EQ(w.Take(), (Lines{"pad:enter:player", "player:enter:pad", "pad:stay:player", "player:stay:pad"}));
  pad->GetComponent<BoxVolume>()->center = {3, 0, 0};  // and back out of reach
  w.Step();
  EXPECT_EQ(w.Take(), (Lines{"pad:exit:player", "player:exit:pad"}));

  cart->transform.localPosition = {0, 0, 0.5f};  // the tray is carried over the player
  w.Step();
  EXPECT_EQ(w.Take(), (Lines{"tray:enter:player", "player:enter:tray", "tray:stay:player", "player:stay:tray"}));
}

// A step checks the shared ancestors of many volumes once: whatever moved
// above a volume since the last step (its area, a row in between, from a
// handler or between frames) must still carry it, and a sibling's check must
// not vouch for a chain that moved since.
TEST(Trigger, VolumesSharingAncestorsFollowEachMoveAbove) {
  World w;
  SceneObject* area = w.e.CreateObject("area");
  SceneObject* row = w.e.CreateObject("row");
  row->SetParent(area, false);
  SceneObject* a = w.Pad("a", {-3, 0, 0}, {1, 1, 1});
  SceneObject* b = w.Pad("b", {3, 0, 0}, {1, 1, 1});
  a->SetParent(row, false);
  b->SetParent(row, false);
  area->transform.localPosition = {0, 0, 20};
  SceneObject* player = w.Body("player", {0, 0, 0});
  w.Settle();
  w.Step();
  EXPECT_TRUE(w.Take().empty());

  area->transform.localPosition = {-3, 0, 0};  // b comes over the player
  w.Step();
  EXPECT_EQ(w.Take(), (Lines{"b:enter:player", "player:enter:b", "b:stay:player", "player:stay:b"}));

  row->transform.localPosition = {6, 0, 0};  // the middle of the chain: a now, b away
  w.Step();
  EXPECT_EQ(w.Take(), (Lines{"b:exit:player", "player:exit:b", "a:enter:player", "player:enter:a", "a:stay:player",
                             "player:stay:a"}));

  // Moved by a handler after the step's shapes were read: the next step sees it.
  player->GetComponent<Contacts>()->onStay = [&](TriggerVolume&) { area->transform.localPosition = {0, 0, 20}; };
  w.Step();
  EXPECT_EQ(w.Take(), (Lines{"a:stay:player", "player:stay:a"}));
  player->GetComponent<Contacts>()->onStay = nullptr;
  w.Step();
  EXPECT_EQ(w.Take(), (Lines{"a:exit:player", "player:exit:a"}));

  area->transform.localRotation = Quat::Euler(0, 180, 0);  // turned half round, a over the player again
  area->transform.localPosition = {3, 0, 0};
  w.Step();
  EXPECT_EQ(w.Take(), (Lines{"a:enter:player", "player:enter:a", "a:stay:player", "player:stay:a"}));
}

// Volumes that did not move keep their pairs from the last step without being
// tested again, so every way a pair can change without a move of the volume
// itself must still reach it: a parent carrying it, a resize, becoming or
// ceasing to be a body, a new parent, being switched off and on, a volume too
// big for the grid, a new cell size. Whatever happens, the pairs are exactly
// the overlapping ones with a body on one side, as a test of every pair gives.
TEST(Trigger, PairsMatchATestOfEveryPairWhateverMoves) {
  // A recorder of another type: its handlers are inherited, and it must hear too.
  struct InheritedContacts : Contacts {
    using Contacts::Contacts;
  };
  World w;
  std::mt19937 rng(11);
  auto uni = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
  std::vector<SceneObject*> pads, bodies;
  for (int i = 0; i < 40; ++i) {
    SceneObject* o = w.e.CreateObject("pad" + std::to_string(i));
    o->transform.localPosition = {uni(-12, 12), 0, uni(-12, 12)};
    o->transform.localRotation = Quat::Euler(0, uni(0, 90), 0);
    if (i % 4 == 0)
      o->AddComponent<SphereVolume>(uni(0.5f, 1.5f));
    else
      o->AddComponent<BoxVolume>(Vec3{uni(1, 3), 1, uni(1, 3)});
    if (i % 2)
      o->AddComponent<InheritedContacts>(&w.log);
    else
      o->AddComponent<Contacts>(&w.log);
    pads.push_back(o);
  }
  // Covers far more cells than the grid files a volume under; up in the air.
  SceneObject* sky = w.Pad("sky", {0, 10, 0}, {300, 1, 300});
  pads.push_back(sky);
  for (int i = 0; i < 12; ++i) bodies.push_back(w.Body("body" + std::to_string(i), {uni(-12, 12), 0, uni(-12, 12)}));
  w.Settle();

  auto volumeOf = [](SceneObject* o) { return o->GetComponent<TriggerVolume>(); };
  auto related = [](SceneObject* x, SceneObject* y) {
    for (SceneObject* p = x; p; p = p->parent())
      if (p == y) return true;
    for (SceneObject* p = y; p; p = p->parent())
      if (p == x) return true;
    return false;
  };
  std::vector<SceneObject*> all = pads;
  all.insert(all.end(), bodies.begin(), bodies.end());
  auto expected = [&] {
    std::set<std::string> out;
    for (size_t i = 0; i < all.size(); ++i)
      for (size_t j = i + 1; j < all.size(); ++j) {
        SceneObject *x = all[i], *y = all[j];
        TriggerVolume *vx = volumeOf(x), *vy = volumeOf(y);
        if (!vx->isActiveAndEnabled() || !vy->isActiveAndEnabled()) continue;
        if ((vx->IsBody() || vy->IsBody()) && !related(x, y) && Overlaps(*vx, *vy)) {
          out.insert(x->name + ":stay:" + y->name);
          out.insert(y->name + ":stay:" + x->name);
        }
      }
    return out;
  };

  PhysicsWorld& world = w.e.System<PhysicsWorld>();
  for (int step = 0; step < 300; ++step) {
    for (SceneObject* b : bodies) {
      const float roll = uni(0, 1);
      if (roll < 0.25f)
        b->transform.localPosition += Vec3{uni(-0.6f, 0.6f), 0, uni(-0.6f, 0.6f)};
      else if (roll < 0.27f)
        b->transform.localPosition = {uni(-12, 12), uni(0, 1) < 0.3f ? 9.5f : 0.0f, uni(-12, 12)};
    }
    SceneObject* pad = pads[size_t(uni(0, 40))];
    switch (step % 7) {
      case 0:
        pad->markedAsBody = !pad->markedAsBody;
        break;
      case 1:
        if (auto* box = pad->GetComponent<BoxVolume>()) box->size = {uni(1, 4), 1, uni(1, 4)};
        break;
      case 2:
        // Onto a body (its volume then rides along and never meets it), or back.
        if (pad->parent())
          pad->SetParent(nullptr, true);
        else
          pad->SetParent(bodies[size_t(uni(0, 12))], true);
        break;
      case 3:
        volumeOf(pad)->SetEnabled(!volumeOf(pad)->enabled());
        break;
      default:
        break;
    }
    if (step == 100) world.cellSize = 2.5f;
    if (step == 200) world.cellSize = 6.0f;
    w.Step();
    Lines got = w.Take();
    std::set<std::string> stays;
    for (const std::string& l : got)
      if (l.find(":stay:") != std::string::npos) stays.insert(l);
    ASSERT_EQ(stays, expected()) << "step " << step;
    ASSERT_EQ(2 * world.pairCount(), stays.size()) << "step " << step;  // every object here hears its pairs
  }
}
