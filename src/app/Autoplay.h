#pragma once
// The autoplay bot: plays the game through the same joystick axes a player
// uses (hb::Input's scripted stick), never by writing game state. It walks on
// navigation-mesh paths, so it gets around the shop's walls and the shelves.
//
// What it does is a list of goals. Every so often each goal rates how much it
// matters now; the best one runs until it reports that it is done. More goals
// (staff the checkout, collect money, pay pads, the farm, the buttons) join
// the list through AddAutoplayGoal.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace hb {
class Engine;
class SceneObject;
}  // namespace hb
class PlayerControl;
class AutoplayBot;

class AutoplayGoal {
 public:
  virtual ~AutoplayGoal() = default;
  virtual std::string name() const = 0;
  // How much the goal matters now; 0 or less: nothing to do.
  virtual float Score(AutoplayBot& bot) = 0;
  // Called when the goal is chosen.
  virtual void Begin(AutoplayBot& bot) { (void)bot; }
  // One frame of the goal: steer with bot.WalkTo / bot.Stop. True when done.
  virtual bool Step(AutoplayBot& bot) = 0;
};

class AutoplayBot : public hb::Component {
 public:
  static inline hb::Ref<AutoplayBot> instance;
  std::vector<std::unique_ptr<AutoplayGoal>> goals;
  AutoplayGoal* current = nullptr;
  float goalTime = 0;                          // seconds the current goal has run
  float maxGoalSeconds = 40;                   // a goal that takes longer is dropped ...
  static constexpr double kBenchSeconds = 20;  // ... and not chosen again for this long
  // Goals whose name holds one of these words are never chosen (--autoplay-ignore).
  static inline std::vector<std::string> ignoredWords;
  // Game seconds the bot has stood without a goal, now and at most so far;
  // a stretch past kIdleWarning is logged once as a warning.
  float idleTime = 0, longestIdle = 0;
  static constexpr float kIdleWarning = 30;
  int32_t goalsTaken = 0;

  // The walking player, or none (while the car is driven, for instance).
  PlayerControl* Player() const;
  hb::Vec3 PlayerPosition() const;
  // Steers toward `target` along the navigation path; true once within `within`.
  bool WalkTo(hb::Vec3 target, float within = 0.4f);
  void Stop();
  float Distance2D(hb::Vec3 a, hb::Vec3 b) const;
  // Where to stand to be inside a place: the centre of its trigger volume, on the ground.
  static hb::Vec3 VolumeCentre(hb::SceneObject* o);
  // Whether the player stands inside the place's trigger volume (seen from above).
  bool Inside(hb::SceneObject* o) const;

  void OnCreate() override;
  void OnDestroy() override;
  void Update() override;

 private:
  void Think();  // chooses and steps the goals
  void Steer(hb::Vec2 stick);
  std::vector<hb::Vec3> path_;
  hb::Vec3 pathTarget_;
  size_t pathNext_ = 0;
  float repathTimer_ = 0;
  hb::Vec3 lastPos_;
  float stuckTimer_ = 0, sidestepTimer_ = 0;
  hb::Vec2 sidestep_;
  bool hasPath_ = false;
  std::map<const AutoplayGoal*, double> benchedUntil_;
};

// Whether goods of this product can go anywhere now: onto an open shelf or
// into a place that uses them. Goods without a use only fill the stack.
bool GoodsHaveAUse(int32_t productId);

// Adds the bot to the running gameplay scene (called by the headless and the
// windowed runs for --autoplay, after the "Haybrook" scene has loaded).
void StartAutoplay(hb::Engine& engine);
// Adds a goal to the running bot (none: does nothing).
void AddAutoplayGoal(std::unique_ptr<AutoplayGoal> goal);
