/*
 * Checks when a component's routines (coroutines) run, pause and end, by stepping an Engine
 * through a known number of frames. StartRoutine runs a body up to its first co_await; later steps
 * come after Update or, for EndOfFrame, after LateUpdate. The bodies in Host write to a log or
 * counter, and the tests compare that with what the elapsed frames should have produced. A routine
 * keeps the pointers it was given across frames, so their targets have to outlive its last resume.
 */
#include <gtest/gtest.h>

#include "platform/core/Engine.h"

using namespace hb;

namespace {

constexpr double kFrame = 1.0 / 60.0;

struct Host : Component {
  std::vector<std::string> log;
  // Off at first, so that a frame run before the part under test leaves the log empty.
  bool updateLogged = false;
  void Update() override {
    if (updateLogged) log.push_back("update");
  }
  Routine Steps(float wait) {
    log.push_back("step1");
    co_await Wait(wait);
    log.push_back("step2");
    co_await NextFrame();
    log.push_back("step3");
  }
  // The first increment happens inside StartRoutine, so after n more frames the counter stands at
  // n + 1.
  Routine Forever(int* counter) {
    for (;;) {
      ++*counter;
      co_await NextFrame();
    }
  }
  Routine Realtime(int* done) {
    co_await WaitRealtime(0.5f);
    *done = 1;
  }
  Routine Scaled(int* done) {
    co_await Wait(0.5f);
    *done = 1;
  }
  Routine Inner(std::vector<std::string>* out) {
    out->push_back("inner-a");
    co_await Wait(0.1f);
    out->push_back("inner-b");
  }
  // Inner runs as a part of this routine: inner-a is written before StartRoutine returns, and
  // outer-b has to wait until Inner has ended.
  Routine Outer(std::vector<std::string>* out) {
    out->push_back("outer-a");
    co_await Inner(out);
    out->push_back("outer-b");
  }
  Routine Until(bool* flag, int* done) {
    // The lambda holds the pointer, not the value, so each check reads what the test has set by
    // then.
    co_await WaitUntil([flag] { return *flag; });
    *done = 1;
  }
  Routine AtEnd(std::vector<std::string>* out) {
    co_await EndOfFrame();
    out->push_back("end-of-frame");
  }
  Routine AtEachEnd(std::vector<std::string>* out, int times) {
    for (int i = 0; i < times; ++i) {
      co_await EndOfFrame();
      out->push_back("end-" + std::to_string(i));
    }
  }
};

struct Late : Component {
  // Has no default: set it before the first frame, since LateUpdate writes through it.
  std::vector<std::string>* out;
  void LateUpdate() override { out->push_back("late"); }
};

}  // namespace

TEST(Routines, FirstStepRunsInsideStartAndLaterStepsAfterUpdate) {
  Engine e;
  auto* h = e.CreateObject("h")->AddComponent<Host>();
  e.Frame(kFrame);
  h->updateLogged = true;
  h->StartRoutine(h->Steps(0.05f));
  EXPECT_EQ(h->log, (std::vector<std::string>{"step1"}));
  e.Frame(kFrame);  // 0.0167
  e.Frame(kFrame);  // 0.0333
  e.Frame(kFrame);  // 0.05: the wait is over, resumed after this frame's update
  EXPECT_EQ(h->log, (std::vector<std::string>{"step1", "update", "update", "update", "step2"}));
  e.Frame(kFrame);
  EXPECT_EQ(h->log.back(), "step3");
  // A routine leaves the count once its body has run to the end, without being stopped.
  EXPECT_EQ(e.routineCount(), 0u);
}

TEST(Routines, ScaledWaitsHoldAtTimeScaleZeroRealtimeDoNot) {
  Engine e;
  auto* h = e.CreateObject("h")->AddComponent<Host>();
  int scaled = 0, real = 0;
  h->StartRoutine(h->Scaled(&scaled));
  h->StartRoutine(h->Realtime(&real));
  // Set after both waits have begun: a scale of 0 also freezes a wait already under way.
  Time::SetTimeScale(0);
  e.RunFor(1.0);
  EXPECT_EQ(scaled, 0);
  EXPECT_EQ(real, 1);
  Time::SetTimeScale(1);
  // Nothing was counted during the frozen second, so the whole 0.5 s must pass now; 0.6 s covers
  // it.
  e.RunFor(0.6);
  EXPECT_EQ(scaled, 1);
}

