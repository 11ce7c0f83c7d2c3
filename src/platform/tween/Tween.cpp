/*
 * Moves, scales and turns objects, and changes plain numbers, over time. A factory in Tweens
 * builds the tween and Start hands it to TweenManager, whose OnTweens calls Advance once a frame.
 * Advance handles delay, loops and callbacks and passes an eased fraction through ApplyLoop to the
 * kind's Apply. Begin reads the start values at the first run, not at creation, so delay and
 * relative must be set before it. A Sequence is itself a tween; it drives its children by
 * NestedGoto, which takes a time and may go backwards. Stopped tweens are flagged first and erased
 * at the end of OnTweens.
 */
#include "platform/tween/Tween.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/RectTransform.h"

namespace hb {

namespace {

// Frame deltas are floats summed over many frames; a tween counts as done
// when it is this close to its end, so 18 frames of 1/60 s finish 0.3 s.
constexpr float kEps = 1e-5f;

float OutQuad(float t) { return -t * (t - 2); }
// Two parabolas that meet at 0.5 with the same slope: 0.25 gives 0.125 and 0.75 gives 0.875.
float InOutQuad(float t) {
  float t2 = t * 2;
  if (t2 < 1) return 0.5f * t2 * t2;
  return -0.5f * ((t2 - 1) * (t2 - 3) - 1);
}

float FlashShape(Ease e, float u) {
  switch (e) {
    case Ease::InFlash:
      return u * u;
    case Ease::OutFlash:
      return OutQuad(u);
    case Ease::InOutFlash:
      return InOutQuad(u);
    default:
      return u;
  }
}

float FlashEase(Ease e, float t, float count, float period) {
  // `count` is the number of strokes, up and down in turn. With 4 strokes, t = 0.375 gives x =
  // 1.5: stroke 2, halfway down. An even count ends back at 0 and an odd one on its last peak.
  int n = std::max(1, int(std::lround(count)));
  float p = Clamp(period, -1, 1);
  float x = t * float(n);
  // At t = 1 floor gives n; the min keeps that on the last stroke, with u = 1.
  int step = std::min(n, int(std::floor(x)) + 1);  // 1..n
  float u = Clamp01(x - float(step - 1));
  // A flash is a rise and the fall after it; both share one peak so the curve
  // stays continuous whatever the damping.
  int flash = (step + 1) / 2, flashes = (n + 1) / 2;
  float w = 1;
  // A positive period damps the later peaks, a negative one the earlier. 4 strokes have two peaks:
  // a period of 0.5 gives them 1 and 0.75, and -0.5 gives 0.75 and 1.
  if (flashes > 1 && p > 0) w = 1 - p * float(flash - 1) / float(flashes);
  if (flashes > 1 && p < 0) w = 1 + p * float(flashes - flash) / float(flashes);
  return (step & 1) ? w * FlashShape(e, u) : w * FlashShape(e, 1 - u);
}

// Runs a callback held in a field, safe against the callback replacing it.
void Invoke(std::function<void()>& f) {
  if (!f) return;
  // Moved out first, because a callback that assigns the field anew would otherwise destroy the
  // function still running. It goes back unless a new one was set, so an update callback is there
  // again for the next frame.
  std::function<void()> run = std::move(f);
  run();
  if (!f) f = std::move(run);
}

// Null without an engine. Start passes true; the queries pass false and treat null as having no
// tweens.
TweenManager* Manager(bool make) {
  Engine* e = Engine::TryGet();
  if (!e) return nullptr;
  return make ? &e->System<TweenManager>() : e->FindSystem<TweenManager>();
}

}  // namespace

float EaseValue(Ease ease, float t, float overshoot, float period) {
  // overshoot and period matter to the flash eases alone. The other curves end on exactly 1, which
  // the tests for e == 1 in the tween kinds rely on.
  t = Clamp01(t);
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::InQuad:
      return t * t;
    case Ease::OutQuad:
      return OutQuad(t);
    case Ease::InOutQuad:
      return InOutQuad(t);
    case Ease::InCubic:
      return t * t * t;
    case Ease::OutCubic: {
      float s = t - 1;
      return s * s * s + 1;
    }
    case Ease::Flash:
    case Ease::InFlash:
    case Ease::OutFlash:
    case Ease::InOutFlash:
      return FlashEase(ease, t, overshoot, period);
  }
  return t;
}

// ---- Tween ------------------------------------------------------------------

TweenPtr Tween::SetEase(Ease ease, float overshoot, float period) {
  ease_ = ease;
  overshoot_ = overshoot;
  period_ = period;
  return shared_from_this();
}

TweenPtr Tween::SetLoops(int loops, LoopType type) {
  // 0 becomes one loop, and a negative number becomes -1, which the rest of the code reads as
  // endless.
  loops_ = loops < 0 ? -1 : std::max(1, loops);
  loopType_ = type;
  return shared_from_this();
}

TweenPtr Tween::SetDelay(float seconds) {
  if (started_)
    Log::Warning("Tween delay set after the tween started; ignored");
  else
    delay_ = std::max(0.0f, seconds);
  return shared_from_this();
}

