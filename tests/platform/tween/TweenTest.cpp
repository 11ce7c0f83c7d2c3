#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/tween/Tween.h"
#include "platform/ui/RectTransform.h"

using namespace hb;

namespace {

constexpr double kFrame = 1.0 / 60.0;

void ExpectNear(Vec3 a, Vec3 b, float tol) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

class TweenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Random::Seed(7);
    obj = e.CreateObject("box");
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) e.Frame(kFrame);
  }
  Engine e;
  SceneObject* obj = nullptr;
};

// Makes a tween from its Update on one chosen frame, like game code does.
struct Launcher : Component {
  uint64_t atFrame = 0;
  uint64_t madeIn = 0, completedIn = 0;
  void Update() override {
    if (Time::frameCount() != atFrame) return;
    madeIn = Time::frameCount();
    Tweens::Move(object(), {0, 0, 3}, 0.3f)->OnComplete([this] { completedIn = Time::frameCount(); });
  }
};

}  // namespace

// ---- eases ----------------------------------------------------------------------

TEST(Ease, StandardCurvesAtQuarterPoints) {
  struct Row {
    Ease ease;
    float count, period;
    float at[5];  // t = 0, .25, .5, .75, 1
  };
  const Row rows[] = {
      {Ease::Linear, 1, 0, {0, 0.25f, 0.5f, 0.75f, 1}},
      {Ease::InQuad, 1, 0, {0, 0.0625f, 0.25f, 0.5625f, 1}},
      {Ease::OutQuad, 1, 0, {0, 0.4375f, 0.75f, 0.9375f, 1}},
      {Ease::InOutQuad, 1, 0, {0, 0.125f, 0.5f, 0.875f, 1}},
      {Ease::InCubic, 1, 0, {0, 0.015625f, 0.125f, 0.421875f, 1}},
      {Ease::OutCubic, 1, 0, {0, 0.578125f, 0.875f, 0.984375f, 1}},
      // One flash, period 0: each flash ease is its plain counterpart.
      {Ease::Flash, 1, 0, {0, 0.25f, 0.5f, 0.75f, 1}},
      {Ease::InFlash, 1, 0, {0, 0.0625f, 0.25f, 0.5625f, 1}},
      {Ease::OutFlash, 1, 0, {0, 0.4375f, 0.75f, 0.9375f, 1}},
      {Ease::InOutFlash, 1, 0, {0, 0.125f, 0.5f, 0.875f, 1}},
      // Two flashes: up and back down (a blink), the fall mirrors the rise.
      {Ease::Flash, 2, 0, {0, 0.5f, 1, 0.5f, 0}},
      {Ease::OutFlash, 2, 0, {0, 0.75f, 1, 0.75f, 0}},
      {Ease::InFlash, 2, 0, {0, 0.25f, 1, 0.25f, 0}},
      // Four flashes damped by period 1: the second peak is half the first.
      {Ease::Flash, 4, 1, {0, 1, 0, 0.5f, 0}},
      // Four flashes growing (period -1): the first peak is half, the last full.
      {Ease::Flash, 4, -1, {0, 0.5f, 0, 1, 0}},
  };
  for (const Row& r : rows) {
    for (int i = 0; i < 5; ++i) {
      float t = 0.25f * float(i);
      EXPECT_NEAR(EaseValue(r.ease, t, r.count, r.period), r.at[i], 1e-6f)
          << "ease " << int(r.ease) << " count " << r.count << " period " << r.period << " t " << t;
    }
  }
}

TEST(Ease, EndsAreExactAndInputIsClamped) {
  for (Ease ease : {Ease::Linear, Ease::InQuad, Ease::OutQuad, Ease::InOutQuad, Ease::InCubic, Ease::OutCubic,
                    Ease::Flash, Ease::InFlash, Ease::OutFlash, Ease::InOutFlash}) {
    EXPECT_EQ(EaseValue(ease, 0), 0.0f) << int(ease);
    EXPECT_EQ(EaseValue(ease, 1), 1.0f) << int(ease);
    EXPECT_EQ(EaseValue(ease, -0.5f), 0.0f) << int(ease);
    EXPECT_EQ(EaseValue(ease, 1.5f), 1.0f) << int(ease);
  }
  // Three flashes end on the last peak; damped, that peak is lower.
  EXPECT_EQ(EaseValue(Ease::OutFlash, 1, 3, 0), 1.0f);
  EXPECT_NEAR(EaseValue(Ease::OutFlash, 1, 3, 1), 0.5f, 1e-6f);
}

