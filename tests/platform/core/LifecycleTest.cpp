#include <gtest/gtest.h>

#include <algorithm>

#include "platform/core/Engine.h"

using namespace hb;

namespace {

using Log_ = std::vector<std::string>;

// Records every handler call as "<id>:<handler>".
struct Recorder : Component {
  Log_* log;
  std::string id;
  std::function<void(Recorder&)> onUpdate, onStart, onCreate;
  Recorder(Log_* l, std::string n) : log(l), id(std::move(n)) {}
  void Put(const char* what) { log->push_back(id + ":" + what); }
  void OnCreate() override {
    Put("create");
    if (onCreate) onCreate(*this);
  }
  void OnEnable() override { Put("enable"); }
  void Start() override {
    Put("start");
    if (onStart) onStart(*this);
  }
  void Update() override {
    Put("update");
    if (onUpdate) onUpdate(*this);
  }
  void OnDisable() override { Put("disable"); }
  void OnDestroy() override { Put("destroy"); }
};

constexpr double kFrame = 1.0 / 60.0;

}  // namespace

TEST(Lifecycle, CreateEnableStartThenUpdate) {
  Log_ log;  // outlives the engine, whose teardown still calls handlers
  Engine e;
  auto* o = e.CreateObject("a");
  o->AddComponent<Recorder>(&log, "a");
  EXPECT_EQ(log, (Log_{"a:create", "a:enable"}));
  e.Frame(kFrame);
  e.Frame(kFrame);
  EXPECT_EQ(log, (Log_{"a:create", "a:enable", "a:start", "a:update", "a:update"}));
}

TEST(Lifecycle, ComponentOnInactiveObjectWaitsUntilActivated) {
  Log_ log;  // outlives the engine, whose teardown still calls handlers
  Engine e;
  auto* o = e.CreateObject("a");
  o->SetActive(false);
  auto* r = o->AddComponent<Recorder>(&log, "a");
  e.Frame(kFrame);
  EXPECT_TRUE(log.empty());
  o->SetActive(true);
  EXPECT_EQ(log, (Log_{"a:create", "a:enable"}));
  e.Frame(kFrame);
  EXPECT_EQ(log.back(), "a:update");
  EXPECT_TRUE(r->isActiveAndEnabled());
}

TEST(Lifecycle, DisabledComponentStartsOnlyWhenEnabled) {
  Log_ log;  // outlives the engine, whose teardown still calls handlers
  Engine e;
  auto* o = e.CreateObject("a");
  Recorder* r;
  {
    ConstructionScope scope(e);
    r = o->AddComponent<Recorder>(&log, "a");
    r->SetEnabled(false);
  }
  EXPECT_EQ(log, (Log_{"a:create"}));
  e.Frame(kFrame);
  EXPECT_EQ(log.size(), 1u);
  r->SetEnabled(true);
  e.Frame(kFrame);
  EXPECT_EQ(log, (Log_{"a:create", "a:enable", "a:start", "a:update"}));
  r->SetEnabled(false);
  r->SetEnabled(true);
  e.Frame(kFrame);
  // Start never runs twice.
  EXPECT_EQ(log, (Log_{"a:create", "a:enable", "a:start", "a:update", "a:disable", "a:enable", "a:update"}));
}

TEST(Lifecycle, TemplateCopyIsWiredBeforeCreate) {
  Log_ log;  // outlives the engine, whose teardown still calls handlers
  Engine e;
  bool sawSibling = false;
  struct Sibling : Component {};
  Template t("thing", [&](SceneObject& root) {
    auto* r = root.AddComponent<Recorder>(&log, "r");
    r->onCreate = [&](Recorder& self) { sawSibling = self.GetComponent<Sibling>() != nullptr; };
    root.AddComponent<Sibling>();
    e.CreateObject("child", &root)->AddComponent<Recorder>(&log, "c");
  });
  SceneObject* copy = e.Instantiate(t, Vec3{1, 2, 3}, Quat::Identity());
  EXPECT_TRUE(sawSibling);
  EXPECT_EQ(log, (Log_{"r:create", "r:enable", "c:create", "c:enable"}));
  EXPECT_EQ(copy->transform.position(), (Vec3{1, 2, 3}));
  EXPECT_EQ(copy->child(0)->name, "child");
}