TweenPtr Tween::SetUpdate(bool unscaledTime) {
  // Read by OnTweens when it picks the frame delta, so it has no effect on a tween inside a
  // sequence, which follows the sequence's clock.
  unscaled_ = unscaledTime;
  return shared_from_this();
}

TweenPtr Tween::OnComplete(std::function<void()> fn) {
  onComplete_ = std::move(fn);
  return shared_from_this();
}

TweenPtr Tween::OnUpdate(std::function<void()> fn) {
  onUpdate_ = std::move(fn);
  return shared_from_this();
}

TweenPtr Tween::SetRelative(bool relative) {
  if (started_)
    Log::Warning("Tween made relative after the tween started; ignored");
  else
    relative_ = relative;
  return shared_from_this();
}

bool Tween::LinkGone() {
  // A whole link is remembered for as long as Object::deaths() stays the same, which saves walking
  // a sequence's children each frame. The + 1 keeps 0 free for "not checked", the value Adopt
  // writes to force a new look.
  const uint64_t now = Object::deaths() + 1;
  if (linkWholeAt_ == now) return false;
  if (LinkDead()) return true;
  linkWholeAt_ = now;
  return false;
}

// Holds back Advance alone. NestedGoto and Complete do not look at paused_, so a child paused by
// itself goes on moving with its sequence.
void Tween::Pause() { paused_ = true; }
void Tween::Play() { paused_ = false; }

void Tween::Kill(bool complete) {
  if (Stopped()) return;
  if (complete) Complete();
  killed_ = true;
}

void Tween::Complete() {
  if (Stopped()) return;
  if (LinkGone()) {
    killed_ = true;
    return;
  }
  // Needed even while the delay still runs, because the end of a relative tween depends on its
  // start values. The steps from here on can run outside code that stops this tween, hence the
  // repeated Stopped() checks.
  Begin();
  if (Stopped()) return;
  // An endless tween completes at the end of the loop it is in.
  int last = loops_ < 0 ? loopsDone_ : loops_ - 1;
  ApplyLoop(last, 1);
  if (Stopped()) return;
  loopsDone_ = last + 1;
  elapsed_ = duration_;
  Invoke(onUpdate_);
  if (Stopped()) return;
  finished_ = true;
  Invoke(onComplete_);
}

bool Tween::IsActive() const { return !killed_ && !finished_; }
bool Tween::IsPlaying() const { return IsActive() && !paused_; }
float Tween::Duration() const { return duration_; }
float Tween::Elapsed() const { return elapsed_; }
Object* Tween::target() const { return target_.get(); }

// The delay counts once, not per loop: 0.5 s of delay, 1 s of duration and 3 loops make 3.5 s. An
// endless tween counts as one loop.
float Tween::FullDuration() const { return delay_ + duration_ * float(std::max(1, loops_)); }

void Tween::Begin() {
  if (started_) return;
  started_ = true;
  OnStartValues();
}

void Tween::ApplyLoop(int loop, float fraction) {
  // Yoyo mirrors the fraction before easing, so the way back retraces the same curve: loop 1 at
  // 0.25 is eased at 0.75. Incremental passes the loop number on, and the kinds that use it add
  // that many whole changes.
  float f = Clamp01(fraction);
  if (loopType_ == LoopType::Yoyo && (loop & 1)) f = 1 - f;
  incrementStep_ = loopType_ == LoopType::Incremental ? loop : 0;
  Apply(EaseValue(ease_, f, overshoot_, period_));
}

void Tween::Rewind() {
  // Writes the start value back without callbacks. finished_ is cleared, so a tween in a sequence
  // can complete again in the next loop; its captured start values are kept.
  if (!started_ || killed_ || LinkGone()) return;
  loopsDone_ = 0;
  elapsed_ = 0;
  finished_ = false;
  ApplyLoop(0, 0);
}

void Tween::Advance(float dt) {
  if (Stopped() || paused_) return;
  if (LinkGone()) {
    killed_ = true;  // the target is gone: stop without callbacks
    return;
  }
  if (!started_) {
    // The frame that ends the delay also runs the tween: a delay of 0.1 and two frames of 0.06
    // leave 0.02 for the first step. The max covers a delay ended within kEps, where the rest is
    // slightly negative.
    delayElapsed_ += dt;
    if (delayElapsed_ < delay_ - kEps) return;
    dt = std::max(0.0f, delayElapsed_ - delay_);  // what is left of the frame runs the tween
    delayElapsed_ = delay_;
    Begin();
    if (Stopped()) return;
  }
  elapsed_ += dt;
  // One long frame may cross several loops. With 3 loops of 0.5 s and dt = 1.2, loops 0 and 1 are
  // each applied at their end, and loop 2 then stands at 0.2 / 0.5 = 0.4. onUpdate_ still runs
  // once, on the way out.
  for (;;) {
    if (elapsed_ < duration_ - kEps) {
      ApplyLoop(loopsDone_, elapsed_ / duration_);
      if (Stopped()) return;
      Invoke(onUpdate_);
      return;
    }
    bool last = loops_ >= 0 && loopsDone_ + 1 >= loops_;
    ApplyLoop(loopsDone_, 1);
    if (Stopped()) return;
    if (last) {
      loopsDone_ = loops_;
      elapsed_ = duration_;
      Invoke(onUpdate_);
      if (Stopped()) return;
      finished_ = true;
      Invoke(onComplete_);
      return;
    }
    ++loopsDone_;
    OnLoopRestart();
    if (Stopped()) return;
    if (duration_ <= kEps) {
      // A loop of no length: one per frame, or an endless one would never end.
      elapsed_ = 0;
      Invoke(onUpdate_);
      return;
    }
    elapsed_ = std::max(0.0f, elapsed_ - duration_);
  }
}

