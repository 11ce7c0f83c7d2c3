#pragma once
// A component: one job on one scene object. Handlers, in the order they come:
//   OnCreate      once, when the object is first active (a template copy: once
//                 the whole copy is built, so siblings can be looked up)
//   OnEnable      each time it becomes active and enabled
//   Start         once, before its first Update (in the frame after it was enabled)
//   FixedUpdate   every fixed step (0.02 s of scaled time)
//   OnTrigger*    contacts, after the fixed handlers of each step
//   Update        every frame
//   LateUpdate    after the frame's updates, routines and tweens
//   OnDisable     when deactivated, disabled or destroyed
//   OnDestroy     when destroyed (only if OnCreate ran)
//   OnAppPause / OnAppQuit  application notices
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

namespace hb {

class SceneObject;
class Transform;
class TriggerVolume;
class Engine;

class Component : public Object {
 public:
  Component() = default;
  ~Component() override;

  SceneObject* object() const { return object_; }
  Transform& transform() const;
  const std::string& tag() const;
  const std::string& name() const;

  bool enabled() const { return enabledSelf_; }
  void SetEnabled(bool enabled);
  bool isActiveAndEnabled() const { return enabledState_; }
  bool started() const { return started_; }              // Start has run
  bool destroyQueued() const { return destroyQueued_; }  // Destroy was asked for
  // Which handlers its type overrides (ComponentHooks): contacts skip the
  // components that would only run the empty default.
  uint8_t hooks() const { return hooks_; }

  virtual void OnCreate() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnTriggerEnter(TriggerVolume& /*other*/) {}
  virtual void OnTriggerStay(TriggerVolume& /*other*/) {}
  virtual void OnTriggerExit(TriggerVolume& /*other*/) {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnAppPause(bool /*paused*/) {}
  virtual void OnAppQuit() {}

  // Starts a routine owned by this component; its first step runs now.
  // Returns an empty handle when the routine finished within that step or
  // when this component's object is inactive (nothing runs then).
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(RoutineHandle handle);
  void StopAllRoutines();
  size_t routineCount() const { return routines_.size(); }

  // Calls fn after `delay` s and then every `interval` s (delay 0: at once).
  RoutineHandle InvokeRepeating(std::function<void()> fn, float delay, float interval);
  // Calls fn once after `delay` s.
  RoutineHandle Invoke(std::function<void()> fn, float delay);

  template <class T>
  T* GetComponent() const;

 private:
  friend class Engine;
  friend class SceneObject;
  SceneObject* object_ = nullptr;
  Engine* engine_ = nullptr;
  bool enabledSelf_ = true;
  bool enabledState_ = false;  // OnEnable ran and OnDisable has not
  bool created_ = false;
  bool started_ = false;
  bool startQueued_ = false;
  bool destroyQueued_ = false;
  uint8_t hooks_ = 0;  // which of the per-frame and contact handlers its type overrides
  size_t updateSlot_ = SIZE_MAX, lateSlot_ = SIZE_MAX, fixedSlot_ = SIZE_MAX, allSlot_ = SIZE_MAX;
  std::vector<RoutineEntry*> routines_;
};

enum ComponentHooks : uint8_t {
  kHookUpdate = 1,
  kHookLate = 2,
  kHookFixed = 4,
  kHookTriggerEnter = 8,
  kHookTriggerStay = 16,
  kHookTriggerExit = 32,
};

}  // namespace hb