TEST(Lifecycle, DestroyedInOwnUpdateIsGoneAtEndOfFrame) {
  Log_ log;  // outlives the engine, whose teardown still calls handlers
  Engine e;
  auto* o = e.CreateObject("a");
  auto* r = o->AddComponent<Recorder>(&log, "a");
  Ref<SceneObject> ref(o);
  r->onUpdate = [&](Recorder& self) { Destroy(self.object()); };
  e.Frame(kFrame);
  EXPECT_FALSE(ref);
  EXPECT_EQ(log, (Log_{"a:create", "a:enable", "a:start", "a:update", "a:disable", "a:destroy"}));
  EXPECT_EQ(e.objectCount(), 0u);
}

TEST(Lifecycle, DelayedDestroyWaitsScaledTime) {
  Engine e;
  auto* o = e.CreateObject("a");
  Ref<SceneObject> ref(o);
  e.Destroy(o, 0.5f);
  e.RunFor(0.45);
  EXPECT_TRUE(ref);
  e.RunFor(0.1);
  EXPECT_FALSE(ref);
}

TEST(Lifecycle, ObjectDeactivatedByAnotherHandlerMidFrameSkipsItsUpdate) {
  Log_ log;  // outlives the engine, whose teardown still calls handlers
  Engine e;
  auto* a = e.CreateObject("a");
  auto* b = e.CreateObject("b");
  auto* ra = a->AddComponent<Recorder>(&log, "a");
  b->AddComponent<Recorder>(&log, "b");
  e.Frame(kFrame);
  log.clear();
  ra->onUpdate = [&](Recorder&) { b->SetActive(false); };
  e.Frame(kFrame);
  EXPECT_EQ(log, (Log_{"a:update", "b:disable"}));
}

// The frame passes over runs of components that do not update; one switched
// on by an earlier Update, beyond such a run, still updates in that frame,
// also when that Update added components and so moved the lists.
TEST(Lifecycle, ComponentSwitchedOnMidFrameBeyondIdleOnesUpdatesThatFrame) {
  Log_ log;  // outlives the engine, whose teardown still calls handlers
  Engine e;
  auto* first = e.CreateObject("first")->AddComponent<Recorder>(&log, "first");
  for (int i = 0; i < 20; ++i) e.CreateObject("idle")->AddComponent<Recorder>(&log, "idle")->SetEnabled(false);
  auto* last = e.CreateObject("last")->AddComponent<Recorder>(&log, "last");
  e.Frame(kFrame);
  last->SetEnabled(false);
  SceneObject* extra = e.CreateObject("extra");
  first->onUpdate = [&](Recorder&) {
    for (int i = 0; i < 64; ++i) extra->AddComponent<Recorder>(&log, "added");
    last->SetEnabled(true);
    first->onUpdate = nullptr;
  };
  log.clear();
  e.Frame(kFrame);
  EXPECT_EQ(std::count(log.begin(), log.end(), "last:update"), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "added:update"), 0);  // new ones wait for the next frame
  e.Frame(kFrame);
  EXPECT_EQ(std::count(log.begin(), log.end(), "added:update"), 64);
}

// Destroys that come due go in the order they were asked for; those still
// waiting keep theirs, and one asked for by a handler of a destroyed object
// goes at the next frame's end.
TEST(Lifecycle, DestroysGoInTheOrderAskedAndLaterOnesKeepWaiting) {
  Log_ log;  // outlives the engine, whose teardown still calls handlers
  Engine e;
  auto make = [&](const char* n) { return e.CreateObject(n)->AddComponent<Recorder>(&log, n); };
  Recorder* late = make("late");
  Recorder* a = make("a");
  Recorder* mid = make("mid");
  Recorder* b = make("b");
  Recorder* chained = make("chained");
  e.Frame(kFrame);
  struct OnGone : Component {
    std::function<void()> fn;
    void OnDestroy() override { fn(); }
  };
  b->object()->AddComponent<OnGone>()->fn = [&] { Destroy(chained->object()); };
  Destroy(late->object(), 0.5f);
  Destroy(a->object());
  Destroy(mid->object(), 0.1f);
  Destroy(b->object());
  auto gone = [&] {
    Log_ out;
    for (const std::string& s : log)
      if (s.ends_with(":destroy")) out.push_back(s.substr(0, s.size() - 8));
    log.clear();
    return out;
  };
  log.clear();
  e.Frame(kFrame);
  EXPECT_EQ(gone(), (Log_{"a", "b"}));
  e.Frame(kFrame);
  EXPECT_EQ(gone(), (Log_{"chained"}));
  e.RunFor(0.1);
  EXPECT_EQ(gone(), (Log_{"mid"}));
  e.RunFor(0.2);
  EXPECT_EQ(gone(), Log_{});
  e.RunFor(0.3);
  EXPECT_EQ(gone(), (Log_{"late"}));
}

