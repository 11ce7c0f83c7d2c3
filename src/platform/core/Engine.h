#pragma once
// The engine: owns every scene object, runs the frame in a fixed order, keeps
// the clock, the routines, the scenes and the pluggable systems (physics,
// navigation, tweens, audio, input, rendering).
//
// One frame:
//   input → fixed steps (FixedUpdate, then each system's contacts) →
//   Start for new components → Update → systems' OnUpdate (navigation) →
//   routines whose wait is over → tweens → LateUpdate → render →
//   end-of-frame routines → deferred destruction → pending scene loads
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Log.h"
#include "platform/core/Math.h"
#include "platform/core/Random.h"
#include "platform/core/Routine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Template.h"
#include "platform/core/Time.h"

namespace hb {

// A facility that plugs into the frame. Every hook is optional.
class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  virtual void OnInput() {}
  virtual void OnFixedStep() {}  // after the fixed handlers of each step
  virtual void OnUpdate() {}     // after the every-frame handlers
  virtual void OnTweens() {}
  virtual void OnRender() {}
  virtual void OnEndOfFrame() {}
};

class Scene {
 public:
  const std::string& name() const { return name_; }
  int buildIndex() const { return buildIndex_; }
  bool isLoaded() const { return loaded_; }

 private:
  friend class Engine;
  std::string name_;
  int buildIndex_ = -1;
  bool loaded_ = false;
};

// An asynchronous scene load: progress runs 0..1 over the scene's build stages.
struct SceneLoad {
  float progress = 0;
  bool isDone = false;
  std::string sceneName;
  // False holds a built scene back (progress stays at 0.9) until it is set
  // again, so a loading screen can finish showing before the switch.
  bool allowSceneActivation = true;
};

struct SceneDef {
  std::string name;
  // Each stage builds part of the scene; an asynchronous load runs one stage a frame.
  std::vector<std::function<void()>> stages;
};