TEST(Routines, EndWithDeactivationAndNeverResumeAfterReactivation) {
  Engine e;
  auto* o = e.CreateObject("h");
  auto* h = o->AddComponent<Host>();
  int counter = 0;
  h->StartRoutine(h->Forever(&counter));
  e.RunFor(5 * kFrame);
  int atDeactivation = counter;
  // One run inside StartRoutine plus one for each of the 5 frames.
  EXPECT_EQ(atDeactivation, 6);
  o->SetActive(false);
  // The routine is gone as soon as SetActive returns, with no frame in between.
  EXPECT_EQ(e.routineCount(), 0u);
  o->SetActive(true);
  e.RunFor(5 * kFrame);
  EXPECT_EQ(counter, atDeactivation);
  // A component being merely disabled keeps its routines.
  h->StartRoutine(h->Forever(&counter));
  h->SetEnabled(false);
  e.Frame(kFrame);
  // One run at the start and one in the frame, although the component is disabled.
  EXPECT_EQ(counter, atDeactivation + 2);
}

TEST(Routines, StartOnInactiveObjectRunsNothing) {
  Engine e;
  auto* o = e.CreateObject("h");
  auto* h = o->AddComponent<Host>();
  o->SetActive(false);
  int counter = 0;
  // Calling Forever only makes the routine; its body is entered by StartRoutine. Here that refuses
  // and returns an empty handle, so not even the first increment happens.
  EXPECT_FALSE(h->StartRoutine(h->Forever(&counter)));
  EXPECT_EQ(counter, 0);
}

TEST(Routines, StoppedByHandleOrAllAtOnce) {
  Engine e;
  auto* h = e.CreateObject("h")->AddComponent<Host>();
  int a = 0, b = 0;
  RoutineHandle ha = h->StartRoutine(h->Forever(&a));
  h->StartRoutine(h->Forever(&b));
  h->StopRoutine(ha);
  e.Frame(kFrame);
  EXPECT_EQ(a, 1);
  // b ran at its start and in the frame; a was stopped before that frame and keeps its first
  // count.
  EXPECT_EQ(b, 2);
  h->StopAllRoutines();
  e.Frame(kFrame);
  EXPECT_EQ(b, 2);
  h->StopRoutine(ha);  // stopping a finished one does nothing
}

TEST(Routines, OwnedByAnotherComponentEndsWithThatOwner) {
  Engine e;
  auto* author = e.CreateObject("author")->AddComponent<Host>();
  auto* ownerObj = e.CreateObject("owner");
  auto* owner = ownerObj->AddComponent<Host>();
  int counter = 0;
  // The body uses author as its this, but the routine belongs to the component whose StartRoutine
  // was called.
  owner->StartRoutine(author->Forever(&counter));
  e.Frame(kFrame);
  EXPECT_EQ(counter, 2);
  author->object()->SetActive(false);  // not the owner: keeps running
  e.Frame(kFrame);
  EXPECT_EQ(counter, 3);
  e.Destroy(ownerObj);
  e.Frame(kFrame);
  e.Frame(kFrame);
  EXPECT_EQ(counter, 4) << "resumed once more in the frame of Destroy, then gone";
}

TEST(Routines, AwaitingAnotherRoutineNestsIt) {
  Engine e;
  auto* h = e.CreateObject("h")->AddComponent<Host>();
  std::vector<std::string> out;
  h->StartRoutine(h->Outer(&out));
  EXPECT_EQ(out, (std::vector<std::string>{"outer-a", "inner-a"}));
  // Longer than Inner's 0.1 s wait, so both bodies finish.
  e.RunFor(0.12);
  EXPECT_EQ(out, (std::vector<std::string>{"outer-a", "inner-a", "inner-b", "outer-b"}));
  // Deactivation ends the nested pair too.
  out.clear();
  h->StartRoutine(h->Outer(&out));
  h->object()->SetActive(false);
  h->object()->SetActive(true);
  // Twice the 0.1 s wait: a pair that had survived would have written inner-b by now.
  e.RunFor(0.2);
  EXPECT_EQ(out, (std::vector<std::string>{"outer-a", "inner-a"}));
}