// ---- timing -------------------------------------------------------------------

TEST_F(TweenTest, TweenMadeInUpdateAdvancesThatFrameAndEndsOnItsEighteenthFrame) {
  auto* l = obj->AddComponent<Launcher>();
  l->atFrame = 5;
  Frames(4);
  e.Frame(kFrame);  // frame 5: made in Update, advanced by 1/60 in the tween phase
  EXPECT_EQ(l->madeIn, 5u);
  EXPECT_NEAR(obj->transform.position().z, 3 * EaseValue(Ease::OutQuad, 1.0f / 18), 1e-4f);
  Frames(16);  // frame 21: 17 advances
  EXPECT_EQ(l->completedIn, 0u);
  EXPECT_TRUE(Tweens::IsTweening(obj));
  e.Frame(kFrame);  // frame 22 = 5 + 17: the 18th advance reaches 0.3 s
  EXPECT_EQ(l->completedIn, 22u);
  EXPECT_EQ(obj->transform.position(), (Vec3{0, 0, 3}));
  EXPECT_FALSE(Tweens::IsTweening(obj));
}

TEST_F(TweenTest, DelayThenStartValuesReadWhenTheTweenStarts) {
  auto t = Tweens::Move(obj, {10, 0, 0}, 0.5f)->SetDelay(0.5f)->SetEase(Ease::Linear);
  Frames(15);
  obj->transform.SetPosition({4, 0, 0});  // moved by hand during the delay
  Frames(15);                             // delay over: the tween starts from x = 4
  EXPECT_NEAR(obj->transform.position().x, 4, 1e-4f);
  Frames(15);
  EXPECT_NEAR(obj->transform.position().x, 7, 1e-3f);
  Frames(15);
  EXPECT_EQ(obj->transform.position().x, 10.0f);
  EXPECT_FALSE(t->IsActive());
}

TEST_F(TweenTest, UnscaledTweenRunsAtTimeScaleZeroWhileScaledHolds) {
  auto* other = e.CreateObject("other");
  Time::SetTimeScale(0);
  Tweens::Scale(obj, 2.0f, 0.5f);
  Tweens::Scale(other, 2.0f, 0.5f)->SetUpdate(true);
  Frames(30);
  EXPECT_EQ(obj->transform.localScale, Vec3::One());
  EXPECT_EQ(other->transform.localScale, (Vec3{2, 2, 2}));
  EXPECT_TRUE(Tweens::IsTweening(obj));
  Time::SetTimeScale(1);
  Frames(30);
  EXPECT_EQ(obj->transform.localScale, (Vec3{2, 2, 2}));
}

// ---- kinds -----------------------------------------------------------------------

TEST_F(TweenTest, PathPassesItsWaypointsAndEndsExactlyOnTheLast) {
  obj->transform.SetPosition({0, 0, 0});
  const std::vector<Vec3> wps = {{2, 3, 0}, {4, 0, 1.5f}, {7, 1, -2}};
  Tweens::Path(obj, wps, 1.0f)->SetEase(Ease::Linear);
  float nearest[2] = {1e9f, 1e9f};
  for (int i = 0; i < 200; ++i) {
    e.Frame(1.0 / 200);
    Vec3 p = obj->transform.position();
    for (int w = 0; w < 2; ++w) nearest[w] = std::min(nearest[w], Distance(p, wps[size_t(w)]));
  }
  EXPECT_LT(nearest[0], 0.08f);  // an interpolating spline goes through every point
  EXPECT_LT(nearest[1], 0.08f);
  EXPECT_EQ(obj->transform.position(), wps.back());
}