// Puts the tween at time `t`, counted from the start of its slot and including its delay. With a
// delay of 0.5, a duration of 1 and 3 loops, t = 2.25 gives local 1.75, loop 1 and frac 0.75.
void Tween::NestedGoto(float t) {
  if (killed_) return;
  if (LinkGone()) {
    killed_ = true;
    return;
  }
  float full = FullDuration();
  // Already finished and still past the end: writing the end value each frame would override a
  // later tween on the same property.
  if (finished_ && t >= full - kEps) return;
  if (t < delay_ - kEps) {
    // Before its slot: untouched, so an earlier tween on the same property
    // keeps it. Played back past its start (yoyo), it settles on its start.
    if (started_ && (loopsDone_ != 0 || elapsed_ > 0)) {
      loopsDone_ = 0;
      elapsed_ = 0;
      finished_ = false;
      ApplyLoop(0, 0);
    }
    return;
  }
  Begin();
  if (killed_) return;
  int loops = std::max(1, loops_);
  float local = std::max(0.0f, t - delay_);
  bool end = local >= duration_ * float(loops) - kEps;
  int loop = loops - 1;
  float frac = 1;
  if (!end) {
    loop = duration_ > kEps ? std::min(loops - 1, int(local / duration_)) : 0;
    frac = duration_ > kEps ? (local - float(loop) * duration_) / duration_ : 1;
  }
  // Entering another loop resets what lies inside first. This matters for a nested sequence, whose
  // children go back to their starts and whose callbacks may fire again.
  if (loop != loopsDone_ && loopType_ != LoopType::Yoyo) OnLoopRestart();
  loopsDone_ = loop;
  elapsed_ = frac * duration_;
  ApplyLoop(loop, frac);
  if (killed_) return;
  Invoke(onUpdate_);
  if (killed_) return;
  if (!end) {
    finished_ = false;  // played back (a yoyo sequence) it may complete again
  } else if (!finished_) {
    finished_ = true;
    Invoke(onComplete_);
  }
}

// ---- Sequence ---------------------------------------------------------------

std::shared_ptr<Sequence> Sequence::Self() { return std::static_pointer_cast<Sequence>(shared_from_this()); }

// Takes over a tween that has not begun. After a refusal the callers return the sequence without a
// new item, and a tween that was already running stays with the manager.
bool Sequence::Adopt(const TweenPtr& t) {
  if (started_) {
    Log::Warning("A sequence that has started cannot take more tweens");
    return false;
  }
  if (!t || t.get() == this || t->inSequence_ || t->killed_ || t->finished_) {
    Log::Warning("Sequence given a missing, used or stopped tween; ignored");
    return false;
  }
  if (t->started_) {
    Log::Warning("A tween that already runs cannot join a sequence; ignored");
    return false;
  }
  if (t->loops_ < 0) {
    Log::Warning("Endless loops inside a sequence play once");
    t->loops_ = 1;
  }
  t->inSequence_ = true;  // the manager drops it; the sequence drives it now
  linkWholeAt_ = 0;       // a tween whose target is gone already ends the sequence's link
  return true;
}

// FullDuration is read once, here, so the delay and loops of `t` must be set before the call.
// Appending 1 s and then 2 s gives starts 0 and 1 and a length of 3; a Join after that starts at
// 1.
std::shared_ptr<Sequence> Sequence::Append(TweenPtr t) {
  if (Adopt(t)) {
    float start = duration_;
    duration_ = start + t->FullDuration();
    items_.push_back({start, std::move(t), nullptr, false});
    lastAppendStart_ = start;
  }
  return Self();
}

std::shared_ptr<Sequence> Sequence::Join(TweenPtr t) {
  if (Adopt(t)) {
    float start = lastAppendStart_;
    duration_ = std::max(duration_, start + t->FullDuration());
    items_.push_back({start, std::move(t), nullptr, false});
  }
  return Self();
}

// lastAppendStart_ is left alone, so a Join after an Insert lines up with the last appended item,
// not the inserted one.
std::shared_ptr<Sequence> Sequence::Insert(float atTime, TweenPtr t) {
  if (Adopt(t)) {
    float start = std::max(0.0f, atTime);
    duration_ = std::max(duration_, start + t->FullDuration());
    items_.push_back({start, std::move(t), nullptr, false});
  }
  return Self();
}