TEST(Routines, WaitUntilAndEndOfFrame) {
  Engine e;
  auto* h = e.CreateObject("h")->AddComponent<Host>();
  auto* late = h->object()->AddComponent<Late>();
  std::vector<std::string> out;
  late->out = &out;
  bool flag = false;
  int done = 0;
  h->StartRoutine(h->Until(&flag, &done));
  e.RunFor(0.5);
  EXPECT_EQ(done, 0);
  flag = true;
  e.Frame(kFrame);
  EXPECT_EQ(done, 1);
  // Late has written an entry in each frame so far; drop them so that only the next frame is
  // compared.
  out.clear();
  h->StartRoutine(h->AtEnd(&out));
  e.Frame(kFrame);
  EXPECT_EQ(out, (std::vector<std::string>{"late", "end-of-frame"}));
}

// The pass after rendering is left out while nothing waits for it; a routine
// that waits again from inside that pass, or starts waiting in LateUpdate,
// is resumed at the end of the next frame or of this one.
TEST(Routines, EndOfFrameWaitsMadeInsideThatPassOrLateInTheFrame) {
  Engine e;
  auto* h = e.CreateObject("h")->AddComponent<Host>();
  auto* late = h->object()->AddComponent<Late>();
  std::vector<std::string> out;
  late->out = &out;
  h->StartRoutine(h->AtEachEnd(&out, 3));
  // Three waits take three frames; the fourth shows that a finished routine adds nothing after
  // "late".
  for (int i = 0; i < 4; ++i) e.Frame(kFrame);
  EXPECT_EQ(out, (std::vector<std::string>{"late", "end-0", "late", "end-1", "late", "end-2", "late"}));
  struct LateStarter : Component {
    Host* host;
    std::vector<std::string>* out;
    void LateUpdate() override {
      // The count is the host's own, so a new routine starts only when the previous one has ended.
      if (host->routineCount() == 0) host->StartRoutine(host->AtEnd(out));
    }
  };
  auto* starter = h->object()->AddComponent<LateStarter>();
  starter->host = h;
  starter->out = &out;
  out.clear();
  e.Frame(kFrame);  // the starter's Start runs this frame, its LateUpdate too
  EXPECT_EQ(out, (std::vector<std::string>{"late", "end-of-frame"}));
}

TEST(Routines, RepeatingAndDelayedCalls) {
  Engine e;
  auto* h = e.CreateObject("h")->AddComponent<Host>();
  int ticks = 0, once = 0;
  h->InvokeRepeating([&] { ++ticks; }, 0, 1.0f);
  h->Invoke([&] { ++once; }, 1.5f);
  EXPECT_EQ(ticks, 1) << "at once";
  // Ticks fall at 0, 1 and 2 s. At 1.45 s two have passed and the single call at 1.5 s is still to
  // come; at 1.55 s it has run, and at 2.55 s the third tick has too.
  e.RunFor(1.45);
  EXPECT_EQ(ticks, 2);
  EXPECT_EQ(once, 0);
  e.RunFor(0.1);
  EXPECT_EQ(once, 1);
  e.RunFor(1.0);
  EXPECT_EQ(ticks, 3);
}

TEST(Routines, RoutineDeactivatingItsOwnObjectStopsCleanly) {
  Engine e;
  struct SelfStopper : Component {
    int after = 0;
    Routine Run() {
      co_await NextFrame();
      // Ends the very routine that is running, so its state must stay alive until the next
      // co_await; the increment below still needs it.
      object()->SetActive(false);
      ++after;  // the current step still finishes
      co_await NextFrame();
      ++after;
    }
  };
  auto* s = e.CreateObject("s")->AddComponent<SelfStopper>();
  s->StartRoutine(s->Run());
  e.RunFor(0.2);
  EXPECT_EQ(s->after, 1);
  EXPECT_EQ(e.routineCount(), 0u);
}
