#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/core/Engine.h"

using namespace hb;

namespace {

struct Counter : EngineSystem {
  int value = 0;
};
struct OtherCounter : Counter {};
struct Marker : Component {};

}  // namespace

// Systems and finds by type remember their last answer per type: each engine
// must still get its own (engines made one after another in a test often sit
// at the same address), and a system added or made since must be seen.
TEST(EngineLookup, SystemsAndFindsAnswerForTheirOwnEngine) {
  for (int i = 0; i < 3; ++i) {
    auto e = std::make_unique<Engine>();
    EXPECT_EQ(e->FindSystem<Counter>(), nullptr) << i;  // a new engine has none yet
    Counter& c = e->System<Counter>();
    EXPECT_EQ(c.value, 0) << i;  // made afresh, not the last engine's
    c.value = i + 1;
    EXPECT_EQ(&e->System<Counter>(), &c);
    EXPECT_EQ(e->FindSystem<Counter>(), &c);

    EXPECT_TRUE(e->FindAll<Marker>().empty()) << i;
    SceneObject* o = e->CreateObject("marked");
    Marker* m = o->AddComponent<Marker>();
    EXPECT_EQ(e->FindAll<Marker>(), (std::vector<Marker*>{m})) << i;
    EXPECT_EQ(e->FindFirst<Marker>(), m) << i;
  }

  // A system added for a type takes the place of the one made before.
  Engine e;
  Counter& made = e.System<Counter>();
  auto added = std::make_unique<Counter>();
  Counter* raw = added.get();
  e.AddSystem(std::move(added));
  EXPECT_NE(raw, &made);
  EXPECT_EQ(&e.System<Counter>(), raw);
  EXPECT_EQ(e.FindSystem<Counter>(), raw);
  // One of another type leaves it alone.
  e.AddSystem(std::make_unique<OtherCounter>());
  EXPECT_EQ(&e.System<Counter>(), raw);
}

// Components that go leave holes that are closed up now and then, and the
// type caches drop theirs as they are read: finds keep creation order through
// any amount of churn, and app notices reach only what is left.
TEST(EngineLookup, FindsKeepCreationOrderThroughChurn) {
  struct Paused : Component {
    int* heard;
    explicit Paused(int* h) : heard(h) {}
    void OnAppPause(bool) override { ++*heard; }
  };
  Engine e;
  int heard = 0;
  std::vector<Marker*> kept;
  for (int round = 0; round < 3; ++round) {
    std::vector<SceneObject*> made;
    for (int i = 0; i < 150; ++i) {
      SceneObject* o = e.CreateObject("m");
      Marker* m = o->AddComponent<Marker>();
      o->AddComponent<Paused>(&heard);
      made.push_back(o);
      if (i % 3 == 0) kept.push_back(m);
    }
    EXPECT_EQ(e.FindAll<Marker>().size(), kept.size() + 100) << round;  // the whole round is there
    for (int i = 0; i < 150; ++i)
      if (i % 3 != 0) e.DestroyImmediate(made[size_t(i)]);
    EXPECT_EQ(e.FindAll<Marker>(), kept) << round;
  }
  e.SendAppPause(true);
  EXPECT_EQ(heard, int(kept.size()));
}

// A component that goes on its own (its object stays) leaves the finds, and
// already while its own farewell handlers run, though each find before was
// answered from the list kept since the last one.
TEST(EngineLookup, AComponentDestroyedAloneLeavesTheFindsAtOnce) {
  struct Looking : Marker {
    std::vector<std::vector<Marker*>>* seen;
    explicit Looking(std::vector<std::vector<Marker*>>* s) : seen(s) {}
    void OnDisable() override { seen->push_back(Engine::Get().FindAll<Marker>()); }
    void OnDestroy() override { seen->push_back(Engine::Get().FindAll<Marker>()); }
  };
  std::vector<std::vector<Marker*>> seen;
  Engine e;
  SceneObject* o = e.CreateObject("o");
  Marker* a = o->AddComponent<Marker>();
  Looking* b = o->AddComponent<Looking>(&seen);
  Marker* c = e.CreateObject("p")->AddComponent<Marker>();
  EXPECT_EQ(e.FindAll<Marker>(), (std::vector<Marker*>{a, b, c}));
  EXPECT_EQ(e.FindFirst<Marker>(), a);
  e.Destroy(a);
  e.Frame(1.0 / 60.0);
  EXPECT_EQ(e.FindAll<Marker>(), (std::vector<Marker*>{b, c}));
  EXPECT_EQ(e.FindFirst<Marker>(), b);
  e.Destroy(b);
  e.Frame(1.0 / 60.0);
  EXPECT_EQ(seen, (std::vector<std::vector<Marker*>>{{c}, {c}}));
  EXPECT_EQ(e.FindAll<Marker>(), (std::vector<Marker*>{c}));
  Marker* d = o->AddComponent<Marker>();
  EXPECT_EQ(e.FindAll<Marker>(), (std::vector<Marker*>{c, d}));
}

// Several names looked up in one pass answer as one FindByName each: the
// first made of the active ones, none for a name nothing active has, the same
// object for a name asked twice.
TEST(EngineLookup, FindByNamesAnswersAsFindByNameForEach) {
  Engine e;
  SceneObject* hiddenFirst = e.CreateObject("bar");
  hiddenFirst->SetActive(false);
  SceneObject* bar = e.CreateObject("bar");
  e.CreateObject("bar");
  SceneObject* parent = e.CreateObject("parent");
  e.CreateObject("car", parent);
  parent->SetActive(false);
  e.CreateObject("banner");
  SceneObject* car = e.CreateObject("car");
  const std::string longName(70, 'x');  // longer than the lengths kept in a mask
  e.CreateObject(longName);
  e.CreateObject(longName + "y");
  const std::vector<std::string> names{"bar", "car", "none", "", "bar", "banner", longName};
  const std::vector<SceneObject*> found = e.FindByNames(names);
  ASSERT_EQ(found.size(), names.size());
  for (size_t k = 0; k < names.size(); ++k) EXPECT_EQ(found[k], e.FindByName(names[k])) << names[k];
  EXPECT_EQ(found[0], bar);
  EXPECT_EQ(found[1], car);
  EXPECT_EQ(found[2], nullptr);
  EXPECT_NE(found[6], nullptr);
  hiddenFirst->SetActive(true);  // made first: it is the answer again
  EXPECT_EQ(e.FindByNames({"bar"}), (std::vector<SceneObject*>{hiddenFirst}));
}
