#pragma once
// Tweens and sequences. Every tween is linked to a target object; when the
// target is destroyed the tween stops quietly (no callbacks). Tweens advance in
// the frame's tween phase, on scaled time unless SetUpdate(true) (unscaled).
//
//   Tweens::Move(obj, {0, 2, 0}, 0.5f)->SetEase(Ease::OutCubic)->OnComplete([] { ... });
//   auto s = Tweens::NewSequence(obj);
//   s->Append(Tweens::Scale(obj, {1.2f, 1.2f, 1}, 0.15f))->AppendInterval(0.5f)->AppendCallback(fn);
//
// The default ease of a tween is out-quad; a sequence's own ease is linear.
//
// Timing: a tween made before the frame's tween phase (in Update, a routine,
// a contact) advances by that frame's delta in the same frame's phase, so a
// 0.3 s tween made in frame k at 1/60 s a frame completes in frame k + 17 (its
// 18th advance). A tween made inside the tween phase (from another tween's
// callback) or after it (LateUpdate, end of frame) first advances in the next
// frame. Start values (the position a move starts from, etc.) are read on the
// first advance after the delay, not when the tween is made.
//
// A tween appended to a sequence leaves the manager and is driven by the
// sequence; its own pause and time settings are then ignored. A sequence with
// no target of its own stops quietly once a target of one of its tweens is
// destroyed; a sequence with a target skips nested tweens whose target died.
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Math.h"

namespace hb {

enum class Ease { Linear, InQuad, OutQuad, InOutQuad, InCubic, OutCubic, Flash, InFlash, OutFlash, InOutFlash };

// The standard eases, t in 0..1. The flash family takes a flash count
// (`overshoot`, default 1) and a period (default 0).
//
// Flash family: the time is cut into `overshoot` (rounded, at least 1) equal
// steps; odd steps rise from 0 to the flash's peak, even steps fall back to 0,
// each shaped by linear (Flash), in-quad (InFlash), out-quad (OutFlash) or
// in-out-quad (InOutFlash); a falling step is the time mirror of a rising one,
// so the curve is continuous. With period 0 every peak is 1; a period in
// (0, 1] damps later flashes and one in [-1, 0) makes early flashes weaker,
// growing to full at the last. An odd count ends on its last peak, an even
// count ends back at 0 (a blink). One flash with period 0: OutFlash is OutQuad.
float EaseValue(Ease ease, float t, float overshoot = 1.0f, float period = 0.0f);

enum class LoopType { Restart, Yoyo, Incremental };
enum class RotateMode { Fast, FastBeyond360 };  // FastBeyond360 turns through the whole angle

class Tween;
using TweenPtr = std::shared_ptr<Tween>;

class Tween : public std::enable_shared_from_this<Tween> {
 public:
  virtual ~Tween() = default;
  TweenPtr SetEase(Ease ease, float overshoot = 1.0f, float period = 0.0f);
  // -1: endless. Incremental applies to move, scale, value, anchored position
  // and whole-angle rotation; other tweens restart.
  TweenPtr SetLoops(int loops, LoopType type = LoopType::Restart);
  TweenPtr SetDelay(float seconds);
  TweenPtr SetUpdate(bool unscaledTime);
  TweenPtr OnComplete(std::function<void()> fn);
  TweenPtr OnUpdate(std::function<void()> fn);
  // The end value is taken as an offset from the start value.
  TweenPtr SetRelative(bool relative = true);

  void Pause();
  void Play();  // resume
  // Stops the tween; with complete it first jumps to its end (and runs OnComplete).
  void Kill(bool complete = false);
  void Complete();
  bool IsActive() const;  // not killed and not finished
  bool IsPlaying() const;
  float Duration() const;
  float Elapsed() const;  // of the current loop, before delay
  Object* target() const;

  // Implementation hooks (see Tween.cpp).
  virtual void Apply(float easedFraction) = 0;
  virtual void OnStartValues() {}  // reads start values on the first update after the delay
  // Back to the start values (a sequence's restart loop rewinds its tweens).
  virtual void Rewind();
  // A new loop begins (a sequence rewinds its tweens here).
  virtual void OnLoopRestart() {}
  // True when the tween's link is gone and it must stop quietly.
  virtual bool LinkDead() const { return hasTarget_ && !target_.get(); }
  // LinkDead, asked again only once some object has died since the link was
  // last found whole (a link is only ever lost by a death).
  bool LinkGone();
  // True when the tween (or, for a sequence, one of its tweens) drives `t`.
  virtual bool Drives(const Object* t) const { return hasTarget_ && target_.get() == t; }

  // Driven by the manager: one frame of `dt` seconds.
  void Advance(float dt);
  // Driven by a sequence: the state at `t` seconds since the tween's own start
  // (delay included); finite loops only.
  void NestedGoto(float t);
  // Delay plus every loop (an endless tween counts one loop).
  float FullDuration() const;

  // State, for the manager.
  Ref<Object> target_;
  bool hasTarget_ = false;
  // The target as given, kept after it dies: the manager's index of driven
  // objects is keyed by it.
  const Object* targetKey_ = nullptr;
  // Object::deaths() + 1 when the link was last found whole (0: not known).
  uint64_t linkWholeAt_ = 0;
  float duration_ = 0;
  float delay_ = 0;
  float elapsed_ = 0;
  float delayElapsed_ = 0;
  Ease ease_ = Ease::OutQuad;
  float overshoot_ = 1.0f, period_ = 0.0f;
  int loops_ = 1, loopsDone_ = 0;
  LoopType loopType_ = LoopType::Restart;
  bool unscaled_ = false, paused_ = false, killed_ = false, finished_ = false, started_ = false;
  bool relative_ = false;
  bool inSequence_ = false;
  // Loops completed so far in Incremental mode (0 otherwise): Apply adds this
  // many whole changes to the start value.
  int incrementStep_ = 0;
  std::function<void()> onComplete_, onUpdate_;

