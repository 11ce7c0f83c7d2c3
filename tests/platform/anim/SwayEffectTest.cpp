#include <gtest/gtest.h>

#include <algorithm>

#include "platform/anim/SwayEffect.h"
#include "platform/core/Engine.h"

namespace {

// A sway bends its object about its rest pose while enabled and puts it back
// at once when switched off; two plants never move in step.
TEST(SwayEffect, BendsWhileOnAndStandsStraightWhenOff) {
  hb::Engine e;
  hb::Random::Seed(4);
  hb::SceneObject* a = e.CreateObject("A");
  hb::SceneObject* b = e.CreateObject("B");
  const hb::Quat rest = hb::Quat::Euler(0, 30, 0);
  a->transform.localRotation = rest;
  auto* sa = a->AddComponent<hb::SwayEffect>();
  b->AddComponent<hb::SwayEffect>();
  float most = 0;
  for (int i = 0; i < 120; ++i) {
    e.Frame(1.0 / 60);
    most = std::max(most, hb::Angle(rest, a->transform.localRotation));
  }
  EXPECT_GT(most, 3.0f);
  EXPECT_LT(most, sa->amplitude * 1.3f);
  EXPECT_NE(a->transform.localRotation * rest.Inverse(), b->transform.localRotation);
  sa->SetEnabled(false);
  EXPECT_EQ(a->transform.localRotation, rest);
  e.RunFor(1.0);
  EXPECT_EQ(a->transform.localRotation, rest);
  sa->SetEnabled(true);
  e.Frame(1.0 / 60);
  EXPECT_LT(hb::Angle(rest, a->transform.localRotation), 1.0f) << "it eases back in";
}

}  // namespace