std::shared_ptr<Sequence> Sequence::AppendInterval(float seconds) {
  if (started_) {
    Log::Warning("A sequence that has started cannot take more tweens");
    return Self();
  }
  // The gap counts as an appended item: a Join after it starts together with the gap.
  lastAppendStart_ = duration_;
  duration_ += std::max(0.0f, seconds);
  return Self();
}

std::shared_ptr<Sequence> Sequence::AppendCallback(std::function<void()> fn) {
  if (started_) {
    Log::Warning("A sequence that has started cannot take more tweens");
    return Self();
  }
  lastAppendStart_ = duration_;
  items_.push_back({duration_, nullptr, std::move(fn), false});
  return Self();
}

std::shared_ptr<Sequence> Sequence::PrependInterval(float seconds) {
  if (started_) {
    Log::Warning("A sequence that has started cannot take more tweens");
    return Self();
  }
  float s = std::max(0.0f, seconds);
  // Items and the point for Join shift alike, so their spacing stays the same.
  for (Item& it : items_) it.start += s;
  lastAppendStart_ += s;
  duration_ += s;
  return Self();
}

void Sequence::OnStartValues() {
  // Items are visited by start time, and the stable sort keeps equal starts in the order they were
  // added, so of two that write one property the later one wins. The indices stay valid because no
  // item can be added once started_ is set.
  order_.resize(items_.size());
  for (size_t i = 0; i < order_.size(); ++i) order_[i] = i;
  std::stable_sort(order_.begin(), order_.end(),
                   [this](size_t a, size_t b) { return items_[a].start < items_[b].start; });
}

void Sequence::Apply(float easedFraction) {
  // Each child gets the time since its own start, negative before its slot. A callback fires once
  // until OnLoopRestart or Rewind clears `called`; a yoyo restart does not, so it fires once over
  // all the loops. Children and callbacks may kill the sequence, hence the check in each round.
  float now = easedFraction * duration_;
  lastTime_ = now;
  for (size_t idx : order_) {
    if (killed_) return;
    Item& it = items_[idx];
    if (it.tween) {
      it.tween->NestedGoto(now - it.start);
    } else if (!it.called && now >= it.start - kEps) {
      it.called = true;
      if (it.call) it.call();
    }
  }
}

void Sequence::OnLoopRestart() {
  if (loopType_ == LoopType::Yoyo) return;
  // Latest first, so what the earliest tween set is what remains.
  for (size_t i = order_.size(); i-- > 0;) {
    Item& it = items_[order_[i]];
    if (it.tween)
      it.tween->Rewind();
    else
      it.called = false;
  }
  lastTime_ = -1;
}

void Sequence::Rewind() {
  if (!started_ || killed_ || LinkGone()) return;
  // Not done through ApplyLoop(0, 0), which would fire the callbacks placed at time 0.
  // OnLoopRestart returns early for Yoyo, so the marks are cleared again below.
  OnLoopRestart();
  for (Item& it : items_) it.called = false;
  loopsDone_ = 0;
  elapsed_ = 0;
  finished_ = false;
}

// With a target of its own the sequence depends on that alone. Without one, a single child whose
// link is dead ends the whole sequence.
bool Sequence::LinkDead() const {
  if (hasTarget_) return !target_.get();
  for (const Item& it : items_)
    if (it.tween && it.tween->LinkDead()) return true;
  return false;
}

// Asks the children too, so Kill and IsTweening find a sequence through an object that one of its
// tweens moves.
bool Sequence::Drives(const Object* t) const {
  if (hasTarget_ && target_.get() == t) return true;
  for (const Item& it : items_)
    if (it.tween && it.tween->Drives(t)) return true;
  return false;
}

// ---- the tween kinds ----------------------------------------------------------

namespace {

// The cast holds just for tweens whose factory took a SceneObject; ValueTween and DelayTween
// accept any Object and must not use this.
SceneObject* ObjOf(const Tween& t) { return static_cast<SceneObject*>(t.target_.get()); }

// Returns `b` itself at the end, since a + (b - a) can miss it by a rounding error.
Vec3 LerpTo(Vec3 a, Vec3 b, float k, bool atEnd) { return atEnd ? b : a + (b - a) * k; }

// A timer: does nothing until its end.
class DelayTween : public Tween {
 public:
  void Apply(float) override {}
};

enum class Vec3Prop { WorldPosition, LocalPosition, LocalScale };

class Vec3Tween : public Tween {
 public:
  Vec3Prop prop = Vec3Prop::WorldPosition;
  int axis = -1;  // -1: all three; else only x, y or z moves
  Vec3 to, from, end;