TEST_F(TweenTest, PathIsTraversedAtConstantSpeed) {
  // A sharp hat: uniform Catmull-Rom parameters would move far faster along
  // the long legs than near the top.
  obj->transform.SetPosition({0, 0, 0});
  Tweens::Path(obj, {{1, 4, 0}, {6, 0, 0}}, 1.0f)->SetEase(Ease::Linear);
  std::vector<float> steps;
  Vec3 prev = obj->transform.position();
  for (int i = 0; i < 60; ++i) {
    e.Frame(kFrame);
    Vec3 p = obj->transform.position();
    steps.push_back(Distance(prev, p));
    prev = p;
  }
  auto [lo, hi] = std::minmax_element(steps.begin(), steps.end());
  EXPECT_GT(*lo, 0);
  EXPECT_LT(*hi / *lo, 1.1f);
}

TEST_F(TweenTest, ArcThroughAControlPointEndsOnTarget) {
  // The goods flight: start, a raised midpoint, the target; out-quad.
  obj->transform.SetPosition({1, 0.5f, -2});
  Vec3 target{5, 1.25f, 3};
  Vec3 mid{3, 0.875f + 3, 0.5f};
  bool done = false;
  float peak = -1e9f;
  Tweens::Path(obj, {mid, target}, 0.3f)->OnComplete([&] { done = true; });
  for (int i = 0; i < 18 && !done; ++i) {
    e.Frame(kFrame);
    peak = std::max(peak, obj->transform.position().y);
  }
  EXPECT_TRUE(done);
  EXPECT_EQ(obj->transform.position(), target);
  EXPECT_GT(peak, 3.5f);
}

TEST_F(TweenTest, JumpHopsOnTheLineAndEndsExactlyOnTarget) {
  obj->transform.SetPosition({0, 0, 0});
  Vec3 to{4, 1, -2};
  Tweens::Jump(obj, to, 2, 2, 1.0f)->SetEase(Ease::Linear);
  Frames(15);  // a quarter: top of the first hop
  ExpectNear(obj->transform.position(), {1, 0.25f + 2, -0.5f}, 1e-3f);
  Frames(15);  // half: landed between hops
  ExpectNear(obj->transform.position(), {2, 0.5f, -1}, 1e-3f);
  Frames(8);  // inside the second hop, above the line
  EXPECT_GT(obj->transform.position().y, 0.5f + 1);
  Frames(22);
  EXPECT_EQ(obj->transform.position(), to);

  // The default ease (out-quad) lands exactly too.
  auto* b = e.CreateObject("b");
  b->transform.SetPosition({-1, 3, 2});
  Tweens::Jump(b, {2, 0, 0}, 1, 1, 0.4f);
  Frames(30);
  EXPECT_EQ(b->transform.position(), (Vec3{2, 0, 0}));
}

TEST_F(TweenTest, RotateBeyond360TurnsThroughTheWholeAngle) {
  auto* fast = e.CreateObject("fast");
  Tweens::LocalRotate(obj, {0, 720, 0}, 1.0f, RotateMode::FastBeyond360)->SetEase(Ease::Linear);
  Tweens::LocalRotate(fast, {0, 90, 0}, 1.0f)->SetEase(Ease::Linear);
  Frames(15);  // a quarter of 720 = 180; the shortest path would go nowhere
  ExpectNear(obj->transform.forward(), {0, 0, -1}, 1e-3f);
  ExpectNear(fast->transform.forward(), Quat::Euler(0, 22.5f, 0) * Vec3::Forward(), 1e-3f);
  Frames(8);  // 23 frames: 276 degrees, past three quarters of a turn
  ExpectNear(obj->transform.forward(), Quat::Euler(0, 276, 0) * Vec3::Forward(), 1e-3f);
  Frames(37);
  ExpectNear(obj->transform.forward(), Vec3::Forward(), 1e-4f);
  ExpectNear(fast->transform.forward(), Quat::Euler(0, 90, 0) * Vec3::Forward(), 1e-4f);
}

