// Farm animals: wandering around their pen, standing to eat while tended,
// ignoring the player while they produce, and when they moo.
#include <cmath>

#include "FarmFixture.h"
#include "game/farm/AnimationEvents.h"
#include "game/farm/CattleAI.h"
#include "platform/anim/ParticleEffect.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/nav/NavAgent.h"
#include "platform/nav/NavWorld.h"

namespace farm_test {
namespace {

class CattleTest : public FarmFixture {
 protected:
  FarmSlot* pen = nullptr;
  CattleAI* cow = nullptr;
  hb::Animator* anim = nullptr;

  void SetUp() override {
    FarmFixture::SetUp();
    e.System<hb::AudioSystem>();
    e.System<hb::NavWorld>();
    e.CreateObject("Ground")->AddComponent<hb::NavSurface>()->size = {60, 0.2f, 60};
    pen = MakePlace("Cow", {}, world::kMilk, {world::kWheat}, 1, MakePile(world::kMilk, 0));
    pen->isCattle = true;
    pen->plantTime = 2;
    pen->growTime = 14;
    hb::SceneObject* o = pen->object();
    o->AddComponent<hb::NavAgent>();
    anim = o->AddComponent<hb::Animator>();
    auto clip = std::make_shared<hb::AudioClip>();
    clip->name = "Moo";
    clip->samples.assign(4410, 0.1f);
    o->AddComponent<hb::AudioSource>()->clip = clip;
    cow = o->AddComponent<CattleAI>();
    cow->target = e.CreateObject("Centre");
    cow->movementRadius = 3;
    cow->animator = anim;
  }

  int Moos() {
    int n = 0;
    for (const auto& r : e.System<hb::AudioSystem>().silent()->played)
      if (r.clip == "Moo") ++n;
    return n;
  }
};

// Left alone, the animal rests 3 to 4 s at a point, then walks to another
// on the circle round its pen.
TEST_F(CattleTest, WandersRoundItsPen) {
  Frames(2);
  std::vector<hb::Vec3> stops;
  for (int s = 0; s < 30; ++s) {
    Seconds(1);
    hb::Vec3 d = cow->navigationAgent->destination();
    if (stops.empty() || hb::Distance(stops.back(), d) > 0.1f) stops.push_back(d);
  }
  EXPECT_GE(stops.size(), 4u);
  for (size_t i = 1; i < stops.size(); ++i) EXPECT_NEAR(std::sqrt(stops[i].x * stops[i].x + stops[i].z * stops[i].z), 3.0f, 0.3f);
}

// Tended in phase 0 it stands and eats; in phase 1 (producing) it ignores
// the player and keeps wandering.
TEST_F(CattleTest, EatsWhileTendedButIgnoresThePlayerWhileProducing) {
  Carry(world::kWheat, 4);
  Frames(2);
  PutAt(pen->transform().position());
  Frames(10);
  EXPECT_TRUE(cow->beeingFed);
  EXPECT_TRUE(anim->GetBool(CattleAI::Fed));
  EXPECT_EQ(anim->GetFloat(CattleAI::Speed), 0.0f);
  ASSERT_TRUE(RunUntil([&] { return pen->farmStatus == 1; }, 4));
  Frames(2);
  EXPECT_FALSE(cow->beeingFed);
  EXPECT_FALSE(anim->GetBool(CattleAI::Fed));
  // Producing: the player standing right where it is changes nothing.
  for (int s = 0; s < 8; ++s) {
    PutAt(pen->transform().position());
    Seconds(0.5);
    EXPECT_FALSE(cow->beeingFed) << s;
    EXPECT_FALSE(cow->currentWorker);
  }
  EXPECT_GT(hb::Distance(pen->transform().position(), {}), 0.5f) << "it walked on";
}

// Sound off: never a moo, not even for the player. Sound on: none in the
// first 3 s, about half of the decisions later, and one on every physics
// step while the player stands at it.
TEST_F(CattleTest, MooRules) {
  hb::SettingsStore::Get().SetFloat("sound", 0);
  Frames(2);
  Seconds(120);
  PutAt(pen->transform().position());
  Seconds(1);
  EXPECT_EQ(Moos(), 0);

  hb::SettingsStore::Get().SetFloat("sound", 1);
  Away();
  gm->playTime = 0;
  cow->mooTime = 100;  // a decision falls due at once, inside the first 3 s
  Seconds(2.5);
  EXPECT_EQ(Moos(), 0);
  // Later, each decision draws the next interval (20..39 s) and moos when it
  // is 30 or less.
  gm->playTime = 10;
  int expected = 0;
  for (int i = 0; i < 40; ++i) {
    cow->mooTime = 100;
    Frames(1);
    EXPECT_GE(cow->r, 20);
    EXPECT_LT(cow->r, 40);
    if (cow->r <= 30) ++expected;
  }
  const int decided = Moos();
  EXPECT_EQ(decided, expected);
  EXPECT_GT(decided, 8);
  EXPECT_LT(decided, 36);
  PutAt(pen->transform().position());
  Seconds(1);
  EXPECT_GE(Moos() - decided, 45) << "restarted on each of the ~50 steps";
}

// The character's running puffs are removed once they have faded; only the
// player's own model thuds when planting.
TEST_F(CattleTest, AnimationEventsCleanUpAndOnlyThePlayerThuds) {
  AnimationEvents::dustTrail = hb::Template("Puff", [](hb::SceneObject& root) {
    auto* fx = root.AddComponent<hb::ParticleEffect>();
    fx->loop = false;
    fx->duration = 0.05f;
    fx->burst = 2;
    fx->lifetime = 0.4f;
  });
  hb::SceneObject* runner = e.CreateObject(AnimationEvents::kPlayerModelName);
  auto* ev = runner->AddComponent<AnimationEvents>();
  hb::SceneObject* other = e.CreateObject("Model");
  auto* otherEv = other->AddComponent<AnimationEvents>();
  Frames(1);
  for (int i = 0; i < 5; ++i) {
    ev->RunTrail();
    Frames(6);
  }
  EXPECT_GT(CountNamed("Puff"), 0);
  Seconds(1);
  EXPECT_EQ(CountNamed("Puff"), 0);
  EXPECT_EQ(ev->trailCount(), 0u);
  EXPECT_EQ(runner->child(0), nullptr);
  // The planting sound's emitter is named after its clip, "slot6" here (so
  // are the stack's seventh slots: count what comes on top).
  const int before = CountNamed("slot6");
  otherEv->Plant();
  Frames(1);
  EXPECT_EQ(CountNamed("slot6"), before);
  ev->Plant();
  Frames(1);
  EXPECT_EQ(CountNamed("slot6"), before + 1);
  AnimationEvents::dustTrail = {};
}

}  // namespace
}  // namespace farm_test