  Vec3 Read(SceneObject* o) const {
    switch (prop) {
      case Vec3Prop::WorldPosition:
        return o->transform.position();
      case Vec3Prop::LocalPosition:
        return o->transform.localPosition;
      case Vec3Prop::LocalScale:
        return o->transform.localScale;
    }
    return {};
  }
  void Write(SceneObject* o, Vec3 v) const {
    switch (prop) {
      case Vec3Prop::WorldPosition:
        o->transform.SetPosition(v);
        break;
      case Vec3Prop::LocalPosition:
        o->transform.localPosition = v;
        break;
      case Vec3Prop::LocalScale:
        o->transform.localScale = v;
        break;
    }
  }
  void OnStartValues() override {
    SceneObject* o = ObjOf(*this);
    if (!o) return;
    from = Read(o);
    // For a relative tween `to` is an offset from where the object stands when the tween begins.
    end = relative_ ? from + to : to;
  }
  void Apply(float e) override {
    SceneObject* o = ObjOf(*this);
    if (!o) return;
    // Whole steps of earlier incremental loops are added to the fraction: from 0 to 2, step 3 and
    // e = 0.5 give 3.5 changes, so 7. The exact end applies to step 0 alone.
    Vec3 v = LerpTo(from, end, float(incrementStep_) + e, e == 1.0f && incrementStep_ == 0);
    if (axis >= 0) {
      // The other two components are read afresh each time, so tweens on x and y can run on one
      // object together.
      Vec3 cur = Read(o);
      (axis == 0 ? cur.x : axis == 1 ? cur.y : cur.z) = (axis == 0 ? v.x : axis == 1 ? v.y : v.z);
      v = cur;
    }
    Write(o, v);
  }
};

// Fast turns along the arc between two orientations, while FastBeyond360 interpolates the Euler
// angles. From 0 to 720 degrees about one axis, the second stands at 180 when e = 0.25; the first
// finds the same orientation at both ends.
class RotateTween : public Tween {
 public:
  bool world = true;
  RotateMode mode = RotateMode::Fast;
  Vec3 toEuler, fromEuler, endEuler;
  Quat fromQ, endQ;

  void OnStartValues() override {
    SceneObject* o = ObjOf(*this);
    if (!o) return;
    fromQ = world ? o->transform.rotation() : o->transform.localRotation;
    fromEuler = fromQ.EulerAngles();
    endEuler = relative_ ? fromEuler + toEuler : toEuler;
    endQ = Quat::Euler(endEuler);
  }
  void Apply(float e) override {
    SceneObject* o = ObjOf(*this);
    if (!o) return;
    bool atEnd = e == 1.0f && incrementStep_ == 0;
    Quat q;
    if (mode == RotateMode::FastBeyond360) {
      // Through every degree of the Euler change, not the shortest arc.
      q = atEnd ? endQ : Quat::Euler(LerpTo(fromEuler, endEuler, float(incrementStep_) + e, false));
    } else {
      q = atEnd ? endQ : Slerp(fromQ, endQ, e);
    }
    if (world)
      o->transform.SetRotation(q);
    else
      o->transform.localRotation = q;
  }
};

class AnchorTween : public Tween {
 public:
  Ref<RectTransform> rect;
  Vec2 to, from, end;

  void OnStartValues() override {
    if (RectTransform* r = rect.get()) from = r->anchoredPosition;
    end = relative_ ? from + to : to;
  }
  void Apply(float e) override {
    RectTransform* r = rect.get();
    if (!r) return;
    if (e == 1.0f && incrementStep_ == 0)
      r->anchoredPosition = end;
    else
      r->anchoredPosition = from + (end - from) * (float(incrementStep_) + e);
  }
  // The target is the scene object, but the tween writes to a component, so losing the
  // RectTransform alone ends it too.
  bool LinkDead() const override { return Tween::LinkDead() || !rect.get(); }
};

class JumpTween : public Tween {
 public:
  Vec3 to, from, end;
  float power = 1;
  int jumps = 1;

  void OnStartValues() override {
    SceneObject* o = ObjOf(*this);
    if (!o) return;
    from = o->transform.position();
    end = relative_ ? from + to : to;
  }
  void Apply(float e) override {
    SceneObject* o = ObjOf(*this);
    if (!o) return;
    if (e >= 1.0f) {
      o->transform.SetPosition(end);
      return;
    }
    Vec3 p = from + (end - from) * e;
    if (jumps > 0 && e > 0) {
      // Splits the way into equal hops above the straight line. With 2 jumps and power 3, e =
      // 0.125 gives u = 0.25 and a height of 2.25, and e = 0.25 is the first top, at 3. The min
      // guards against x rounding up to `jumps`.
      float x = e * float(jumps);
      int j = std::min(jumps - 1, int(x));
      float u = x - float(j);
      // Up with out-quad, down as its mirror: slow at the top, a parabola per hop.
      float h = u < 0.5f ? OutQuad(u * 2) : OutQuad((1 - u) * 2);
      p.y += power * h;
    }
    o->transform.SetPosition(p);
  }
};

class ValueTween : public Tween {
 public:
  float from = 0, to = 0;
  std::function<void(float)> update;

  void Apply(float e) override {
    if (!update) return;
    // `from` is given by the caller and not read from an object, so the end can be worked out on
    // each call and OnStartValues is not needed.
    float end = relative_ ? from + to : to;
    float v = (e == 1.0f && incrementStep_ == 0) ? end : from + (end - from) * (float(incrementStep_) + e);
    update(v);
  }
};

class PathTween : public Tween {
 public:
  std::vector<Vec3> waypoints;  // as given (without the start)
  int resolution = 10;
  std::vector<Vec3> points;    // start, then waypoints
  Vec3 before, after;          // the open path's end control points
  std::vector<float> lengths;  // arc length at each sample
  int samples = 0;
  // Each segment's Catmull-Rom terms, worked out once (the same operations on
  // the same points as in one go, so the same bits), and the sample the last
  // position fell in: a flight moves on by a sample or so a frame.
  struct Segment {
    // Coefficients of 1, t, t^2 and t^3, twice the curve's value; Eval halves the sum. At t = 0
    // that leaves p1 and at t = 1 p2, so the curve passes through each point.
    Vec3 a, b, c, d;
  };
  std::vector<Segment> segments;
  size_t cursor = 0;

