#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Engine.h"

using namespace hb;

namespace {

// The world pose worked out from scratch, level by level, the way the
// transform defines it.
struct Pose {
  Mat4 world;
  Quat rotation;
  Vec3 scale;
};
Pose Composed(const Transform& t) {
  const Transform* p = t.parent();
  if (!p) return {t.LocalMatrix(), t.localRotation, t.localScale};
  const Pose up = Composed(*p);
  return {up.world * t.LocalMatrix(), (up.rotation * t.localRotation).Normalized(), Scale(up.scale, t.localScale)};
}

template <class T>
bool SameBits(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

}  // namespace

// Local poses are written directly everywhere, so the world pose read after
// any change anywhere up the chain must be the freshly composed one.
TEST(Transform, WorldPoseFollowsEveryChangeUpTheChain) {
  Engine e;
  SceneObject* root = e.CreateObject("root");
  SceneObject* mid = e.CreateObject("mid", root);
  SceneObject* leaf = e.CreateObject("leaf", mid);
  SceneObject* other = e.CreateObject("other");
  other->transform.localPosition = {-4, 1, 9};
  other->transform.localRotation = Quat::Euler(0, 90, 0);
  root->transform.localPosition = {1, 2, 3};
  mid->transform.localRotation = Quat::Euler(10, 20, 30);
  leaf->transform.localPosition = {0, 1, -2};

  struct Step {
    const char* what;
    std::function<void()> change;
  };
  const std::vector<Step> steps = {
      {"nothing changed", [] {}},
      {"root moved", [&] { root->transform.localPosition.x += 5; }},
      {"root turned", [&] { root->transform.localRotation = Quat::Euler(0, 45, 0); }},
      {"root scaled",
       [&] {
         root->transform.localScale = {2, 1, 3};
       }},
      {"middle moved",
       [&] {
         mid->transform.localPosition = {0, 0, 7};
       }},
      {"middle scaled", [&] { mid->transform.localScale.y = 0.5f; }},
      {"leaf turned", [&] { leaf->transform.localRotation = Quat::Euler(0, 0, 60); }},
      {"leaf placed in the world",
       [&] {
         leaf->transform.SetPosition({3, 3, 3});
       }},
      {"leaf turned in the world", [&] { leaf->transform.SetRotation(Quat::Euler(5, 5, 5)); }},
      {"leaf moved to another parent", [&] { leaf->SetParent(other, false); }},
      {"old chain moved meanwhile",
       [&] {
         root->transform.localPosition = {-9, 0, 0};
       }},
      {"new parent moved", [&] { other->transform.localPosition.z = 0; }},
      {"leaf made a root", [&] { leaf->SetParent(nullptr, false); }},
      {"leaf back under the middle", [&] { leaf->SetParent(mid, true); }},
  };
  for (const Step& s : steps) {
    s.change();
    // Read twice: once to work it out, once from what was kept.
    for (int read = 0; read < 2; ++read) {
      const Pose want = Composed(leaf->transform);
      EXPECT_TRUE(SameBits(leaf->transform.WorldMatrix(), want.world)) << s.what;
      EXPECT_TRUE(SameBits(leaf->transform.rotation(), want.rotation)) << s.what;
      EXPECT_TRUE(SameBits(leaf->transform.lossyScale(), want.scale)) << s.what;
      const Transform::WorldPose kept = leaf->transform.worldPose();
      EXPECT_TRUE(SameBits(kept.matrix, want.world) && SameBits(kept.rotation, want.rotation) &&
                  SameBits(kept.lossyScale, want.scale))
          << s.what;
      const Vec3 p = leaf->transform.position();
      const Vec3 wantP = want.world.TransformPoint({});
      EXPECT_NEAR(p.x, wantP.x, 1e-4f) << s.what;
      EXPECT_NEAR(p.y, wantP.y, 1e-4f) << s.what;
      EXPECT_NEAR(p.z, wantP.z, 1e-4f) << s.what;
      const Vec3 back = leaf->transform.InverseTransformPoint(leaf->transform.TransformPoint({1, 2, 3}));
      EXPECT_NEAR(back.x, 1, 1e-3f) << s.what;
      EXPECT_NEAR(back.y, 2, 1e-3f) << s.what;
      EXPECT_NEAR(back.z, 3, 1e-3f) << s.what;
    }
  }
  // Placing by world position lands there whatever the chain did before.
  root->transform.localRotation = Quat::Euler(0, -30, 0);
  leaf->transform.SetPosition({8, -1, 2});
  const Vec3 at = leaf->transform.position();
  EXPECT_NEAR(at.x, 8, 1e-4f);
  EXPECT_NEAR(at.y, -1, 1e-4f);
  EXPECT_NEAR(at.z, 2, 1e-4f);
}

// What depends on the world pose can tell when it may have changed.
TEST(Transform, WorldStampChangesOnlyWithThePose) {
  Engine e;
  SceneObject* root = e.CreateObject("root");
  SceneObject* leaf = e.CreateObject("leaf", root);
  const uint64_t first = leaf->transform.worldStamp();
  EXPECT_EQ(leaf->transform.worldStamp(), first);
  leaf->transform.localPosition = leaf->transform.localPosition;  // same bits
  EXPECT_EQ(leaf->transform.worldStamp(), first);
  root->transform.localPosition.y = 1;
  const uint64_t moved = leaf->transform.worldStamp();
  EXPECT_NE(moved, first);
  leaf->SetParent(nullptr, true);
  EXPECT_NE(leaf->transform.worldStamp(), moved);
}

// A chain deeper than the scenes build still composes every level, and a
// change at its top reaches the bottom.
TEST(Transform, DeepChainFollowsItsTop) {
  Engine e;
  std::vector<SceneObject*> chain{e.CreateObject("0")};
  for (int i = 1; i < 45; ++i) {
    SceneObject* o = e.CreateObject(std::to_string(i), chain.back());
    o->transform.localPosition = {0.5f, 0, 0.25f};
    o->transform.localRotation = Quat::Euler(0, 7, 0);
    chain.push_back(o);
  }
  const Transform& leaf = chain.back()->transform;
  const auto matches = [&] {
    const Pose want = Composed(leaf);
    return SameBits(leaf.WorldMatrix(), want.world) && SameBits(leaf.rotation(), want.rotation);
  };
  EXPECT_TRUE(matches());
  const Mat4 before = leaf.WorldMatrix();
  chain.front()->transform.localPosition.y = 3;
  EXPECT_TRUE(matches());
  EXPECT_FALSE(SameBits(leaf.WorldMatrix(), before));
  chain[5]->transform.localScale = {2, 2, 2};  // above the 32 nearest the leaf
  EXPECT_TRUE(matches());
  chain[40]->transform.localRotation = Quat::Euler(0, 0, 30);
  EXPECT_TRUE(matches());
}

// Inside a read-only scope a pose checked once is trusted for the rest of it;
// after it closes, and in the next one, every change is seen again. A deep
// chain takes the path for chains longer than the 32 nearest the leaf.
TEST(Transform, ReadOnlyScopeTrustsItsChecksOnlyWhileOpen) {
  Engine e;
  std::vector<SceneObject*> chain{e.CreateObject("0")};
  for (int i = 1; i < 45; ++i) {
    SceneObject* o = e.CreateObject(std::to_string(i), chain.back());
    o->transform.localPosition = {0.5f, 0, 0.25f};
    o->transform.localRotation = Quat::Euler(0, 7, 0);
    chain.push_back(o);
  }
  SceneObject* side = e.CreateObject("side", chain[20]);
  side->transform.localPosition = {1, 2, 3};
  const auto matches = [](const SceneObject* o) {
    return SameBits(o->transform.WorldMatrix(), Composed(o->transform).world);
  };
  {
    const Transform::ReadOnlyScope scope;
    EXPECT_TRUE(matches(chain.back()));
    EXPECT_TRUE(matches(side));  // on the part of the chain checked already
  }
  chain[3]->transform.localPosition.y = 2;
  EXPECT_TRUE(matches(side));  // closed: seen at once
  chain[10]->transform.localRotation = Quat::Euler(0, 40, 0);
  {
    const Transform::ReadOnlyScope scope;
    EXPECT_TRUE(matches(chain.back()));  // a new scope checks again
    EXPECT_TRUE(matches(side));
  }
}

// Euler turns are composed from the three single-axis turns, exactly as
// AngleAxis makes them (zeros of either sign included).
TEST(Quat, EulerIsTheProductOfItsAxisTurns) {
  const float angles[] = {0.0f, -0.0f, 7.5f, -33.0f, 90.0f, 180.0f, -270.0f, 359.9f, 1e-3f};
  for (float x : angles)
    for (float y : angles)
      for (float z : angles) {
        const Quat want = Quat::AngleAxis(y, {0, 1, 0}) * Quat::AngleAxis(x, {1, 0, 0}) * Quat::AngleAxis(z, {0, 0, 1});
        EXPECT_TRUE(SameBits(Quat::Euler(x, y, z), want)) << x << " " << y << " " << z;
      }
}