TEST_F(TweenTest, AxisMoveLeavesTheOtherAxesToOthers) {
  obj->transform.localPosition = {1, 2, 3};
  Tweens::LocalMoveY(obj, 5, 0.2f);
  Tweens::LocalMoveX(obj, -1, 0.2f);
  Frames(12);
  EXPECT_EQ(obj->transform.localPosition, (Vec3{-1, 5, 3}));
  // Relative: from where it is.
  Tweens::MoveZ(obj, 2, 0.1f)->SetRelative();
  Frames(6);
  EXPECT_NEAR(obj->transform.position().z, 5, 1e-5f);
}

TEST_F(TweenTest, AnchoredPositionOfARect) {
  auto* rt = obj->AddComponent<RectTransform>();
  rt->anchoredPosition = {10, -20};
  Tweens::AnchorPos(obj, {110, 80}, 0.5f)->SetEase(Ease::Linear);
  Frames(15);
  EXPECT_NEAR(rt->anchoredPosition.x, 60, 1e-3f);
  EXPECT_NEAR(rt->anchoredPosition.y, 30, 1e-3f);
  Frames(15);
  EXPECT_EQ(rt->anchoredPosition, (Vec2{110, 80}));

  // Without a rect: a warning and a tween that never runs, safe to chain.
  std::vector<std::string> warnings;
  int hook = Log::AddHook([&](LogLevel l, std::string_view t) {
    if (l == LogLevel::Warning) warnings.emplace_back(t);
  });
  bool called = false;
  auto* plain = e.CreateObject("plain");
  auto t = Tweens::AnchorPos(plain, {1, 1}, 0.1f)->OnComplete([&] { called = true; });
  Log::RemoveHook(hook);
  Frames(10);
  EXPECT_FALSE(called);
  EXPECT_FALSE(t->IsActive());
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("no RectTransform"), std::string::npos);
}

TEST_F(TweenTest, ValueRunsFromAToBAndEndsExactly) {
  std::vector<float> seen;
  Tweens::Value(3, -1, 0.25f, [&](float v) { seen.push_back(v); })->SetEase(Ease::InQuad);
  Frames(20);
  ASSERT_EQ(seen.size(), 15u);
  EXPECT_NEAR(seen[0], 3 - 4 * EaseValue(Ease::InQuad, 1.0f / 15), 1e-5f);
  EXPECT_TRUE(std::is_sorted(seen.rbegin(), seen.rend()));
  EXPECT_EQ(seen.back(), -1.0f);
}

// ---- sequences and loops ---------------------------------------------------------

TEST_F(TweenTest, SequenceRunsAppendIntervalCallbackJoinAndInsertInOrder) {
  std::vector<std::string> log;
  auto note = [&](std::string what) { log.push_back(what + "@" + std::to_string(Time::frameCount())); };
  auto* side = e.CreateObject("side");
  auto s = Tweens::NewSequence(obj);
  s->Append(Tweens::Move(obj, {1, 0, 0}, 0.1f)->OnComplete([&] { note("move"); }))
      ->AppendInterval(0.1f)
      ->AppendCallback([&] { note("call"); })
      ->Append(Tweens::Scale(obj, 3.0f, 0.1f)->SetEase(Ease::Linear)->OnComplete([&] { note("scale"); }))
      ->Join(Tweens::Move(side, {0, 2, 0}, 0.2f)->SetEase(Ease::Linear)->OnComplete([&] { note("join"); }))
      ->Insert(0.05f, Tweens::Delay(0.01f)->OnComplete([&] { note("insert"); }));
  s->OnComplete([&] { note("seq"); });
  EXPECT_EQ(Tweens::ActiveCount(), 1u);  // the sequence drives the rest
  Frames(15);                            // 0.25 s: the scale is half way, the join a quarter
  EXPECT_NEAR(obj->transform.localScale.x, 2, 1e-3f);
  EXPECT_NEAR(side->transform.position().y, 0.5f, 1e-3f);
  EXPECT_EQ(obj->transform.position(), (Vec3{1, 0, 0}));
  Frames(15);
  EXPECT_EQ(log, (std::vector<std::string>{"insert@4", "move@6", "call@12", "scale@18", "join@24", "seq@24"}));
  EXPECT_EQ(obj->transform.localScale, (Vec3{3, 3, 3}));
  EXPECT_EQ(Tweens::ActiveCount(), 0u);
}