  void MakeSegments() {
    const int segs = int(points.size()) - 1;
    segments.resize(size_t(std::max(0, segs)));
    for (int s = 0; s < segs; ++s) {
      Vec3 p0 = s == 0 ? before : points[size_t(s - 1)];
      Vec3 p1 = points[size_t(s)], p2 = points[size_t(s + 1)];
      Vec3 p3 = s + 2 <= segs ? points[size_t(s + 2)] : after;
      segments[size_t(s)] = {p1 * 2, p2 - p0, p0 * 2 - p1 * 5 + p2 * 4 - p3, p1 * 3 - p0 - p2 * 3 + p3};
    }
  }

  Vec3 Eval(float u) const {
    int segs = int(points.size()) - 1;
    // Each segment gets an equal share of u, whatever its length: with 3 points u = 0.75 gives x =
    // 1.5, the middle of segment 1. At u = 1 the min keeps the last segment, with t = 1.
    float x = u * float(segs);
    int s = std::min(segs - 1, std::max(0, int(x)));
    float t = x - float(s);
    const Segment& g = segments[size_t(s)];
    float t2 = t * t, t3 = t2 * t;
    return (g.a + g.b * t + g.c * t2 + g.d * t3) * 0.5f;
  }

  // The first sample whose length is past `want` (as upper_bound finds it),
  // walked to from the last one.
  size_t FirstPast(float want) {
    // True for NaN. Both loops below would stop at once and return whatever the cursor held, while
    // upper_bound gives the end of the list.
    if (!(want == want)) return size_t(std::upper_bound(lengths.begin(), lengths.end(), want) - lengths.begin());
    size_t g = std::min(cursor, lengths.size());
    while (g > 0 && lengths[g - 1] > want) --g;
    while (g < lengths.size() && lengths[g] <= want) ++g;
    cursor = g;
    return g;
  }

  void OnStartValues() override {
    SceneObject* o = ObjOf(*this);
    if (!o) return;
    Vec3 start = o->transform.position();
    points.clear();
    points.reserve(waypoints.size() + 1);
    points.push_back(start);
    for (Vec3 w : waypoints) points.push_back(relative_ ? start + w : w);
    if (points.size() < 2) return;
    size_t n = points.size();
    // With `before` equal to the second point, the first segment's linear term p2 - p0 is zero.
    // `after` continues the last step: points ending in 4 and 6 give 8.
    before = points[1];
    after = points[n - 1] + (points[n - 1] - points[n - 2]);
    MakeSegments();
    cursor = 0;
    // With 3 points and a resolution of 10 there are 30 steps and 31 lengths. The lengths start at
    // 0 and do not decrease, which FirstPast relies on.
    samples = int(n) * std::max(1, resolution);
    lengths.assign(size_t(samples) + 1, 0.0f);
    Vec3 prev = points[0];
    for (int i = 1; i <= samples; ++i) {
      Vec3 p = Eval(float(i) / float(samples));
      lengths[size_t(i)] = lengths[size_t(i - 1)] + Distance(prev, p);
      prev = p;
    }
  }

