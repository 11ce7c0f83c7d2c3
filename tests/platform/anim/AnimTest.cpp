#include <gtest/gtest.h>

#include "platform/anim/Animator.h"
#include "platform/anim/ParticleEffect.h"
#include "platform/core/Engine.h"

using namespace hb;

namespace {
constexpr double kFrame = 1.0 / 60.0;
}

TEST(Animator, ParametersAndTriggers) {
  Engine e;
  auto* a = e.CreateObject("npc")->AddComponent<Animator>();
  EXPECT_EQ(a->GetFloat("Speed"), 0.0f);  // never set: zero values
  EXPECT_FALSE(a->GetBool("Carry"));
  a->SetFloat("Speed", 3.5f);
  a->SetBool("Carry", true);
  a->SetBool("Work", false);
  EXPECT_EQ(a->GetFloat("Speed"), 3.5f);
  EXPECT_TRUE(a->GetBool("Carry"));
  EXPECT_FALSE(a->GetBool("Work"));

  a->SetTrigger("Take");
  a->SetTrigger("Take");  // set twice before anyone looks: one pending, two fired
  EXPECT_TRUE(a->IsTriggerSet("Take"));
  EXPECT_EQ(a->TriggerCount("Take"), 2);
  EXPECT_TRUE(a->ConsumeTrigger("Take"));
  EXPECT_FALSE(a->ConsumeTrigger("Take"));
  a->SetTrigger("Great");
  a->ResetTrigger("Great");
  EXPECT_FALSE(a->ConsumeTrigger("Great"));
  EXPECT_EQ(a->TriggerCount("Great"), 1);
  EXPECT_EQ(a->TriggerCount("Sleep"), 0);
}

class ParticleTest : public ::testing::Test {
 protected:
  ParticleEffect* Make(Engine& e) {
    auto* o = e.CreateObject("fx");
    o->transform.SetPosition({1, 2, 3});
    auto* p = o->AddComponent<ParticleEffect>();
    p->rate = 30;
    p->lifetime = 0.5f;
    p->speed = 2;
    p->spread = 0.5f;
    return p;
  }
};

TEST_F(ParticleTest, SeededRunsRepeatParticleForParticle) {
  std::vector<Particle> runs[2];
  for (auto& out : runs) {
    Random::Seed(42);
    Engine e;
    auto* p = Make(e);
    p->burst = 5;
    p->Play();
    e.RunFor(0.4);
    out = p->particles();
  }
  ASSERT_FALSE(runs[0].empty());
  ASSERT_EQ(runs[0].size(), runs[1].size());
  for (size_t i = 0; i < runs[0].size(); ++i) EXPECT_EQ(runs[0][i].position, runs[1][i].position);
}

TEST_F(ParticleTest, EmitsBurstAndRateAndParticlesAgeOut) {
  Random::Seed(1);
  Engine e;
  auto* p = Make(e);
  p->burst = 4;
  p->gravity = 10;
  p->startSize = 0.4f;
  p->endSize = 0;
  EXPECT_FALSE(p->isPlaying());
  p->Play();
  EXPECT_TRUE(p->isPlaying());
  ASSERT_EQ(p->particles().size(), 4u);
  EXPECT_EQ(p->particles()[0].position, (Vec3{1, 2, 3}));
  e.RunFor(0.25);  // 15 frames: the burst is half way through its life
  const Particle& first = p->particles()[0];
  EXPECT_NEAR(first.size, 0.2f, 1e-3f);
  EXPECT_LT(first.velocity.y, 2 - 2.4f);  // gravity turned it round
  // Past the burst's life: only rate-emitted particles, 30 a second for 0.5 s.
  e.RunFor(0.5);
  EXPECT_NEAR(double(p->particles().size()), 15, 1);
  for (const Particle& q : p->particles()) EXPECT_LT(q.age, q.life);

  p->maxParticles = 3;
  e.RunFor(0.6);
  EXPECT_LE(p->particles().size(), 3u);
}

TEST_F(ParticleTest, NonLoopingEffectEndsAndStopClears) {
  Random::Seed(3);
  Engine e;
  auto* p = Make(e);
  p->loop = false;
  p->duration = 0.5f;
  p->Play();
  e.RunFor(0.5);
  EXPECT_TRUE(p->isPlaying());  // particles still flying
  EXPECT_FALSE(p->isEmitting());
  size_t left = p->particles().size();
  EXPECT_GT(left, 0u);
  e.RunFor(0.55);
  EXPECT_FALSE(p->isPlaying());
  EXPECT_TRUE(p->particles().empty());

  p->loop = true;
  p->Play();
  e.RunFor(0.2);
  EXPECT_FALSE(p->particles().empty());
  p->Stop();  // emission ends, the particles live out their time
  EXPECT_FALSE(p->isPlaying());
  size_t n = p->particles().size();
  e.Frame(kFrame);
  EXPECT_LE(p->particles().size(), n);
  p->Play();
  p->Stop(true);
  EXPECT_TRUE(p->particles().empty());
}

TEST_F(ParticleTest, PlayOnEnableAndDisableClears) {
  Random::Seed(5);
  Engine e;
  auto* o = e.CreateObject("fx");
  o->SetActive(false);
  auto* p = o->AddComponent<ParticleEffect>();
  p->playOnEnable = true;
  p->burst = 6;
  o->SetActive(true);
  EXPECT_TRUE(p->isPlaying());
  EXPECT_EQ(p->particles().size(), 6u);
  o->SetActive(false);
  EXPECT_FALSE(p->isPlaying());
  EXPECT_TRUE(p->particles().empty());
}