TEST(Lifecycle, ChildrenFollowParentActivationAndDestruction) {
  Log_ log;  // outlives the engine, whose teardown still calls handlers
  Engine e;
  auto* p = e.CreateObject("p");
  auto* c = e.CreateObject("c", p);
  c->AddComponent<Recorder>(&log, "c");
  p->SetActive(false);
  EXPECT_FALSE(c->activeInHierarchy());
  EXPECT_TRUE(c->activeSelf());
  p->SetActive(true);
  Ref<SceneObject> cr(c);
  e.Destroy(p);
  e.Frame(kFrame);
  EXPECT_FALSE(cr);
  EXPECT_EQ(log,
            (Log_{"c:create", "c:enable", "c:disable", "c:enable", "c:start", "c:update", "c:disable", "c:destroy"}));
}

// Whatever changes an object's own flag, its parents, its components' flags
// or its scene's loading, it reads active exactly when it and every ancestor
// are active in a loaded scene, and a component's Update runs in a frame
// exactly when it is enabled on such an object (checked against a walk up
// the parents after every change, over a long seeded run of changes).
TEST(Lifecycle, ActiveStateAndUpdatesFollowEveryChange) {
  struct Counter : Component {
    int updates = 0, lates = 0;
    void Update() override { ++updates; }
    void LateUpdate() override { ++lates; }
  };
  auto walked = [](const SceneObject* o) {
    for (const SceneObject* p = o; p; p = p->parent())
      if (!p->activeSelf()) return false;
    return o->scene() && o->scene()->isLoaded();
  };
  Engine e;
  std::vector<Ref<SceneObject>> objs;
  std::vector<Ref<Counter>> counters;
  uint32_t seed = 12345;
  auto next = [&](uint32_t n) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % n;
  };
  auto pick = [&]() -> SceneObject* {
    for (int tries = 0; tries < 8; ++tries)
      if (SceneObject* o = objs[next(uint32_t(objs.size()))].get()) return o;
    return nullptr;
  };
  auto make = [&](SceneObject* parent) {
    SceneObject* o = e.CreateObject("o", parent);
    objs.emplace_back(o);
    counters.emplace_back(o->AddComponent<Counter>());
  };
  for (int i = 0; i < 6; ++i) make(nullptr);
  for (int step = 0; step < 600; ++step) {
    SceneObject* o = pick();
    switch (next(6)) {
      case 0:
        make(next(3) ? pick() : nullptr);
        break;
      case 1:
        if (o) o->SetActive(!o->activeSelf());
        break;
      case 2:
        if (o) o->SetParent(next(4) ? pick() : nullptr, next(2) == 0);
        break;
      case 3:
        if (o && next(4) == 0) {
          e.DestroyImmediate(o);
        }
        break;
      case 4:
        if (Counter* c = counters[next(uint32_t(counters.size()))].get()) c->SetEnabled(!c->enabled());
        break;
      default:
        break;
    }
    std::vector<std::pair<int, int>> before;
    for (auto& r : counters) before.emplace_back(r ? r->updates : 0, r ? r->lates : 0);
    e.Frame(kFrame);
    for (auto& r : objs) {
      if (SceneObject* x = r.get()) {
        ASSERT_EQ(x->activeInHierarchy(), walked(x)) << "step " << step;
      }
    }
    for (size_t i = 0; i < counters.size(); ++i) {
      Counter* c = counters[i].get();
      if (!c) continue;
      const int runs = c->enabled() && walked(c->object()) ? 1 : 0;
      ASSERT_EQ(c->updates - before[i].first, runs) << "step " << step << " counter " << i;
      ASSERT_EQ(c->lates - before[i].second, runs) << "step " << step << " counter " << i;
    }
  }

  // Built into a scene that is still loading: inactive until it activates.
  SceneObject* built = nullptr;
  e.AddSceneToBuild({"next", {[&] {
                       built = e.CreateObject("built");
                       e.CreateObject("child", built);
                     }}});
  auto op = e.LoadSceneAsync("next", true);
  e.Frame(kFrame);
  ASSERT_TRUE(built);
  EXPECT_FALSE(built->activeInHierarchy());
  EXPECT_FALSE(built->child(0)->activeInHierarchy());
  for (int f = 0; f < 3 && !op->isDone; ++f) e.Frame(kFrame);
  ASSERT_TRUE(op->isDone);
  EXPECT_TRUE(built->activeInHierarchy());
  EXPECT_TRUE(built->child(0)->activeInHierarchy());
}