TEST_F(TweenTest, RestartLoopsReplayFromTheStartValues) {
  int completes = 0;
  Tweens::MoveX(obj, 1, 0.5f)->SetEase(Ease::Linear)->SetLoops(3)->OnComplete([&] { ++completes; });
  Frames(45);  // 0.75 s: half way through the second loop
  EXPECT_NEAR(obj->transform.position().x, 0.5f, 1e-3f);
  EXPECT_EQ(completes, 0);
  Frames(45);
  EXPECT_EQ(obj->transform.position().x, 1.0f);
  EXPECT_EQ(completes, 1);
}

TEST_F(TweenTest, EndlessSequenceRestartsAndRunsItsCallbackEachLoop) {
  // A pulse (scale up, back down) and a drain (a call every 2 s), both endless.
  auto pulse = Tweens::NewSequence(obj);
  pulse->Append(Tweens::Scale(obj, 2.0f, 0.5f)->SetEase(Ease::Linear))
      ->Append(Tweens::Scale(obj, 1.0f, 0.5f)->SetEase(Ease::Linear))
      ->SetLoops(-1);
  int drains = 0;
  Tweens::NewSequence()->AppendCallback([&] { ++drains; })->AppendInterval(2)->SetLoops(-1);
  Frames(15);
  EXPECT_NEAR(obj->transform.localScale.x, 1.5f, 1e-3f);
  Frames(30);
  EXPECT_NEAR(obj->transform.localScale.x, 1.5f, 1e-3f);  // on the way down
  Frames(30);
  EXPECT_NEAR(obj->transform.localScale.x, 1.5f, 1e-3f);  // second loop, on the way up again
  EXPECT_EQ(drains, 1);
  Frames(225);  // 5 s in all: calls at 0, 2 and 4 s
  EXPECT_EQ(drains, 3);
  EXPECT_TRUE(pulse->IsActive());
  EXPECT_TRUE(Tweens::IsTweening(obj));
}

TEST_F(TweenTest, YoyoAndIncrementalLoops) {
  auto* b = e.CreateObject("b");
  Tweens::MoveX(obj, 2, 0.5f)->SetEase(Ease::Linear)->SetLoops(2, LoopType::Yoyo);
  Tweens::MoveX(b, 2, 0.5f)->SetEase(Ease::Linear)->SetLoops(2, LoopType::Incremental);
  Frames(45);
  EXPECT_NEAR(obj->transform.position().x, 1, 1e-3f);
  EXPECT_NEAR(b->transform.position().x, 3, 1e-3f);
  Frames(15);
  EXPECT_NEAR(obj->transform.position().x, 0, 1e-5f);
  EXPECT_NEAR(b->transform.position().x, 4, 1e-5f);
}

// ---- control ----------------------------------------------------------------------

TEST_F(TweenTest, KillWithAndWithoutComplete) {
  auto* b = e.CreateObject("b");
  int doneA = 0, doneB = 0;
  auto a = Tweens::MoveX(obj, 4, 1.0f)->SetEase(Ease::Linear)->OnComplete([&] { ++doneA; });
  Tweens::MoveX(b, 4, 1.0f)->OnComplete([&] { ++doneB; });
  Tweens::Scale(b, 2.0f, 1.0f);
  Frames(15);
  a->Kill();
  EXPECT_EQ(Tweens::Kill(b, true), 2);
  EXPECT_EQ(b->transform.position().x, 4.0f);
  EXPECT_EQ(b->transform.localScale, (Vec3{2, 2, 2}));
  EXPECT_EQ(doneB, 1);
  float where = obj->transform.position().x;
  EXPECT_NEAR(where, 1, 1e-3f);
  Frames(60);
  EXPECT_EQ(obj->transform.position().x, where);
  EXPECT_EQ(doneA, 0);
  a->Kill(true);  // already stopped: nothing more happens
  EXPECT_EQ(doneA, 0);
  EXPECT_EQ(Tweens::ActiveCount(), 0u);
}

