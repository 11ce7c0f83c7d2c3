/*
 * Checks that a character model's limbs follow its Animator. Each test gets a fresh engine with
 * one character, sets the "Speed" or "Carry" parameter, steps frames, and reads the limb rotations
 * back through CharacterMotion. Parameters take effect only as frames run, so readings come after
 * some stepping.
 */
#include <gtest/gtest.h>

#include "game/farm/AnimationEvents.h"
#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "world/PlayerModel.h"

namespace {

// Members initialise in declaration order, and each needs the ones above it: the engine, the
// character, its Animator, then the model built on it.
struct ModelFixture : ::testing::Test {
  hb::Engine e;
  hb::SceneObject* character = e.CreateObject("Character");
  hb::Animator* anim = character->AddComponent<hb::Animator>();
  hb::SceneObject* model = world::BuildCharacterModel(character);
  world::CharacterMotion* motion = model->GetComponent<world::CharacterMotion>();

  // Turns the limb's downward direction into degrees: hanging straight gives atan2(0, 1) = 0.
  float Pitch(hb::SceneObject* o) {
    hb::Vec3 down = o->transform.localRotation * hb::Vec3{0, -1, 0};
    return std::atan2(-down.z, -down.y) * hb::kRad2Deg;  // + swings the foot backward
  }
};

TEST_F(ModelFixture, WalkingSwingsLegsOppositeAndIdleStandsStill) {
  ASSERT_NE(motion, nullptr);
  e.RunFor(0.5);
  EXPECT_NEAR(Pitch(motion->leftLeg.get()), 0, 0.5f);
  anim->SetFloat("Speed", 6);
  float maxSwing = 0;
  for (int i = 0; i < 60; ++i) {
    e.Frame(1.0 / 60);
    float l = Pitch(motion->leftLeg.get()), r = Pitch(motion->rightLeg.get());
    EXPECT_NEAR(l, -r, 0.5f);
    // Keeps the peak, since a single frame may catch the leg passing upright.
    maxSwing = std::max(maxSwing, std::fabs(l));
  }
  EXPECT_GT(maxSwing, 25);
  // The body bobs while walking.
  float y0 = motion->body->transform.localPosition.y;
  bool moved = false;
  for (int i = 0; i < 20; ++i) {
    e.Frame(1.0 / 60);
    moved |= std::fabs(motion->body->transform.localPosition.y - y0) > 0.02f;
  }
  EXPECT_TRUE(moved);
  anim->SetFloat("Speed", 0);
  e.RunFor(1);
  EXPECT_NEAR(Pitch(motion->leftLeg.get()), 0, 1.5f);
}

TEST_F(ModelFixture, CarryingHoldsTheArmsOutInFront) {
  e.RunFor(0.5);
  hb::Vec3 hand = motion->leftArm->transform.localRotation * hb::Vec3{0, -1, 0};
  EXPECT_LT(hand.z, 0.2f);
  anim->SetBool("Carry", true);
  e.RunFor(1);
  hand = motion->leftArm->transform.localRotation * hb::Vec3{0, -1, 0};
  // A z of 0.8 means the arm is raised at least about 53 degrees from hanging.
  EXPECT_GT(hand.z, 0.8f) << "arms point forward (+z)";
}

// A run that draws nothing leaves the limbs where they stand, yet a runner's
// footfalls still raise their dust: the puffs are objects of the game.
TEST_F(ModelFixture, UndrawnFramesKeepTheFootfallsButNotThePose) {
  static int puffs;
  // The static outlives a test run, so a repeated run must start from zero.
  puffs = 0;
  AnimationEvents::dustTrail = hb::Template("Puff", [](hb::SceneObject&) { ++puffs; });
  model->AddComponent<AnimationEvents>();
  e.framesDrawn = false;
  e.RunFor(0.2);
  const hb::Quat rest = motion->leftLeg->transform.localRotation;
  anim->SetFloat("Speed", 6);
  e.RunFor(1);
  EXPECT_GT(puffs, 0);
  // Exact equality, as the pose must not be touched at all.
  EXPECT_EQ(motion->leftLeg->transform.localRotation, rest);
  e.framesDrawn = true;
  float swing = 0;
  for (int i = 0; i < 20; ++i) {
    e.Frame(1.0 / 60);
    swing = std::max(swing, std::fabs(Pitch(motion->leftLeg.get())));
  }
  EXPECT_GT(swing, 20);
  // The template is static too; cleared so later tests don't inherit this counter.
  AnimationEvents::dustTrail = hb::Template();
}

}  // namespace