TEST(Finds, ActiveObjectsByTagAndTypeInCreationOrder) {
  Engine e;
  struct Marker : Component {
    int n;
    explicit Marker(int v) : n(v) {}
  };
  auto* a = e.CreateObject("a");
  auto* b = e.CreateObject("b");
  auto* c = e.CreateObject("c");
  for (auto* o : {c, a, b}) o->SetTag("Shelf");
  a->AddComponent<Marker>(1);
  b->AddComponent<Marker>(2);
  c->AddComponent<Marker>(3);
  b->SetActive(false);
  auto tagged = e.FindAllWithTag("Shelf");
  ASSERT_EQ(tagged.size(), 2u);
  EXPECT_EQ(tagged[0], a);
  EXPECT_EQ(tagged[1], c);
  EXPECT_EQ(e.FindWithTag("Shelf"), a);
  auto markers = e.FindAll<Marker>();
  ASSERT_EQ(markers.size(), 2u);
  EXPECT_EQ(markers[0]->n, 1);
  EXPECT_EQ(markers[1]->n, 3);
  EXPECT_EQ(e.FindAll<Marker>(true).size(), 3u);
  a->SetTag("Untagged");
  EXPECT_EQ(e.FindWithTag("Shelf"), c);
  EXPECT_EQ(e.FindWithTag("Nothing"), nullptr);
}

TEST(Finds, ComponentOnAncestorsAndDescendants) {
  Engine e;
  struct Marker : Component {};
  auto* root = e.CreateObject("root");
  auto* mid = e.CreateObject("mid", root);
  auto* leaf = e.CreateObject("leaf", mid);
  auto* m = root->AddComponent<Marker>();
  EXPECT_EQ(leaf->GetComponentInParent<Marker>(), m);
  EXPECT_EQ(leaf->GetComponent<Marker>(), nullptr);
  auto* lm = leaf->AddComponent<Marker>();
  EXPECT_EQ(mid->GetComponentInChildren<Marker>(), lm);
  mid->SetActive(false);
  EXPECT_EQ(mid->GetComponentInChildren<Marker>(), nullptr);
  EXPECT_EQ(mid->GetComponentInChildren<Marker>(true), lm);
}

TEST(RefTest, ReadsNoneAfterDestruction) {
  Engine e;
  struct Marker : Component {};
  auto* o = e.CreateObject("a");
  Ref<Marker> m(o->AddComponent<Marker>());
  Ref<SceneObject> r(o);
  Ref<Component> base = m;
  EXPECT_TRUE(m);
  e.Destroy(o);
  EXPECT_TRUE(m) << "destruction is deferred to the end of the frame";
  e.Frame(kFrame);
  EXPECT_FALSE(m);
  EXPECT_FALSE(r);
  EXPECT_FALSE(base);
  EXPECT_EQ(m.get(), nullptr);
  EXPECT_TRUE(m == nullptr);
}

TEST(TransformTest, ReparentKeepsWorldPoseOrLocalPose) {
  Engine e;
  auto* p = e.CreateObject("p");
  p->transform.localPosition = {10, 0, 0};
  p->transform.localRotation = Quat::Euler(0, 90, 0);
  auto* c = e.CreateObject("c");
  c->transform.localPosition = {1, 2, 3};
  c->SetParent(p, true);
  Vec3 w = c->transform.position();
  EXPECT_NEAR(w.x, 1, 1e-4);
  EXPECT_NEAR(w.y, 2, 1e-4);
  EXPECT_NEAR(w.z, 3, 1e-4);
  auto* d = e.CreateObject("d");
  d->transform.localPosition = {0, 0, 1};
  d->SetParent(p, false);
  Vec3 dw = d->transform.position();  // (0,0,1) turned 90° about y → (1,0,0), plus parent
  EXPECT_NEAR(dw.x, 11, 1e-4);
  EXPECT_NEAR(dw.z, 0, 1e-4);
}