TEST_F(TweenTest, KillAllStopsEverythingWhereItIsWithoutCallbacks) {
  int done = 0;
  auto* b = e.CreateObject("b");
  Tweens::MoveX(obj, 4, 1.0f)->OnComplete([&] { ++done; });
  auto s = Tweens::NewSequence(b);
  s->Append(Tweens::Scale(b, 2.0f, 1.0f)->OnComplete([&] { ++done; }))->AppendCallback([&] { ++done; });
  Tweens::Value(0, 1, 1, [](float) {})->OnComplete([&] { ++done; });
  Frames(10);
  Tweens::KillAll();
  Frames(100);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(Tweens::ActiveCount(), 0u);
  EXPECT_LT(obj->transform.position().x, 4);
}

TEST_F(TweenTest, PauseAndResume) {
  auto t = Tweens::MoveX(obj, 1, 0.5f)->SetEase(Ease::Linear);
  Frames(15);
  t->Pause();
  Frames(30);
  EXPECT_NEAR(obj->transform.position().x, 0.5f, 1e-3f);
  EXPECT_TRUE(Tweens::IsTweening(obj));  // paused still counts
  EXPECT_FALSE(t->IsPlaying());
  t->Play();
  Frames(15);
  EXPECT_EQ(obj->transform.position().x, 1.0f);
}

TEST_F(TweenTest, IsTweeningCountsTweensInsideSequences) {
  auto* other = e.CreateObject("other");
  auto* idle = e.CreateObject("idle");
  auto s = Tweens::NewSequence();
  s->AppendInterval(0.2f)->Append(Tweens::Move(other, {1, 1, 1}, 0.2f));
  Tweens::Delay(0.3f, obj);
  EXPECT_TRUE(Tweens::IsTweening(obj));
  EXPECT_TRUE(Tweens::IsTweening(other));
  EXPECT_FALSE(Tweens::IsTweening(idle));
  EXPECT_FALSE(Tweens::IsTweening(nullptr));
  Frames(18);
  EXPECT_FALSE(Tweens::IsTweening(obj));
  EXPECT_TRUE(Tweens::IsTweening(other));
  Frames(6);
  EXPECT_FALSE(Tweens::IsTweening(other));
}

TEST_F(TweenTest, DestroyedTargetStopsTheTweenQuietly) {
  auto* holder = e.CreateObject("holder");
  auto* orphan = e.CreateObject("orphan");
  struct Gauge : Component {};
  auto* gauge = holder->AddComponent<Gauge>();
  int calls = 0;
  Tweens::Move(obj, {5, 0, 0}, 0.5f)->OnUpdate([&] { ++calls; })->OnComplete([&] { ++calls; });
  Tweens::Value(
      0, 1, 0.5f, [&](float) { ++calls; }, gauge)
      ->OnComplete([&] { ++calls; });
  auto s = Tweens::NewSequence();  // no target of its own: linked through its tweens
  s->Append(Tweens::Scale(orphan, 2.0f, 0.5f))->AppendCallback([&] { ++calls; });
  Frames(5);
  int before = calls;
  Destroy(obj);
  Destroy(gauge);
  Destroy(orphan);
  e.Frame(kFrame);  // destruction happens at the end of this frame
  int after = calls;
  EXPECT_EQ(after - before, 2);  // both tweens still ran once this frame
  Frames(60);
  EXPECT_EQ(calls, after);
  EXPECT_EQ(Tweens::ActiveCount(), 0u);
  EXPECT_FALSE(s->IsActive());
}

