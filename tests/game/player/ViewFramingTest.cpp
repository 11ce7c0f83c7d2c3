// The follow camera's framing: the search for where the camera stands must
// give, to the bit, what the plain search over every point gives (the game's
// runs replay on it), a remembered answer must follow every change of what
// it was worked out from, and labels fade where the HUD covers them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <vector>

#include "game/player/ViewFraming.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/render/CameraRig.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/UiBuild.h"
#include "platform/ui/UiSystem.h"

namespace {

using hb::Vec3;

struct Framing : ::testing::Test {
  hb::Engine e;
  hb::Camera* cam = nullptr;
  hb::CameraRig* rig = nullptr;
  ViewFraming* framing = nullptr;

  void SetUp() override {
    e.System<hb::Input>();
    hb::SceneObject* camObj = e.CreateObject("Main Camera");
    cam = camObj->AddComponent<hb::Camera>();
    hb::SceneObject* rigObj = e.CreateObject("PlayerRig");
    rig = rigObj->AddComponent<hb::CameraRig>();
    rig->targetOffset = {0, 1, 0};
    framing = Fresh();
  }
  // A framing with nothing remembered yet, set like `like`.
  ViewFraming* Fresh(const ViewFraming* like = nullptr) {
    auto* f = e.CreateObject("Framing")->AddComponent<ViewFraming>();
    f->rig = hb::Ref<hb::CameraRig>(rig);
    f->camera = hb::Ref<hb::Camera>(cam);
    if (like) {
      f->portraitTargetY = like->portraitTargetY;
      f->sideMargin = like->sideMargin;
      f->surroundingsMin = like->surroundingsMin;
      f->surroundingsMax = like->surroundingsMax;
      f->labelBackOff = like->labelBackOff;
    }
    f->Start();
    return f;
  }
};

bool SameBits(Vec3 a, Vec3 b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The plain search: a 20-step halving of the depth, asking at each step
// whether every point fits.
bool PlainSolve(const ViewFraming& f, const hb::CameraRig& r, const hb::Camera& cam, Vec3 target, float aspect,
                const std::vector<Vec3>& points, ViewFraming::Limits limits, Vec3& cameraAt) {
  const hb::Quat q = r.Rotation();
  const Vec3 right = q * Vec3::Right(), up = q * Vec3::Up(), fwd = q * Vec3::Forward();
  const Vec3 rest = r.PositionFor(target + r.targetOffset);
  cameraAt = rest;
  if (!(aspect > 0)) return false;
  const float tanV = std::tan(cam.FieldOfViewFor(aspect) * 0.5f * hb::kDeg2Rad), tanH = tanV * aspect;
  const float xr = 1 - 2 * f.sideMargin;
  const float yLo = -1 + 2 * (limits.bottomShare >= 0 ? limits.bottomShare : f.bottomMargin),
              yHi = 1 - 2 * (f.topReserved + f.topGap);
  const float nearest = cam.nearClip + 0.5f;
  struct Range {
    float lo = -1e30f, hi = 1e30f;
  };
  auto bound = [&](Vec3 p, float cf, float yBottom, Range& across, Range& upward) {
    const float x = hb::Dot(right, p), y = hb::Dot(up, p), z = hb::Dot(fwd, p) - cf;
    if (z < nearest) return false;
    across.lo = std::max(across.lo, x - xr * tanH * z);
    across.hi = std::min(across.hi, x + xr * tanH * z);
    upward.lo = std::max(upward.lo, y - yHi * tanV * z);
    upward.hi = std::min(upward.hi, y - yBottom * tanV * z);
    return true;
  };
  auto ranges = [&](float cf, Range& across, Range& upward) {
    across = {};
    upward = {};
    for (Vec3 p : points)
      if (!bound(p, cf, yLo, across, upward)) return false;
    if (limits.lowestY > -1 && !bound(target, cf, limits.lowestY, across, upward)) return false;
    return across.lo <= across.hi && upward.lo <= upward.hi;
  };
  const float cfRest = hb::Dot(fwd, rest);
  Range across, upward, a, u;
  float cf = cfRest;
  bool fits = true;
  if (!ranges(cf, across, upward)) {
    float lo = cfRest - limits.backOff, hi = cfRest;
    if (!ranges(lo, across, upward)) {
      cf = lo;
      fits = false;
    } else {
      for (int i = 0; i < 20; ++i) {
        const float mid = 0.5f * (lo + hi);
        (ranges(mid, a, u) ? lo : hi) = mid;
      }
      cf = lo;
      ranges(cf, across, upward);
    }
  }
  float cr = hb::Dot(right, rest), cu = hb::Dot(up, rest);
  if (aspect < 1) cu = hb::Dot(up, target) - f.portraitTargetY * tanV * (hb::Dot(fwd, target) - cf);
  if (across.lo <= across.hi) cr = std::clamp(cr, across.lo, across.hi);
  if (upward.lo <= upward.hi) cu = std::clamp(cu, upward.lo, upward.hi);
  cameraAt = right * cr + up * cu + fwd * cf;
  return fits;
}

// Seeded random views: boxes and scattered points around the player, points
// too near the camera, views that cannot fit, odd margins (a side margin
// past the middle turns the bounds' slopes round), a band taller than the
// screen's lower half, and points that are not numbers or far out.
TEST_F(Framing, SolveGivesWhatThePlainSearchGives) {
  std::mt19937 rng(7);
  auto uni = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
  auto pick = [&](std::initializer_list<float> v) {
    return *(v.begin() + std::uniform_int_distribution<size_t>(0, v.size() - 1)(rng));
  };
  std::mt19937 splits(11);
  int fitted = 0, backedOff = 0, failed = 0;
  for (int n = 0; n < 3000; ++n) {
    SCOPED_TRACE(n);
    rig->pitch = uni(20, 80);
    rig->yaw = uni(0, 360);
    rig->distance = uni(8, 30);
    cam->fieldOfView = uni(30, 70);
    cam->narrowestAspect = pick({0, 1.2f});
    framing->sideMargin = n % 50 == 0 ? 0.6f : uni(0, 0.1f);
    framing->topReserved = n % 70 == 0 ? 0.6f : uni(0.05f, 0.2f);
    framing->portraitTargetY = uni(-0.5f, 0);
    const Vec3 target{uni(-40, 40), uni(-2, 2), uni(-40, 40)};
    const float aspect = pick({0.46f, 0.75f, 1.0f, 1.78f, 2.4f});
    std::vector<Vec3> points;
    // A third are a few points close by, which fit where the rig stands.
    const bool few = n % 3 == 0;
    const float spread = few ? 0.5f : pick({2, 8, 15, 40});
    const int count = std::uniform_int_distribution<int>(0, few ? 2 : 40)(rng);
    for (int i = 0; i < count; ++i)
      points.push_back(target + Vec3{uni(-spread, spread), uni(-1, 4), uni(-spread, spread)});
    if (n % 40 == 1) points.push_back(rig->PositionFor(target + rig->targetOffset));  // at the camera itself
    if (n % 97 == 3) points.push_back({std::numeric_limits<float>::quiet_NaN(), 0, 0});
    if (n % 89 == 5) points.push_back({3e30f, 0, -3e30f});
    const ViewFraming::Limits limits{pick({0, 3, 16, 30, 1e6f}), pick({-2, -0.6f, -0.3f, 0.2f}),
                                     pick({-1, 0, 0.1f, 0.3f, 0.6f})};
    Vec3 got, want;
    const bool gotFits = framing->Solve(target, aspect, points, limits, got);
    const bool wantFits = PlainSolve(*framing, *rig, *cam, target, aspect, points, limits, want);
    ASSERT_EQ(gotFits, wantFits);
    ASSERT_TRUE(SameBits(got, want)) << got.x << " " << got.y << " " << got.z << " vs " << want.x << " " << want.y
                                     << " " << want.z;
    // The same when the first points count as settled by an earlier solve.
    const size_t settled = std::uniform_int_distribution<size_t>(1, std::max<size_t>(points.size(), 1))(splits);
    Vec3 viaSettled;
    ASSERT_EQ(framing->Solve(target, aspect, points, limits, viaSettled, settled), wantFits) << settled;
    ASSERT_TRUE(SameBits(viaSettled, want)) << settled;
    const Vec3 rest = rig->PositionFor(target + rig->targetOffset);
    (!wantFits ? failed : (want - rest).Length() < 1e-3f ? fitted : backedOff) += 1;
  }
  // The table reaches every way a solve ends.
  EXPECT_GT(fitted, 100);
  EXPECT_GT(backedOff, 100);
  EXPECT_GT(failed, 100);
}

// What the framing remembers from the last frame is used only while every
// input is the same: each change here moves the camera, and the remembered
// framing must land where a fresh one does.
TEST_F(Framing, ARememberedFramingFollowsEveryChange) {
  std::vector<hb::WorldText*> labels;
  // Little surroundings, and labels that may take the camera far back: the
  // labels decide the view.
  framing->surroundingsMin = {-1, 0, -1};
  framing->surroundingsMax = {1, 2, 1};
  framing->labelBackOff = 20;
  for (Vec3 p : {Vec3{3, 2, -6}, Vec3{-5, 3, -4}, Vec3{4, 1, 3}, Vec3{-6, 2, 5}}) {
    hb::SceneObject* o = e.CreateObject("Label");
    o->transform.SetPosition(p);
    auto* t = o->AddComponent<hb::WorldText>();
    t->text = "12/16";
    t->worldHeight = 0.8f;
    labels.push_back(t);
  }
  Vec3 target{0, 0, 0};
  float aspect = 16.0f / 9.0f;
  struct Change {
    const char* what;
    std::function<void()> apply;
  };
  const std::vector<Change> changes = {
      {"the player walks",
       [&] {
         target = {1.5f, 0, -0.5f};
       }},
      {"a label rises", [&] { labels[1]->transform().SetPosition({-5, 6, -4}); }},
      {"it goes blank", [&] { labels[1]->text.clear(); }},
      {"it reads again", [&] { labels[1]->text = "7/8"; }},
      {"it is switched off", [&] { labels[1]->SetEnabled(false); }},
      {"it is switched on", [&] { labels[1]->SetEnabled(true); }},
      {"it grows", [&] { labels[1]->worldHeight = 3; }},
      {"the window turns tall", [&] { aspect = 0.5f; }},
      {"the followed point sits higher", [&] { framing->portraitTargetY = -0.05f; }},
      {"the lens widens", [&] { cam->fieldOfView = 65; }},
      {"the rig looks down more", [&] { rig->pitch = 62; }},
      {"the sides keep more clear", [&] { framing->sideMargin = 0.12f; }},
      {"the surroundings reach further", [&] { framing->surroundingsMax.x = 9; }},
      {"labels may take the camera less far back", [&] { framing->labelBackOff = 1; }},
  };
  Vec3 before = framing->Frame(target, aspect);
  EXPECT_TRUE(SameBits(before, framing->Frame(target, aspect))) << "asked again, the same answer";
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    c.apply();
    const Vec3 got = framing->Frame(target, aspect);
    EXPECT_TRUE(SameBits(got, Fresh(framing)->Frame(target, aspect)));
    EXPECT_FALSE(SameBits(got, before)) << "the change moves the camera";
    before = got;
  }
}

// A frame's later solves read only the edges of what the earlier ones kept:
// walking among labels of which some fit and some do not, in a wide and a
// tall window, every frame lands where reading every point lands.
TEST_F(Framing, LaterSolvesAgreeWithReadingEveryPoint) {
  framing->surroundingsMin = {-2, 0, -2};
  framing->surroundingsMax = {2, 2, 2};
  framing->labelBackOff = 2;
  std::mt19937 rng(3);
  auto uni = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
  for (int i = 0; i < 24; ++i) {
    hb::SceneObject* o = e.CreateObject("Label");
    o->transform.SetPosition({uni(-14, 14), uni(0, 4), uni(-14, 14)});
    auto* t = o->AddComponent<hb::WorldText>();
    t->text = i % 3 ? "4/12" : "Corn field";
    t->worldHeight = uni(0.4f, 1.5f);
  }
  ViewFraming* full = Fresh(framing);
  full->reuseEdges = false;
  ViewFraming* bare = Fresh(framing);
  bare->labelRadius = 0;
  int moved = 0;
  for (float aspect : {16.0f / 9.0f, 0.5f})
    for (int step = 0; step < 120; ++step) {
      SCOPED_TRACE(step);
      const Vec3 target{8 * std::sin(step * 0.11f), 0, 8 * std::cos(step * 0.07f)};
      const Vec3 got = framing->Frame(target, aspect);
      ASSERT_TRUE(SameBits(got, full->Frame(target, aspect)));
      moved += !SameBits(got, bare->Frame(target, aspect));
    }
  EXPECT_GT(moved, 100) << "the labels move the camera";
}

// A label under one of the HUD's pictures fades out, and back in once the
// picture is gone; one far from every picture stays as it is.
TEST_F(Framing, LabelsFadeUnderTheHudsPictures) {
  e.System<hb::UiSystem>();
  hb::Input::Get().SetScreenSize({1280, 720});
  cam->transform().SetPosition({0, 10, 10});
  cam->transform().SetRotation(hb::Quat::Euler(45, 180, 0));
  framing->bottomOverlayName = "Banner";
  framing->overlayCanvasNames = {"MainUI"};
  framing->fadeTime = 0.1f;
  hb::ui::MakeCanvas("MainUI", 0, {1280, 720});
  hb::SceneObject* hud = e.FindByName("MainUI");
  ASSERT_TRUE(hud);
  auto label = [&](Vec3 at) {
    hb::SceneObject* o = e.CreateObject("Label");
    o->transform.SetPosition(at);
    auto* t = o->AddComponent<hb::WorldText>();
    t->text = "3/6";
    t->color.a = 0.8f;
    return t;
  };
  hb::WorldText* covered = label({0, 0, 0});
  hb::WorldText* clear = label({4, 0, 0});
  const Vec3 s = cam->WorldToScreen({0, 0, 0}, {1280, 720});
  // The HUD's canvas is laid out in pixels with y up.
  hb::Image* picture = hb::ui::MakeImage(hud, "Coin", {0, 0}, {s.x, 720 - s.y}, {120, 120}, {1, 1, 1, 1});
  e.RunFor(0.5, 1.0 / 60);
  EXPECT_LT(covered->color.a, 0.01f) << "faded under the picture";
  EXPECT_FLOAT_EQ(clear->color.a, 0.8f);
  picture->object()->SetActive(false);
  e.RunFor(0.5, 1.0 / 60);
  EXPECT_FLOAT_EQ(covered->color.a, 0.8f) << "back with its own alpha";
  EXPECT_FLOAT_EQ(clear->color.a, 0.8f);
}

}  // namespace