class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The engine whose frame is running (the most recently made one).
  static Engine& Get() { return *current_; }
  static Engine* TryGet() { return current_; }

  // ---- frame ------------------------------------------------------------
  // Runs one frame of `realDeltaSeconds` (capped by the maximum frame time).
  void Frame(double realDeltaSeconds);
  // Headless helper: frames of `frameTime` until `seconds` of real time ran.
  void RunFor(double seconds, double frameTime = 1.0 / 60.0);
  TimeState& time() { return time_; }
  const TimeState& time() const { return time_; }
  int maxFixedStepsPerFrame = 17;  // ceil(maximum frame time / fixed step)
  // Whether anything draws this engine's frames. A run that draws nothing
  // (the headless program) leaves out the work whose only result is a
  // picture: fades of what hides the player or sits under the HUD, the UI's
  // quads. Everything else, the game's rules included, runs as ever; tests
  // keep the default, so that work still runs under them.
  bool framesDrawn = true;
  void RequestQuit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }
  // Application notices to every active component.
  void SendAppPause(bool paused);
  void SendAppQuit();

  // ---- objects ----------------------------------------------------------
  SceneObject* CreateObject(std::string name, SceneObject* parent = nullptr);
  // Copies a template at its built pose (under parent, local pose kept).
  SceneObject* Instantiate(const Template& t, SceneObject* parent = nullptr);
  // Copies a template at a world position and rotation, under an optional parent.
  SceneObject* Instantiate(const Template& t, Vec3 position, Quat rotation, SceneObject* parent = nullptr);
  // Destruction happens at the end of the frame (or after `delay` s of scaled time).
  void Destroy(SceneObject* obj, float delay = 0);
  void Destroy(Component* c, float delay = 0);
  // Destroys at once (scene unloads, test teardown). Never call from a handler of the object.
  void DestroyImmediate(SceneObject* obj);

  // Construction scope: handlers of components added inside it run when the
  // outermost scope ends, so a whole object tree is wired before OnCreate.
  void BeginConstruction() { ++constructionDepth_; }
  void EndConstruction();

  // ---- finds (active objects only, in creation order) ---------------------
  SceneObject* FindWithTag(const std::string& tag) const;
  std::vector<SceneObject*> FindAllWithTag(const std::string& tag) const;
  SceneObject* FindByName(const std::string& name) const;
  // FindByName for each name, in one pass over the objects.
  std::vector<SceneObject*> FindByNames(const std::vector<std::string>& names) const;
  template <class T>
  std::vector<T*> FindAll(bool includeInactive = false);
  template <class T>
  T* FindFirst(bool includeInactive = false);

  size_t objectCount() const { return objects_.size(); }
  size_t componentCount() const { return componentCount_; }
  size_t routineCount() const;
  template <class F>
  void ForEachObject(F&& f) const {
    for (auto& o : objects_) f(o.get());
  }

  // ---- routines ---------------------------------------------------------
  RoutineHandle StartRoutine(Component* owner, Routine routine);
  void StopRoutine(RoutineHandle h);
  void StopAllRoutines(Component* owner);

  // ---- scenes -----------------------------------------------------------
  int AddSceneToBuild(SceneDef def);
  int sceneCountInBuild() const { return int(buildScenes_.size()); }
  // Replaces every loaded scene at the end of this frame.
  void LoadScene(const std::string& name);
  void LoadScene(int buildIndex);
  // Builds a scene over the next frames (one stage each) and then activates it;
  // additive keeps the loaded scenes.
  std::shared_ptr<SceneLoad> LoadSceneAsync(const std::string& name, bool additive = false);
  std::shared_ptr<SceneLoad> LoadSceneAsync(int buildIndex, bool additive = false);
  Scene* activeScene() const { return activeScene_; }
  bool SetActiveScene(int buildIndex);
  Scene* GetSceneByName(const std::string& name) const;
  Scene* GetSceneByIndex(int buildIndex) const;
  std::vector<Scene*> loadedScenes() const;

  // ---- systems ----------------------------------------------------------
  template <class T>
  T& System();  // the system of type T, made on first use
  template <class T>
  T* FindSystem() const;
  void AddSystem(std::unique_ptr<EngineSystem> s);

  // ---- internals used by SceneObject / Component ---------------------------
  void RegisterComponent(Component* c, uint8_t hooks, SceneObject* obj);
  void OnObjectActivationChanged(SceneObject* obj, bool nowActive);
  void OnComponentEnabledChanged(Component* c);
  void OnTagChanged(SceneObject* obj, const std::string& oldTag);
  bool constructing() const { return constructionDepth_ > 0; }
  // A routine began to wait for the end of a frame.
  void NoteEndOfFrameWait() { endOfFrameWaits_ = true; }

 private:
  struct TypeCache {
    bool (*matches)(Component*);
    std::vector<std::pair<Component*, std::shared_ptr<LifeToken>>> items;
    size_t dead = 0;
    // The live components of `items`, as of goneEpoch_ == liveEpoch; new
    // components are added to both as they come.
    std::vector<Component*> live;
    uint64_t liveEpoch = UINT64_MAX;
  };
  struct PendingDestroy {
    Ref<SceneObject> obj;
    Ref<Component> comp;
    double due;
  };
  struct PendingLoad {
    int index = 0;
    bool additive = false;
    size_t nextStage = 0;
    Scene* scene = nullptr;
    std::shared_ptr<SceneLoad> op;
    bool sync = false;
  };

  void BringUp(Component* c);
  void TakeDown(Component* c);
  void RunStarts();
  template <class F>
  void RunList(std::vector<Component*>& list, std::vector<uint8_t>& runs, F&& call);
  void ResumeRoutines(bool endOfFrame);
  void FinishEntry(RoutineEntry* e);
  void KillEntry(RoutineEntry* e);
  bool ResumeEntry(RoutineEntry* e);
  void ProcessDestroyQueue();
  void DestroyNow(SceneObject* obj);
  void DestroyComponentNow(Component* c);
  void UnregisterComponent(Component* c);
  void ProcessSceneLoads();
  Scene* EnsureDefaultScene();
  TypeCache& EnsureCache(std::type_index t, bool (*matches)(Component*));
  std::vector<Component*>* LiveOf(TypeCache& cache);
  template <class T>
  std::vector<Component*>* CacheOf();
  static uint64_t NextSerial();
  int SceneIndex(const std::string& name) const;

  static Engine* current_;
  TimeState time_;
  double fixedAccumulator_ = 0;
  bool quitRequested_ = false;
  int constructionDepth_ = 0;
  std::vector<Ref<Component>> pendingCreate_;

  std::vector<std::unique_ptr<SceneObject>> objects_;
  size_t componentCount_ = 0;
  std::unordered_map<std::string, std::vector<SceneObject*>> tagIndex_;
  std::unordered_map<std::type_index, TypeCache> typeCaches_;
  std::vector<Component*> all_;  // every component, creation order (nulls compacted)
  // Counts the components that began to be destroyed: a type cache read at
  // the same count has lost none since.
  uint64_t goneEpoch_ = 0;
  size_t allHoles_ = 0;  // nulls in all_ since the last compaction
  std::vector<Component*> updateList_, lateList_, fixedList_;
  // Beside each list, whether its component runs (enabled and started): the
  // frame reads these bytes in a row instead of every component's own flags,
  // most of which, in a world of areas not open yet, say it does not.
  std::vector<uint8_t> updateRuns_, lateRuns_, fixedRuns_;
  void SyncRuns(Component* c);
  bool listsDirty_ = false;
  std::vector<Ref<Component>> startQueue_;
  std::vector<PendingDestroy> destroyQueue_;

  std::vector<std::unique_ptr<RoutineEntry>> routines_;
  std::unordered_map<uint64_t, RoutineEntry*> routineById_;
  uint64_t nextRoutineId_ = 1;
  bool routinesDirty_ = false;
  // Some routine may wait for the end of the frame: without one, the pass
  // after rendering has nothing to resume.
  bool endOfFrameWaits_ = false;

  std::vector<SceneDef> buildScenes_;
  std::vector<std::unique_ptr<Scene>> scenes_;
  Scene* activeScene_ = nullptr;
  std::vector<PendingLoad> pendingLoads_;

  std::vector<std::unique_ptr<EngineSystem>> systems_;
  std::unordered_map<std::type_index, EngineSystem*> systemByType_;
  // Game code asks for systems and finds by type thousands of times a frame,
  // and a type's hash is a hash of its name: each type keeps its last answer,
  // good while it comes from this engine (serial) and no system was added
  // since (generation).
  const uint64_t serial_ = NextSerial();
  uint64_t systemGeneration_ = 0;

 public:
  // The routine being resumed (awaiters record their wait on it).
  static RoutineEntry* runningRoutine;
};