  void Apply(float e) override {
    SceneObject* o = ObjOf(*this);
    if (!o || points.empty()) return;
    if (points.size() < 2 || e >= 1.0f) {
      o->transform.SetPosition(points.back());
      return;
    }
    if (e <= 0.0f) {
      o->transform.SetPosition(points.front());
      return;
    }
    float total = lengths.back();
    if (total <= 0) {
      o->transform.SetPosition(points.back());
      return;
    }
    // Equal shares of time cover equal lengths of the curve.
    float want = e * total;
    // Finds the sample that `want` falls in and then the share of it. With lengths 0, 1, 3, 6 and
    // want = 2, the first one past is index 2, so i = 1, k = 0.5 and Eval gets 1.5 / 3 = 0.5.
    size_t i = std::max<size_t>(1, FirstPast(want)) - 1;
    if (i >= size_t(samples)) i = size_t(samples) - 1;
    float span = lengths[i + 1] - lengths[i];
    float k = span > 0 ? (want - lengths[i]) / span : 0;
    o->transform.SetPosition(Eval((float(i) + k) / float(samples)));
  }
};

// A tween that will never run: what a bad request gets, so chained calls stay safe.
TweenPtr DeadTween() {
  // Not added to the manager, and refused by Adopt because killed_ is set.
  auto t = std::make_shared<DelayTween>();
  t->killed_ = true;
  return t;
}

// Registers the tween at once, but it first moves in OnTweens, so the settings chained onto the
// factory call still count. targetKey_ keeps the plain pointer because Release needs the key after
// the target itself is gone.
template <class T>
std::shared_ptr<T> Start(std::shared_ptr<T> t, Object* target, float duration) {
  t->target_ = target;
  t->hasTarget_ = target != nullptr;
  t->targetKey_ = target;
  t->duration_ = std::max(0.0f, duration);
  if (TweenManager* m = Manager(true)) m->Add(t);
  return t;
}

// Callers without a required object pass the address of a local value, which leaves the engine
// test as the one that can fail.
bool CanStart(const void* obj, const char* what) {
  if (!Engine::TryGet()) {
    Log::Error(std::string("Tween '") + what + "' made without an engine; ignored");
    return false;
  }
  if (!obj) {
    Log::Warning(std::string("Tween '") + what + "' on a missing object; ignored");
    return false;
  }
  return true;
}

TweenPtr MakeVec3(SceneObject* obj, Vec3Prop prop, int axis, Vec3 to, float duration, const char* what) {
  if (!CanStart(obj, what)) return DeadTween();
  auto t = std::make_shared<Vec3Tween>();
  t->prop = prop;
  t->axis = axis;
  t->to = to;
  return Start(t, obj, duration);
}

TweenPtr MakeRotate(SceneObject* obj, bool world, Vec3 to, float duration, RotateMode mode) {
  if (!CanStart(obj, "rotate")) return DeadTween();
  auto t = std::make_shared<RotateTween>();
  t->world = world;
  t->mode = mode;
  t->toEuler = to;
  return Start(t, obj, duration);
}

}  // namespace

// ---- factories and queries ----------------------------------------------------

namespace Tweens {

TweenPtr Move(SceneObject* obj, Vec3 to, float d) { return MakeVec3(obj, Vec3Prop::WorldPosition, -1, to, d, "move"); }
// The zeros for y and z are not written: `axis` picks the one component Vec3Tween changes.
TweenPtr MoveX(SceneObject* obj, float to, float d) {
  return MakeVec3(obj, Vec3Prop::WorldPosition, 0, {to, 0, 0}, d, "move x");
}
TweenPtr MoveY(SceneObject* obj, float to, float d) {
  return MakeVec3(obj, Vec3Prop::WorldPosition, 1, {0, to, 0}, d, "move y");
}
TweenPtr MoveZ(SceneObject* obj, float to, float d) {
  return MakeVec3(obj, Vec3Prop::WorldPosition, 2, {0, 0, to}, d, "move z");
}
TweenPtr LocalMove(SceneObject* obj, Vec3 to, float d) {
  return MakeVec3(obj, Vec3Prop::LocalPosition, -1, to, d, "local move");
}
TweenPtr LocalMoveX(SceneObject* obj, float to, float d) {
  return MakeVec3(obj, Vec3Prop::LocalPosition, 0, {to, 0, 0}, d, "local move x");
}
TweenPtr LocalMoveY(SceneObject* obj, float to, float d) {
  return MakeVec3(obj, Vec3Prop::LocalPosition, 1, {0, to, 0}, d, "local move y");
}
TweenPtr LocalMoveZ(SceneObject* obj, float to, float d) {
  return MakeVec3(obj, Vec3Prop::LocalPosition, 2, {0, 0, to}, d, "local move z");
}
TweenPtr Scale(SceneObject* obj, Vec3 to, float d) { return MakeVec3(obj, Vec3Prop::LocalScale, -1, to, d, "scale"); }
TweenPtr Scale(SceneObject* obj, float to, float d) {
  return MakeVec3(obj, Vec3Prop::LocalScale, -1, {to, to, to}, d, "scale");
}

TweenPtr Rotate(SceneObject* obj, Vec3 to, float d, RotateMode mode) { return MakeRotate(obj, true, to, d, mode); }
TweenPtr LocalRotate(SceneObject* obj, Vec3 to, float d, RotateMode mode) {
  return MakeRotate(obj, false, to, d, mode);
}

TweenPtr AnchorPos(SceneObject* obj, Vec2 to, float duration) {
  if (!CanStart(obj, "anchored position")) return DeadTween();
  RectTransform* r = obj->GetComponent<RectTransform>();
  if (!r) {
    Log::Warning("Tween 'anchored position' on '" + obj->name + "', which has no RectTransform; ignored");
    return DeadTween();
  }
  auto t = std::make_shared<AnchorTween>();
  t->rect = r;
  t->to = to;
  return Start(t, obj, duration);
}

TweenPtr Jump(SceneObject* obj, Vec3 to, float power, int numJumps, float duration) {
  if (!CanStart(obj, "jump")) return DeadTween();
  auto t = std::make_shared<JumpTween>();
  t->to = to;
  t->power = power;
  t->jumps = std::max(0, numJumps);
  return Start(t, obj, duration);
}

// `target` may be null; the manager then keeps no count for it, and the tween is reached by
// KillAll but not by Kill.
TweenPtr Value(float from, float to, float duration, std::function<void(float)> update, Object* target) {
  if (!CanStart(&from, "value")) return DeadTween();
  auto t = std::make_shared<ValueTween>();
  t->from = from;
  t->to = to;
  t->update = std::move(update);
  return Start(t, target, duration);
}

TweenPtr Path(SceneObject* obj, std::vector<Vec3> waypoints, float duration, int resolution) {
  if (!CanStart(obj, "path")) return DeadTween();
  if (waypoints.empty()) Log::Warning("Tween 'path' on '" + obj->name + "' has no waypoints; it stays in place");
  auto t = std::make_shared<PathTween>();
  t->waypoints = std::move(waypoints);
  t->resolution = std::max(1, resolution);
  return Start(t, obj, duration);
}

TweenPtr Delay(float seconds, Object* target) {
  if (!CanStart(&seconds, "delay")) return DeadTween();
  return Start(std::make_shared<DelayTween>(), target, seconds);
}

// Starts with no length; the added items extend duration_. A failed request still returns a
// Sequence, so that calls such as Append can be chained.
SequencePtr NewSequence(Object* target) {
  auto s = std::make_shared<Sequence>();
  if (!CanStart(s.get(), "sequence")) {
    s->killed_ = true;
    return s;
  }
  return Start(s, target, 0);
}

// Paused and delayed tweens count as well, since IsActive looks at neither. Children are skipped
// here because their sequence answers for them.
bool IsTweening(Object* target) {
  TweenManager* m = Manager(false);
  if (!m || !target || !m->MayDrive(target)) return false;
  for (const TweenPtr& t : m->tweens)
    if (t->IsActive() && !t->inSequence_ && t->Drives(target)) return true;
  return false;
}

int Kill(Object* target, bool complete) {
  TweenManager* m = Manager(false);
  if (!m || !target || !m->MayDrive(target)) return 0;
  int n = 0;
  // By index: completion callbacks may add tweens (those are not killed).
  size_t count = m->tweens.size();
  for (size_t i = 0; i < count; ++i) {
    // The plain pointer survives a callback that makes the list grow, because the tween itself
    // does not move and erasing is left to OnTweens. A sequence found through one child is killed
    // whole and counts as one.
    Tween* t = m->tweens[i].get();
    if (t->IsActive() && !t->inSequence_ && t->Drives(target)) {
      t->Kill(complete);
      ++n;
    }
  }
  return n;
}

void KillAll(bool complete) {
  TweenManager* m = Manager(false);
  if (!m) return;
  size_t count = m->tweens.size();
  for (size_t i = 0; i < count; ++i) {
    Tween* t = m->tweens[i].get();
    if (!t->inSequence_) t->Kill(complete);
  }
}

void PauseAll() {
  // Just sets a flag and runs no callbacks, so the list cannot change during the walk. Tweens made
  // later are not paused.
  if (TweenManager* m = Manager(false))
    for (const TweenPtr& t : m->tweens) t->Pause();
}

void PlayAll() {
  if (TweenManager* m = Manager(false))
    for (const TweenPtr& t : m->tweens) t->Play();
}

size_t ActiveCount() {
  TweenManager* m = Manager(false);
  if (!m) return 0;
  size_t n = 0;
  for (const TweenPtr& t : m->tweens)
    if (t->IsActive() && !t->inSequence_) ++n;
  return n;
}

}  // namespace Tweens