TEST_F(TweenTest, CallbacksMayMakeKillAndDestroy) {
  auto* b = e.CreateObject("b");
  auto* c = e.CreateObject("c");
  int cDone = 0;
  TweenPtr chained;
  Tweens::Move(c, {0, 9, 0}, 1.0f)->OnComplete([&] { ++cDone; });
  Tweens::MoveX(obj, 1, 0.1f)->OnComplete([&] {
    // The next step of a two-step effect starts in the next frame's phase.
    chained = Tweens::MoveX(obj, 0, 0.1f)->SetEase(Ease::Linear);
    Tweens::Kill(c);
    Destroy(c);
    Tweens::Scale(b, 2.0f, 0.1f)->OnComplete([&] { Tweens::KillAll(true); });
  });
  Frames(6);
  ASSERT_TRUE(chained);
  EXPECT_EQ(chained->Elapsed(), 0.0f);
  e.Frame(kFrame);
  EXPECT_NEAR(chained->Elapsed(), 1.0f / 60, 1e-6f);
  EXPECT_EQ(cDone, 0);
  Frames(6);  // the scale completes and completes everything left
  EXPECT_EQ(obj->transform.position().x, 0.0f);
  EXPECT_EQ(b->transform.localScale, (Vec3{2, 2, 2}));
  EXPECT_EQ(Tweens::ActiveCount(), 0u);
  EXPECT_EQ(e.FindByName("c"), nullptr);
}

// Kill and IsTweening pass over objects no tween drives without looking at
// each tween; a target driven only from inside a sequence must still be found
// after the manager dropped the inner tween from its own list.
TEST_F(TweenTest, KillFindsTargetsDrivenFromInsideSequencesAndAfterOtherTweensEnded) {
  auto* inner = e.CreateObject("inner");
  auto* deep = e.CreateObject("deep");
  auto* twice = e.CreateObject("twice");
  auto* idle = e.CreateObject("idle");
  auto outer = Tweens::NewSequence();
  outer->Append(Tweens::MoveX(inner, 3, 1.0f));
  auto nested = Tweens::NewSequence();
  nested->AppendInterval(0.5f)->Append(Tweens::Scale(deep, 2.0f, 1.0f));
  auto holder = Tweens::NewSequence();
  holder->Append(nested);
  Tweens::MoveY(twice, 1, 0.1f);
  Tweens::MoveX(twice, 2, 1.0f);
  Frames(10);  // the short tween on `twice` ended and was dropped; the inner ones left the manager's list
  EXPECT_FALSE(Tweens::IsTweening(idle));
  EXPECT_EQ(Tweens::Kill(idle), 0);
  EXPECT_TRUE(Tweens::IsTweening(deep));
  EXPECT_EQ(Tweens::Kill(inner), 1);
  EXPECT_FALSE(outer->IsActive());
  EXPECT_EQ(Tweens::Kill(deep), 1);
  EXPECT_FALSE(holder->IsActive());
  EXPECT_EQ(Tweens::Kill(twice), 1);
  Frames(1);  // the stopped ones are dropped: nothing drives any of them now
  for (SceneObject* o : {inner, deep, twice}) EXPECT_FALSE(Tweens::IsTweening(o)) << o->name;
  EXPECT_EQ(Tweens::ActiveCount(), 0u);
  Tweens::MoveX(inner, 0, 0.5f);  // a new tween on a target seen before
  EXPECT_EQ(Tweens::Kill(inner), 1);
}

// A link is checked again only after an object died; a sequence that takes a
// tween whose target died before it joined must still see the loss.
TEST_F(TweenTest, SequenceWaitingOutItsDelaySeesATargetLostBeforeItsTweenJoined) {
  auto* gone = e.CreateObject("gone");
  auto held = Tweens::MoveX(gone, 2, 0.2f);
  held->Pause();  // a paused tween is not checked, so it stays alive after its target
  auto s = Tweens::NewSequence();
  s->SetDelay(0.5f);
  Destroy(gone);
  Frames(3);  // the sequence found its (empty) link whole after the death
  s->Append(held);
  Frames(60);
  EXPECT_FALSE(s->IsActive());
  EXPECT_EQ(s->Elapsed(), 0.0f);  // stopped quietly, never started
}