TEST(MathTest, RotationHelpers) {
  Quat a = Quat::Euler(0, 0, 0), b = Quat::Euler(0, 90, 0);
  EXPECT_NEAR(Angle(a, b), 90, 1e-3);
  Quat step = RotateTowards(a, b, 30);
  EXPECT_NEAR(Angle(a, step), 30, 1e-3);
  EXPECT_NEAR(Angle(RotateTowards(a, b, 500), b), 0, 1e-3);
  // Shorter arc: 350° is reached by turning 10° the other way.
  Quat c = Quat::Euler(0, 350, 0);
  EXPECT_NEAR(Angle(a, RotateTowards(a, c, 5)), 5, 1e-3);
  EXPECT_NEAR(Angle(RotateTowards(a, c, 5), c), 5, 1e-3);
  Quat look = Quat::LookRotation({1, 0, 0});
  Vec3 f = look * Vec3::Forward();
  EXPECT_NEAR(f.x, 1, 1e-5);
  EXPECT_NEAR(Dot(look, look), 1, 1e-5);
  Vec3 eul = Quat::Euler(10, 20, 30).EulerAngles();
  EXPECT_NEAR(eul.x, 10, 1e-3);
  EXPECT_NEAR(eul.y, 20, 1e-3);
  EXPECT_NEAR(eul.z, 30, 1e-3);
  Quat half = Slerp(a, b, 0.5f);
  EXPECT_NEAR(Angle(a, half), 45, 1e-3);
}

TEST(RandomTest, RangesFollowTheRules) {
  Random::Seed(7);
  EXPECT_EQ(Random::Range(3, 3), 3);
  EXPECT_EQ(Random::Range(5, 2), 5);
  bool sawLo = false, sawHiMinus1 = false;
  for (int i = 0; i < 1000; ++i) {
    int v = Random::Range(0, 3);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 3);
    sawLo |= v == 0;
    sawHiMinus1 |= v == 2;
    float f = Random::Range(-1.0f, 1.0f);
    ASSERT_GE(f, -1.0f);
    ASSERT_LE(f, 1.0f);
    Vec2 p = Random::InsideUnitCircle();
    ASSERT_LE(p.x * p.x + p.y * p.y, 1.0f);
  }
  EXPECT_TRUE(sawLo && sawHiMinus1);
  Random::Seed(42);
  int first = Random::Range(0, 1000000);
  Random::Seed(42);
  EXPECT_EQ(Random::Range(0, 1000000), first);
}

TEST(FrameTest, FixedStepsFollowScaledTime) {
  Engine e;
  struct Counter : Component {
    int fixed = 0;
    void FixedUpdate() override { ++fixed; }
  };
  auto* c = e.CreateObject("c")->AddComponent<Counter>();
  e.Frame(kFrame);  // Start
  int before = c->fixed;
  e.RunFor(1.0);
  EXPECT_EQ(c->fixed - before, 50);
  Time::SetTimeScale(0);
  e.RunFor(1.0);
  EXPECT_EQ(c->fixed - before, 50);
  Time::SetTimeScale(1);
  e.Frame(10.0);  // a long frame is capped at 1/3 s
  EXPECT_NEAR(e.time().deltaTime, 1.0f / 3.0f, 1e-6);
  EXPECT_LE(c->fixed - before, 50 + 17);
}

TEST(FrameTest, AppNoticesReachActiveComponents) {
  Engine e;
  struct Listener : Component {
    std::vector<int> got;
    void OnAppPause(bool p) override { got.push_back(p ? 1 : 0); }
    void OnAppQuit() override { got.push_back(9); }
  };
  auto* l = e.CreateObject("l")->AddComponent<Listener>();
  auto* off = e.CreateObject("off");
  auto* l2 = off->AddComponent<Listener>();
  off->SetActive(false);
  e.SendAppPause(true);
  e.SendAppPause(false);
  e.SendAppQuit();
  EXPECT_EQ(l->got, (std::vector<int>{1, 0, 9}));
  EXPECT_TRUE(l2->got.empty());
}