// ---- the manager --------------------------------------------------------------

void TweenManager::Add(TweenPtr t) {
  if (!t) return;
  // Counts tweens per target, including those that later join a sequence; Release takes the same
  // counts back.
  if (t->hasTarget_) ++driven_[t->targetKey_];
  tweens.push_back(std::move(t));
}

void TweenManager::Release(const Tween& t) {
  if (t.hasTarget_) {
    auto it = driven_.find(t.targetKey_);
    if (it != driven_.end() && --it->second <= 0) driven_.erase(it);
  }
  // Children left the list without being released, so their counts go with the sequence. One with
  // its own target and two moves on another object gives back one count for the first and two for
  // the second.
  if (auto* s = dynamic_cast<const Sequence*>(&t))
    for (const Sequence::Item& item : s->items_)
      if (item.tween) Release(*item.tween);
}

void TweenManager::OnTweens() {
  const TimeState& ts = Engine::Get().time();
  // Tweens made by callbacks during this loop are appended and wait for the
  // next frame. Nothing is erased until the loop is over, so a callback may
  // kill, complete or make any tween.
  size_t n = tweens.size();
  for (size_t i = 0; i < n; ++i) {
    // Fetched by index on each round, since a callback that makes a tween can reallocate the list.
    Tween* t = tweens[i].get();
    if (t->inSequence_) continue;
    t->Advance(t->unscaled_ ? ts.unscaledDeltaTime : ts.deltaTime);
  }
  // A child dropped here lives on, because its sequence's items_ hold it too. A stopped tween that
  // someone still holds is no longer advanced, even if it is rewound.
  tweens.erase(std::remove_if(tweens.begin(), tweens.end(),
                              [this](const TweenPtr& t) {
                                if (t->inSequence_) return true;  // its sequence releases it
                                if (!t->killed_ && !t->finished_) return false;
                                Release(*t);
                                return true;
                              }),
               tweens.end());
}

}  // namespace hb