 protected:
  // Applies loop `loop` at `fraction` of it (yoyo and increments handled here).
  void ApplyLoop(int loop, float fraction);
  bool Stopped() const { return killed_ || finished_; }
  void Begin();
};

class Sequence : public Tween {
 public:
  Sequence() { ease_ = Ease::Linear; }
  std::shared_ptr<Sequence> Append(TweenPtr t);
  std::shared_ptr<Sequence> Join(TweenPtr t);  // runs alongside the last appended
  std::shared_ptr<Sequence> Insert(float atTime, TweenPtr t);
  std::shared_ptr<Sequence> AppendInterval(float seconds);
  std::shared_ptr<Sequence> AppendCallback(std::function<void()> fn);
  std::shared_ptr<Sequence> PrependInterval(float seconds);
  void Apply(float easedFraction) override;
  void OnStartValues() override;
  void Rewind() override;
  void OnLoopRestart() override;
  bool LinkDead() const override;
  bool Drives(const Object* t) const override;

  struct Item {
    float start = 0;
    TweenPtr tween;              // or
    std::function<void()> call;  // a callback at `start`
    bool called = false;
  };
  std::vector<Item> items_;
  float lastAppendStart_ = 0;
  float lastTime_ = -1;
  std::vector<size_t> order_;  // items by start time (stable), fixed when the sequence starts

 private:
  bool Adopt(const TweenPtr& t);
  std::shared_ptr<Sequence> Self();
};
using SequencePtr = std::shared_ptr<Sequence>;

namespace Tweens {
// World-space position.
TweenPtr Move(SceneObject* obj, Vec3 to, float duration);
TweenPtr MoveX(SceneObject* obj, float to, float duration);
TweenPtr MoveY(SceneObject* obj, float to, float duration);
TweenPtr MoveZ(SceneObject* obj, float to, float duration);
TweenPtr LocalMove(SceneObject* obj, Vec3 to, float duration);
TweenPtr LocalMoveX(SceneObject* obj, float to, float duration);
TweenPtr LocalMoveY(SceneObject* obj, float to, float duration);
TweenPtr LocalMoveZ(SceneObject* obj, float to, float duration);
TweenPtr Scale(SceneObject* obj, Vec3 to, float duration);
TweenPtr Scale(SceneObject* obj, float to, float duration);
// Euler degrees; FastBeyond360 turns through the whole angle (e.g. 0 → 720).
TweenPtr Rotate(SceneObject* obj, Vec3 toEulerDeg, float duration, RotateMode mode = RotateMode::Fast);
TweenPtr LocalRotate(SceneObject* obj, Vec3 toEulerDeg, float duration, RotateMode mode = RotateMode::Fast);
// A UI rect's anchored position (see platform/ui/RectTransform.h).
TweenPtr AnchorPos(SceneObject* obj, Vec2 to, float duration);
// x and z linear to the end; y rises by `power` and falls back `numJumps` times.
TweenPtr Jump(SceneObject* obj, Vec3 to, float power, int numJumps, float duration);
// A float from a to b; `update` receives each value. Linked to `target` when given.
TweenPtr Value(float from, float to, float duration, std::function<void(float)> update, Object* target = nullptr);
// Catmull-Rom path from the object's current position through `waypoints`
// (world space), sampled at waypoints × resolution and traversed at constant speed.
TweenPtr Path(SceneObject* obj, std::vector<Vec3> waypoints, float duration, int resolution = 10);
// A timer tween that does nothing but call OnComplete after `seconds`.
TweenPtr Delay(float seconds, Object* target = nullptr);
// Give a sequence of callbacks and intervals a target: with no tween inside it
// has nothing else to link it, and it would outlive the object its calls use.
SequencePtr NewSequence(Object* target = nullptr);

// A request on a missing object (or without an engine) logs a warning and
// returns a tween that never runs, so chained calls stay safe.

// Tweens whose target is `target` (playing or paused, not killed); a sequence
// counts for the targets of the tweens inside it.
bool IsTweening(Object* target);
// Stops those tweens (a sequence as a whole); returns how many were stopped.
// Tweens that completion callbacks make meanwhile are left running.
int Kill(Object* target, bool complete = false);
void KillAll(bool complete = false);
void PauseAll();
void PlayAll();
size_t ActiveCount();
}  // namespace Tweens

// The tween system; advances every live tween in the frame's tween phase.
class TweenManager : public EngineSystem {
 public:
  void OnTweens() override;
  void Add(TweenPtr t);
  // False only when no tween held here (or inside a sequence held here)
  // drives `target`, so a Kill or IsTweening on it need not look at each one.
  bool MayDrive(const Object* target) const { return driven_.count(target) != 0; }
  std::vector<TweenPtr> tweens;

 private:
  void Release(const Tween& t);
  // Targets of the tweens held, counted. A tween adopted by a sequence keeps
  // its count until the sequence is dropped, since the sequence drives it.
  std::unordered_map<const Object*, int32_t> driven_;
};

}  // namespace hb