// ---- shorthands for game code -------------------------------------------
inline SceneObject* FindWithTag(const std::string& tag) { return Engine::Get().FindWithTag(tag); }
inline std::vector<SceneObject*> FindAllWithTag(const std::string& tag) { return Engine::Get().FindAllWithTag(tag); }
template <class T>
std::vector<T*> FindAll(bool includeInactive = false) {
  return Engine::Get().FindAll<T>(includeInactive);
}
template <class T>
T* FindFirst(bool includeInactive = false) {
  return Engine::Get().FindFirst<T>(includeInactive);
}
inline SceneObject* Instantiate(const Template& t, Vec3 p, Quat r, SceneObject* parent = nullptr) {
  return Engine::Get().Instantiate(t, p, r, parent);
}
inline SceneObject* Instantiate(const Template& t, SceneObject* parent = nullptr) {
  return Engine::Get().Instantiate(t, parent);
}
inline void Destroy(SceneObject* obj, float delay = 0) { Engine::Get().Destroy(obj, delay); }
inline void Destroy(Component* c, float delay = 0) { Engine::Get().Destroy(c, delay); }

// RAII construction scope.
class ConstructionScope {
 public:
  explicit ConstructionScope(Engine& e = Engine::Get()) : e_(e) { e_.BeginConstruction(); }
  ~ConstructionScope() { e_.EndConstruction(); }

 private:
  Engine& e_;
};

// ---- template definitions -------------------------------------------------
template <class T>
std::vector<T*> Engine::FindAll(bool includeInactive) {
  auto* list = CacheOf<T>();
  std::vector<T*> out;
  out.reserve(list->size());
  for (Component* c : *list) {
    if (includeInactive || c->object()->activeInHierarchy()) out.push_back(detail::ComponentCast<T>(c));
  }
  return out;
}

template <class T>
T* Engine::FindFirst(bool includeInactive) {
  auto* list = CacheOf<T>();
  for (Component* c : *list)
    if (includeInactive || c->object()->activeInHierarchy()) return detail::ComponentCast<T>(c);
  return nullptr;
}

template <class T>
std::vector<Component*>* Engine::CacheOf() {
  // Type caches are never dropped, so the pointer holds for the engine's life.
  struct Memo {
    uint64_t serial = 0;
    TypeCache* cache = nullptr;
  };
  static thread_local Memo memo;
  if (memo.serial != serial_ || !memo.cache)
    memo = {serial_, &EnsureCache(typeid(T), [](Component* c) { return detail::ComponentCast<T>(c) != nullptr; })};
  return LiveOf(*memo.cache);
}

template <class T>
T& Engine::System() {
  struct Memo {
    uint64_t serial = 0, generation = 0;
    T* system = nullptr;
  };
  static thread_local Memo memo;
  if (memo.system && memo.serial == serial_ && memo.generation == systemGeneration_) return *memo.system;
  T* raw;
  auto it = systemByType_.find(typeid(T));
  if (it != systemByType_.end()) {
    raw = static_cast<T*>(it->second);
  } else {
    auto owned = std::make_unique<T>();
    raw = owned.get();
    systems_.push_back(std::move(owned));
    systemByType_[typeid(T)] = raw;
    ++systemGeneration_;
  }
  memo = {serial_, systemGeneration_, raw};
  return *raw;
}

template <class T>
T* Engine::FindSystem() const {
  struct Memo {
    uint64_t serial = 0, generation = 0;
    T* system = nullptr;
    bool set = false;
  };
  static thread_local Memo memo;
  if (memo.set && memo.serial == serial_ && memo.generation == systemGeneration_) return memo.system;
  auto it = systemByType_.find(typeid(T));
  T* found = it == systemByType_.end() ? nullptr : static_cast<T*>(it->second);
  memo = {serial_, systemGeneration_, found, true};
  return found;
}

}  // namespace hb
