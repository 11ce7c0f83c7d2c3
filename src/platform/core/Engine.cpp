/*
 * Owns the scene objects, routines, scenes and systems, and drives them one frame at a time. Frame
 * advances the clocks, runs the handlers, systems and routines in a fixed order, and then carries
 * out the due destroys and scene loads. BringUp and TakeDown switch components on and off, while
 * flat lists with parallel run flags tell a frame which of them to call. Handlers may create, stop
 * or destroy things, so the loops go by index, over copies, or through Refs that turn null.
 */
#include "platform/core/Engine.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstring>

namespace hb {

Engine* Engine::current_ = nullptr;
RoutineEntry* Engine::runningRoutine = nullptr;

Engine::Engine() { current_ = this; }

Engine::~Engine() {
  // Tear down every object so components see OnDisable/OnDestroy while the
  // engine still exists; then systems go.
  while (!objects_.empty()) {
    // The last object is looked up afresh each round, because destroying a tree removes several
    // entries and moves others into their places.
    SceneObject* root = objects_.back().get();
    while (root->parent_) root = root->parent_;
    DestroyNow(root);
  }
  // Finished entries have already given up their coroutine, so only the others are destroyed here.
  for (auto& e : routines_)
    if (!e->done && e->top) e->top.destroy();
  routines_.clear();
  systems_.clear();
  if (current_ == this) current_ = nullptr;
}

// ---- frame -------------------------------------------------------------------

void Engine::Frame(double realDt) {
  current_ = this;
  TimeState& t = time_;
  // The scaled and unscaled clocks both advance by the capped step, so after a hitch they fall
  // behind realtime, which takes the whole realDt.
  float unscaled = float(std::min<double>(realDt, t.maximumDeltaTime));
  t.frameCount++;
  t.unscaledDeltaTime = unscaled;
  t.deltaTime = unscaled * t.timeScale;
  t.time += t.deltaTime;
  t.unscaledTime += unscaled;
  t.realtime += realDt;

  // By index: a system may be made while another one runs (an ad callback
  // drained in OnInput can reach one for the first time).
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->OnInput();

  // Fixed steps on scaled time; a small epsilon keeps 0.02-multiples exact.
  fixedAccumulator_ += t.deltaTime;
  int steps = 0;
  // With steps of 0.02 and 0.05 accumulated, two steps run and 0.01 is left for the next frame.
  while (fixedAccumulator_ + 1e-7 >= t.fixedDeltaTime && steps < maxFixedStepsPerFrame) {
    fixedAccumulator_ -= t.fixedDeltaTime;
    ++steps;
    t.inFixedStep = true;
    RunList(fixedList_, fixedRuns_, [](Component* c) { c->FixedUpdate(); });
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->OnFixedStep();
    t.inFixedStep = false;
  }
  // A frame that used up its steps and still has more than one to go drops the backlog, so slow
  // frames do not pile up more and more work.
  if (steps == maxFixedStepsPerFrame && fixedAccumulator_ > t.fixedDeltaTime) fixedAccumulator_ = 0;

  // Must come before the updates: it sets the run flags, so a component started here gets its
  // first Update in the same frame.
  RunStarts();
  RunList(updateList_, updateRuns_, [](Component* c) { c->Update(); });
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->OnUpdate();
  ResumeRoutines(false);
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->OnTweens();
  RunList(lateList_, lateRuns_, [](Component* c) { c->LateUpdate(); });
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->OnRender();
  ResumeRoutines(true);
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->OnEndOfFrame();
  ProcessDestroyQueue();
  ProcessSceneLoads();
}

void Engine::RunFor(double seconds, double frameTime) {
  double ran = 0;
  // The tolerance keeps rounding from adding a frame: ten times 0.1 sums to slightly less than 1.
  // frameTime must be above zero, or only a quit request ends the loop.
  while (ran + 1e-9 < seconds && !quitRequested_) {
    Frame(frameTime);
    ran += frameTime;
  }
}

// Calls the components whose run flag is set, then closes the gaps that destroyed ones left.
// During the calls entries are only nulled and never moved, so the indices hold; a null entry has
// flag 0 and is not called.
template <class F>
void Engine::RunList(std::vector<Component*>& list, std::vector<uint8_t>& runs, F&& call) {
  size_t n = list.size();  // components added meanwhile wait for the next frame
  // Most listed components do not run (areas not open yet): eight flags that
  // are all clear are passed over at once. A call may set later flags, so
  // each group is read only once the calls before it are made (and the
  // flags are read through the vector: a call may add components and move it).
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t group;
    std::memcpy(&group, runs.data() + i, 8);
    if (group == 0) continue;
    // Each flag is read again just before its call, so a component that an earlier call in the
    // group disabled is skipped.
    for (size_t k = i; k < i + 8; ++k)
      if (runs[k]) call(list[k]);
  }
  for (; i < n; ++i)
    if (runs[i]) call(list[i]);
  // One flag covers all three lists, so all are closed up here, and every component moved is told
  // its new slot.
  if (listsDirty_) {
    auto compact = [](std::vector<Component*>& l, std::vector<uint8_t>& r, size_t Component::*slot) {
      size_t w = 0;
      for (size_t i = 0; i < l.size(); ++i)
        if (l[i]) {
          l[w] = l[i];
          r[w] = r[i];
          l[w]->*slot = w;
          ++w;
        }
      l.resize(w);
      r.resize(w);
    };
    compact(updateList_, updateRuns_, &Component::updateSlot_);
    compact(lateList_, lateRuns_, &Component::lateSlot_);
    compact(fixedList_, fixedRuns_, &Component::fixedSlot_);
    listsDirty_ = false;
  }
}

// Keeps the run flags equal to "enabled and started". It has to follow every change of either
// state, since RunList looks at nothing else. SIZE_MAX marks a list the component is not in.
void Engine::SyncRuns(Component* c) {
  const uint8_t runs = c->enabledState_ && c->started_;
  if (c->updateSlot_ != SIZE_MAX) updateRuns_[c->updateSlot_] = runs;
  if (c->lateSlot_ != SIZE_MAX) lateRuns_[c->lateSlot_] = runs;
  if (c->fixedSlot_ != SIZE_MAX) fixedRuns_[c->fixedSlot_] = runs;
}

void Engine::RunStarts() {
  // Components enabled during a Start also start this frame.
  for (size_t i = 0; i < startQueue_.size(); ++i) {
    Component* c = startQueue_[i].get();
    if (!c) continue;
    // Cleared even when the component is disabled by now, so that its next enable can queue it
    // again.
    c->startQueued_ = false;
    if (c->enabledState_ && !c->started_) {
      // Set before Start runs, so being disabled and enabled again inside Start does not queue it
      // a second time.
      c->started_ = true;
      SyncRuns(c);
      c->Start();
    }
  }
  startQueue_.clear();
}

void Engine::SendAppPause(bool paused) {
  // The targets are collected first because a handler may add or destroy components. One that is
  // destroyed meanwhile comes back null; one that is only disabled still gets the notice.
  std::vector<Ref<Component>> targets;
  for (Component* c : all_)
    if (c && c->enabledState_) targets.emplace_back(c);
  for (auto& r : targets)
    if (Component* c = r.get()) c->OnAppPause(paused);
}

void Engine::SendAppQuit() {
  std::vector<Ref<Component>> targets;
  for (Component* c : all_)
    if (c && c->enabledState_) targets.emplace_back(c);
  for (auto& r : targets)
    if (Component* c = r.get()) c->OnAppQuit();
}

// ---- objects -------------------------------------------------------------------

Scene* Engine::EnsureDefaultScene() {
  if (activeScene_) return activeScene_;
  auto s = std::make_unique<Scene>();
  s->name_ = "Untitled";
  s->loaded_ = true;
  activeScene_ = s.get();
  scenes_.push_back(std::move(s));
  return activeScene_;
}

SceneObject* Engine::CreateObject(std::string name, SceneObject* parent) {
  auto owned = std::unique_ptr<SceneObject>(new SceneObject(this, std::move(name)));
  SceneObject* o = owned.get();
  o->engineSlot_ = objects_.size();
  objects_.push_back(std::move(owned));
  // A root goes into the active scene, which during a load stage is the scene being built.
  o->scene_ = parent ? parent->scene_ : EnsureDefaultScene();
  if (parent) {
    o->parent_ = parent;
    parent->children_.push_back(o);
  }
  // Comes after the scene and the parent are set, because the object's activity follows from them.
  o->RefreshActiveInHierarchy();
  return o;
}

SceneObject* Engine::Instantiate(const Template& t, SceneObject* parent) {
  if (!t) return nullptr;
  SceneObject* root;
  {
    // Holds back OnCreate and OnEnable while the copy is built. When the outermost scope closes,
    // EndConstruction brings the components up, so here that is normally done before root is
    // returned.
    ConstructionScope scope(*this);
    root = CreateObject(t.name(), parent);
    t.Build(*root);
  }
  return root;
}

SceneObject* Engine::Instantiate(const Template& t, Vec3 position, Quat rotation, SceneObject* parent) {
  if (!t) return nullptr;
  SceneObject* root;
  {
    ConstructionScope scope(*this);
    root = CreateObject(t.name(), parent);
    t.Build(*root);
    // Placed inside the scope, so OnCreate and OnEnable already see the final position and
    // rotation.
    root->transform.SetPosition(position);
    root->transform.SetRotation(rotation);
  }
  return root;
}

void Engine::EndConstruction() {
  // Scopes nest, and only the outermost one flushes. A component may be pending twice, for example
  // when it was added and then re-enabled; the flags checked in BringUp make the second turn do
  // nothing.
  if (--constructionDepth_ > 0) return;
  // Handlers may construct more; those run in the same flush, in order.
  for (size_t i = 0; i < pendingCreate_.size(); ++i)
    if (Component* c = pendingCreate_[i].get()) BringUp(c);
  pendingCreate_.clear();
}

// Enters a new component in the full list, in the per-frame list of each handler its type
// overrides, and in the type caches that match. Pointer and run flag are pushed together because
// they share one slot index; the flag stays 0 until SyncRuns sets it.
void Engine::RegisterComponent(Component* c, uint8_t hooks, SceneObject* obj) {
  (void)obj;
  c->hooks_ = hooks;
  ++componentCount_;
  c->allSlot_ = all_.size();
  all_.push_back(c);
  if (hooks & kHookUpdate) {
    c->updateSlot_ = updateList_.size();
    updateList_.push_back(c);
    updateRuns_.push_back(0);
  }
  if (hooks & kHookLate) {
    c->lateSlot_ = lateList_.size();
    lateList_.push_back(c);
    lateRuns_.push_back(0);
  }
  if (hooks & kHookFixed) {
    c->fixedSlot_ = fixedList_.size();
    fixedList_.push_back(c);
    fixedRuns_.push_back(0);
  }
  for (auto& [type, cache] : typeCaches_)
    if (cache.matches(c)) {
      // items is the lasting record and live the list handed to readers. If live is out of date
      // the append does no harm, as LiveOf rebuilds it from items.
      cache.items.emplace_back(c, c->life());
      cache.live.push_back(c);
    }
  if (constructionDepth_ > 0)
    pendingCreate_.emplace_back(c);
  else
    BringUp(c);
}

// Takes a component as far up as its state allows: OnCreate once, OnEnable when it is enabled,
// then a place in the start queue. Each flag is set before its handler runs, so a nested call does
// not run the same handler twice. Activity is checked again after OnCreate, which may have
// deactivated the object.
void Engine::BringUp(Component* c) {
  SceneObject* o = c->object_;
  if (!c->alive() || c->destroyQueued_ || !o->activeInHierarchy()) return;
  if (!c->created_) {
    c->created_ = true;
    c->OnCreate();
    if (!c->alive() || !o->activeInHierarchy()) return;
  }
  if (c->enabledSelf_ && !c->enabledState_) {
    c->enabledState_ = true;
    SyncRuns(c);
    c->OnEnable();
    // Queued even if OnEnable has switched the component off again; RunStarts checks the state
    // when its turn comes.
    if (!c->started_ && !c->startQueued_ && c->alive()) {
      c->startQueued_ = true;
      startQueue_.emplace_back(c);
    }
  }
}

// The state is cleared before OnDisable runs, so a second call, from the handler or from a later
// destroy, does nothing.
void Engine::TakeDown(Component* c) {
  if (c->enabledState_) {
    c->enabledState_ = false;
    SyncRuns(c);
    c->OnDisable();
  }
}

void Engine::OnObjectActivationChanged(SceneObject* obj, bool nowActive) {
  // Walk the subtree whose hierarchy state actually changed, parents first.
  std::vector<Ref<SceneObject>> order;
  // Children are pushed in reverse so that they come off the stack in their own order. Branches
  // that are switched off themselves are left out, as a change above does not alter their state.
  std::vector<SceneObject*> stack{obj};
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    order.emplace_back(o);
    for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it)
      if ((*it)->activeSelf_) stack.push_back(*it);
  }
  for (auto& ref : order) {
    SceneObject* o = ref.get();
    // An earlier handler may have destroyed this object or switched it back, in which case there
    // is nothing left to do for it.
    if (!o || o->activeInHierarchy() != nowActive) continue;
    std::vector<Ref<Component>> comps;
    for (auto& c : o->components_) comps.emplace_back(c.get());
    if (nowActive) {
      if (constructionDepth_ > 0) {
        for (auto& c : comps) pendingCreate_.push_back(c);
      } else {
        for (auto& c : comps)
          if (Component* p = c.get()) BringUp(p);
      }
    } else {
      for (auto& c : comps)
        if (Component* p = c.get()) TakeDown(p);
      // Routines end with their owner's object.
      for (auto& c : comps)
        if (Component* p = c.get()) StopAllRoutines(p);
    }
  }
}

void Engine::OnComponentEnabledChanged(Component* c) {
  // On an inactive object only the flag changes; OnObjectActivationChanged acts on it when the
  // object becomes active.
  if (!c->object_->activeInHierarchy()) return;
  if (c->enabledSelf_) {
    if (constructionDepth_ > 0)
      pendingCreate_.emplace_back(c);
    else
      BringUp(c);
  } else {
    TakeDown(c);
  }
}

void Engine::OnTagChanged(SceneObject* obj, const std::string& oldTag) {
  // Empty tags and "Untagged" are kept out of the index, so a search for either finds nothing.
  if (!oldTag.empty() && oldTag != "Untagged") {
    auto& v = tagIndex_[oldTag];
    v.erase(std::remove(v.begin(), v.end(), obj), v.end());
  }
  const std::string& t = obj->tag_;
  if (!t.empty() && t != "Untagged") {
    auto& v = tagIndex_[t];
    // Sorted by creation, so FindWithTag returns the oldest active object no matter in which order
    // the tags were set.
    auto pos = std::lower_bound(v.begin(), v.end(), obj,
                                [](SceneObject* a, SceneObject* b) { return a->creationId() < b->creationId(); });
    v.insert(pos, obj);
  }
}

// Only queues the object. The due time is in scaled time, so a delay stands still while timeScale
// is 0, and a delay of 0 is carried out at the end of the frame.
void Engine::Destroy(SceneObject* obj, float delay) {
  if (!obj || !obj->alive()) return;
  destroyQueue_.push_back({Ref<SceneObject>(obj), {}, time_.time + delay});
}

void Engine::Destroy(Component* c, float delay) {
  if (!c || !c->alive()) return;
  destroyQueue_.push_back({{}, Ref<Component>(c), time_.time + delay});
}

// Runs the handlers and frees the object before returning, so raw pointers to it or its children
// must not be used afterwards.
void Engine::DestroyImmediate(SceneObject* obj) {
  if (obj && obj->alive()) DestroyNow(obj);
}

void Engine::ProcessDestroyQueue() {
  // Delayed destroys (puffs, flights) wait here over many frames: most frames
  // nothing is due, and the queue is left as it is.
  const double now = time_.time + 1e-9;
  size_t first = 0;
  while (first < destroyQueue_.size() && destroyQueue_[first].due > now) ++first;
  if (first == destroyQueue_.size()) return;
  // The due ones in the order asked; the rest keep theirs, and destroys asked
  // for by the handlers below come after them.
  std::vector<PendingDestroy> due;
  size_t kept = first;
  // With entries due at 5, 1, 9 and 2 and the time at 3, those due at 1 and 2 are taken in that
  // order, and 5 and 9 stay.
  for (size_t r = first; r < destroyQueue_.size(); ++r) {
    if (destroyQueue_[r].due <= now) {
      due.push_back(std::move(destroyQueue_[r]));
    } else {
      if (kept != r) destroyQueue_[kept] = std::move(destroyQueue_[r]);
      ++kept;
    }
  }
  // Shortened before any handler runs, so a destroy asked for by a handler is appended behind the
  // kept ones and waits for the next frame, even with no delay.
  destroyQueue_.resize(kept);
  // An object queued twice, or already gone with its parent, gives a null Ref here and is passed
  // over.
  for (auto& d : due) {
    if (SceneObject* o = d.obj.get()) DestroyNow(o);
    if (Component* c = d.comp.get()) DestroyComponentNow(c);
  }
}

// Destroys a subtree in passes: first every OnDisable, then the routines and OnDestroy, and last
// the freeing. The handlers can therefore still reach the other objects of the tree.
void Engine::DestroyNow(SceneObject* obj) {
  // Collect the subtree, parents first.
  std::vector<SceneObject*> order;
  std::vector<SceneObject*> stack{obj};
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    // The mark is set as soon as an object is collected, so a handler that destroys part of the
    // same tree again does not free it twice.
    if (o->destroyQueued_) continue;
    o->destroyQueued_ = true;
    order.push_back(o);
    for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(*it);
  }
  std::vector<Component*> comps;
  for (SceneObject* o : order)
    for (auto& c : o->components_) {
      c->destroyQueued_ = true;
      comps.push_back(c.get());
    }
  // Advanced before the handlers run, so that LiveOf rebuilds its lists without the components
  // just marked.
  ++goneEpoch_;
  for (Component* c : comps) TakeDown(c);
  for (Component* c : comps) {
    StopAllRoutines(c);
    if (c->created_) c->OnDestroy();
  }
  // Only the top object has a parent that stays behind, so only this link has to be cut.
  if (obj->parent_) {
    auto& sib = obj->parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), obj), sib.end());
    obj->parent_ = nullptr;
    obj->RefreshActiveInHierarchy();
  }
  // Children first, so no object outlives its parent.
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    SceneObject* o = *it;
    for (auto& c : o->components_) {
      StopAllRoutines(c.get());  // a handler may have started one meanwhile
      UnregisterComponent(c.get());
      c->MarkDead();
    }
    if (o->tag_ != "Untagged" && !o->tag_.empty()) {
      auto& v = tagIndex_[o->tag_];
      v.erase(std::remove(v.begin(), v.end(), o), v.end());
    }
    o->MarkDead();
    o->components_.clear();
    size_t slot = o->engineSlot_;
    std::unique_ptr<SceneObject> owned = std::move(objects_[slot]);
    // The last object moves into the freed slot and takes over its index, which saves a search.
    // objects_ is therefore not in creation order, and code that needs that order compares
    // creationId.
    if (slot != objects_.size() - 1) {
      objects_[slot] = std::move(objects_.back());
      objects_[slot]->engineSlot_ = slot;
    }
    objects_.pop_back();
    owned.reset();
  }
}

// Follows the order DestroyNow uses, for a single component. The erase at the end frees it, so
// nothing may touch c after that.
void Engine::DestroyComponentNow(Component* c) {
  if (c->destroyQueued_) return;
  c->destroyQueued_ = true;
  ++goneEpoch_;
  TakeDown(c);
  StopAllRoutines(c);
  if (c->created_) c->OnDestroy();
  StopAllRoutines(c);
  UnregisterComponent(c);
  c->MarkDead();
  auto& v = c->object_->components_;
  for (auto it = v.begin(); it != v.end(); ++it)
    if (it->get() == c) {
      v.erase(it);
      break;
    }
}

void Engine::UnregisterComponent(Component* c) {
  --componentCount_;
  // Nulls the entry and leaves the others where they are, so a RunList in progress keeps its
  // place; listsDirty_ has the gap closed after the pass.
  auto drop = [&](std::vector<Component*>& list, std::vector<uint8_t>& runs, size_t& slot) {
    if (slot == SIZE_MAX) return;
    list[slot] = nullptr;
    runs[slot] = 0;
    slot = SIZE_MAX;
    listsDirty_ = true;
  };
  drop(updateList_, updateRuns_, c->updateSlot_);
  drop(lateList_, lateRuns_, c->lateSlot_);
  drop(fixedList_, fixedRuns_, c->fixedSlot_);
  // A slot is cleared at once and the list closed up now and then: a search
  // and an erase for every component that goes was most of a destruction in
  // a scene of thousands. The type caches drop theirs as they are read (the
  // component's life token tells them).
  if (c->allSlot_ < all_.size() && all_[c->allSlot_] == c) {
    all_[c->allSlot_] = nullptr;
    c->allSlot_ = SIZE_MAX;
    // Closing up waits for more than 64 holes that also make up over half the list: at the 65th
    // hole with 100 entries, at the 501st with 1000.
    if (++allHoles_ > 64 && allHoles_ * 2 > all_.size()) {
      size_t w = 0;
      for (Component* k : all_)
        if (k) {
          k->allSlot_ = w;
          all_[w++] = k;
        }
      all_.resize(w);
      allHoles_ = 0;
    }
  }
  // A cache nobody reads would keep its dead entries: close it up once as
  // many components went as it holds.
  for (auto& [type, cache] : typeCaches_)
    if (++cache.dead > 64 && cache.dead > cache.items.size()) {
      // The count covers departed components of every type, so it is a trigger and not the number
      // of dead entries here. The component being unregistered is not marked dead yet and stays
      // until a later sweep.
      std::erase_if(cache.items, [](const auto& item) { return !item.second->alive; });
      cache.dead = 0;
    }
}

// Static and atomic, so serials are unique across engines and threads. The first is 1, and 0 is
// not handed out.
uint64_t Engine::NextSerial() {
  static std::atomic<uint64_t> last{0};
  return ++last;
}

Engine::TypeCache& Engine::EnsureCache(std::type_index t, bool (*matches)(Component*)) {
  auto it = typeCaches_.find(t);
  if (it == typeCaches_.end()) {
    TypeCache cache;
    cache.matches = matches;
    // Only the first request for a type pays for this scan; RegisterComponent adds the later ones.
    // all_ keeps the order of registration, so the cache has it too.
    for (Component* c : all_)
      if (c && matches(c)) cache.items.emplace_back(c, c->life());
    it = typeCaches_.emplace(t, std::move(cache)).first;
  }
  return it->second;
}

// Hands out the cache's own vector, not a copy: registering a matching component while a caller
// walks it can make it grow.
std::vector<Component*>* Engine::LiveOf(TypeCache& cache) {
  // Most reads come while no component went since the last one.
  if (cache.liveEpoch == goneEpoch_) return &cache.live;
  // The live pointers in creation order; entries of destroyed components are
  // dropped here, keeping the order.
  cache.live.clear();
  auto& items = cache.items;
  size_t w = 0;
  for (size_t r = 0; r < items.size(); ++r) {
    // The token is tested before the pointer is used, because the component itself may already
    // have been freed.
    if (!items[r].second->alive) continue;
    Component* c = items[r].first;
    // A component that is being destroyed still exists, so it keeps its entry but is hidden from
    // readers.
    if (!c->destroyQueued_) cache.live.push_back(c);
    if (w != r) items[w] = std::move(items[r]);
    ++w;
  }
  items.resize(w);
  cache.liveEpoch = goneEpoch_;
  return &cache.live;
}

SceneObject* Engine::FindWithTag(const std::string& tag) const {
  auto it = tagIndex_.find(tag);
  if (it == tagIndex_.end()) return nullptr;
  for (SceneObject* o : it->second)
    if (o->activeInHierarchy() && !o->destroyQueued_) return o;
  return nullptr;
}

std::vector<SceneObject*> Engine::FindAllWithTag(const std::string& tag) const {
  std::vector<SceneObject*> out;
  auto it = tagIndex_.find(tag);
  if (it == tagIndex_.end()) return out;
  for (SceneObject* o : it->second)
    if (o->activeInHierarchy() && !o->destroyQueued_) out.push_back(o);
  return out;
}

SceneObject* Engine::FindByName(const std::string& name) const {
  // The first match in objects_ need not be the oldest, as removals reorder it, so the lowest
  // creationId decides.
  SceneObject* best = nullptr;
  for (auto& o : objects_)
    if (o->name == name && o->activeInHierarchy() && !o->destroyQueued_ &&
        (!best || o->creationId() < best->creationId()))
      best = o.get();
  return best;
}

std::vector<SceneObject*> Engine::FindByNames(const std::vector<std::string>& names) const {
  std::vector<SceneObject*> best(names.size(), nullptr);
  // The lengths asked for (those under 64), so most objects are passed over
  // after one test instead of one comparison per name.
  uint64_t lengths = 0;
  bool longName = false;
  for (const std::string& n : names) {
    if (n.size() < 64)
      lengths |= uint64_t(1) << n.size();
    else
      longName = true;
  }
  for (auto& o : objects_) {
    const size_t len = o->name.size();
    // Names of 3 and 5 characters give lengths = 8 + 32 = 40. An object name of 4 characters tests
    // bit 4, which is clear, and is skipped.
    if (len < 64 ? !((lengths >> len) & 1) : !longName) continue;
    if (!o->activeInHierarchy() || o->destroyQueued_) continue;
    // The loop does not stop at a match, so a name asked for twice fills both places. Names
    // without a match stay null.
    for (size_t k = 0; k < names.size(); ++k)
      if (o->name == names[k] && (!best[k] || o->creationId() < best[k]->creationId())) best[k] = o.get();
  }
  return best;
}

// ---- routines ------------------------------------------------------------------

size_t Engine::routineCount() const {
  size_t n = 0;
  // Finished entries stay in the list until ResumeRoutines clears them out, so its size would
  // count too many.
  for (auto& e : routines_)
    if (!e->done) ++n;
  return n;
}

// Takes over the coroutine, enters it in the owner's list, the engine's list and the id map, and
// runs its first step. The entries come first because that step may already stop this routine or
// start others.
RoutineHandle Engine::StartRoutine(Component* owner, Routine routine) {
  if (!owner || !owner->alive() || !routine.valid()) return {};
  // An inactive object runs nothing, as the owner would stop it at once.
  if (!owner->object_->activeInHierarchy() || owner->destroyQueued_) return {};
  auto entry = std::make_unique<RoutineEntry>();
  RoutineEntry* e = entry.get();
  e->id = nextRoutineId_++;
  e->top = routine.Release();
  e->leaf = e->top;
  e->owner = owner;
  e->ownerSlot = owner->routines_.size();
  owner->routines_.push_back(e);
  routines_.push_back(std::move(entry));
  routineById_[e->id] = e;
  bool alive = ResumeEntry(e);
  return alive ? RoutineHandle{e->id} : RoutineHandle{};
}

bool Engine::ResumeEntry(RoutineEntry* e) {
  // A step can start another routine, which runs inside this call, so the outer one is put back
  // afterwards.
  RoutineEntry* outer = runningRoutine;
  runningRoutine = e;
  e->running = true;
  // A routine that suspends without setting a new kind stays at None, and ResumeRoutines does not
  // wake it.
  e->kind = WaitKind::None;
  e->leaf.resume();
  e->running = false;
  runningRoutine = outer;
  // A stop asked for during the step is carried out here, since a coroutine may be destroyed only
  // while it is suspended.
  if (e->top.done() || e->dead) {
    FinishEntry(e);
    return false;
  }
  return true;
}

// Destroys the coroutine and unlinks the entry from its owner and the id map. The entry itself
// stays in routines_, marked done, so that loops over that list are not disturbed.
void Engine::FinishEntry(RoutineEntry* e) {
  if (e->done) return;
  e->done = true;
  if (e->top) e->top.destroy();
  e->top = {};
  e->leaf = {};
  e->until = nullptr;
  if (Component* o = e->owner) {
    auto& v = o->routines_;
    size_t slot = e->ownerSlot;
    if (slot < v.size() && v[slot] == e) {
      // The last entry fills the gap and learns its new slot. If e is itself the last, it is
      // written onto itself and then popped.
      v[slot] = v.back();
      v[slot]->ownerSlot = slot;
      v.pop_back();
    }
  }
  e->owner = nullptr;
  routineById_.erase(e->id);
  routinesDirty_ = true;
}

void Engine::KillEntry(RoutineEntry* e) {
  if (e->done) return;
  if (e->running) {
    e->dead = true;  // destroyed as soon as its current step suspends
    return;
  }
  FinishEntry(e);
}

// A handle kept after its routine has finished does nothing, because the id has left the map and
// ids count upwards.
void Engine::StopRoutine(RoutineHandle h) {
  auto it = routineById_.find(h.id);
  if (it != routineById_.end()) KillEntry(it->second);
}

void Engine::StopAllRoutines(Component* owner) {
  if (!owner) return;
  // A copy, because FinishEntry takes entries out of the owner's list while this loop runs.
  std::vector<RoutineEntry*> list = owner->routines_;
  for (RoutineEntry* e : list) KillEntry(e);
}

// Runs twice a frame: after the updates for timed, next-frame and conditional waits, and after
// rendering for those that wait for the end of the frame.
void Engine::ResumeRoutines(bool endOfFrame) {
  const uint64_t frame = time_.frameCount;
  // Each routine that waits for the end of a frame from here on says so again.
  const bool pass = !endOfFrame || endOfFrameWaits_;
  // Cleared before the loop and not after it, or a wait asked for during this pass would be lost.
  if (endOfFrame) endOfFrameWaits_ = false;
  size_t n = pass ? routines_.size() : 0;  // routines started meanwhile wait for the next phase
  for (size_t i = 0; i < n; ++i) {
    // Entries are held by pointer, so e stays valid when a step starts routines and the list
    // grows.
    RoutineEntry* e = routines_[i].get();
    if (e->done || e->running) continue;
    bool ready = false;
    switch (e->kind) {
      case WaitKind::EndOfFrame:
        ready = endOfFrame;
        break;
      case WaitKind::NextFrame:
        // With waitFrame 10 the routine is not resumed before frame 11; the timed waits keep the
        // same rule, even for zero seconds.
        ready = !endOfFrame && frame > e->waitFrame;
        break;
      case WaitKind::Scaled:
        // The small tolerance absorbs rounding in the summed frame times, which could otherwise
        // cost one more frame.
        ready = !endOfFrame && frame > e->waitFrame && time_.time + 1e-6 >= e->wakeTime;
        break;
      case WaitKind::Realtime:
        ready = !endOfFrame && frame > e->waitFrame && time_.unscaledTime + 1e-6 >= e->wakeTime;
        break;
      case WaitKind::Until:
        ready = !endOfFrame && frame > e->waitFrame && e->until && e->until();
        break;
      case WaitKind::None:
        ready = false;
        break;
    }
    // The until condition is a caller's function and may have stopped this very routine, so done
    // is tested again.
    if (ready && !e->done) ResumeEntry(e);
  }
  if (routinesDirty_) {
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(), [](auto& e) { return e->done; }),
                    routines_.end());
    routinesDirty_ = false;
  }
}

// ---- scenes ----------------------------------------------------------------------

int Engine::AddSceneToBuild(SceneDef def) {
  buildScenes_.push_back(std::move(def));
  return int(buildScenes_.size()) - 1;
}

int Engine::SceneIndex(const std::string& name) const {
  for (size_t i = 0; i < buildScenes_.size(); ++i)
    if (buildScenes_[i].name == name) return int(i);
  return -1;
}

void Engine::LoadScene(const std::string& name) {
  int i = SceneIndex(name);
  if (i < 0) {
    Log::Error("Scene '" + name + "' is not in the build list");
    return;
  }
  LoadScene(i);
}

// Only queues the load. All its stages run together when it reaches the front of the queue at the
// end of a frame, so the present scene lives on until then.
void Engine::LoadScene(int index) {
  if (index < 0 || index >= int(buildScenes_.size())) {
    Log::Error("Scene index " + std::to_string(index) + " is not in the build list");
    return;
  }
  PendingLoad p;
  p.index = index;
  p.additive = false;
  p.op = std::make_shared<SceneLoad>();
  p.op->sceneName = buildScenes_[index].name;
  p.sync = true;
  pendingLoads_.push_back(std::move(p));
}

std::shared_ptr<SceneLoad> Engine::LoadSceneAsync(const std::string& name, bool additive) {
  int i = SceneIndex(name);
  if (i < 0) {
    Log::Error("Scene '" + name + "' is not in the build list");
    return nullptr;
  }
  return LoadSceneAsync(i, additive);
}

std::shared_ptr<SceneLoad> Engine::LoadSceneAsync(int index, bool additive) {
  if (index < 0 || index >= int(buildScenes_.size())) {
    Log::Error("Scene index " + std::to_string(index) + " is not in the build list");
    return nullptr;
  }
  PendingLoad p;
  p.index = index;
  p.additive = additive;
  p.op = std::make_shared<SceneLoad>();
  p.op->sceneName = buildScenes_[index].name;
  // Copied because p.op is still needed for the return; caller and queue share the one SceneLoad.
  pendingLoads_.push_back(p);
  return p.op;
}

void Engine::ProcessSceneLoads() {
  if (pendingLoads_.empty()) return;
  // Only the front load is worked on, so loads finish in the order asked, and one that is held
  // back also holds those behind it.
  PendingLoad& p = pendingLoads_.front();
  const SceneDef& def = buildScenes_[p.index];
  if (!p.scene) {
    auto s = std::make_unique<Scene>();
    s->name_ = def.name;
    s->buildIndex_ = p.index;
    s->loaded_ = false;  // objects built into it stay inactive until activation
    p.scene = s.get();
    scenes_.push_back(std::move(s));
  }
  Scene* previousActive = activeScene_;
  // CreateObject puts new roots into the active scene, so the scene being built is made active for
  // just the length of a stage.
  auto runStage = [&](size_t i) {
    activeScene_ = p.scene;
    def.stages[i]();
    activeScene_ = previousActive;
  };
  if (p.sync) {
    while (p.nextStage < def.stages.size()) runStage(p.nextStage++);
  } else if (p.nextStage < def.stages.size()) {
    runStage(p.nextStage++);
    // Four stages report 0.225, 0.45, 0.675 and 0.9; the value 1 is set only by activation.
    p.op->progress = 0.9f * float(p.nextStage) / float(def.stages.size());
    return;  // one stage per frame; activation comes on the frame after the last
  }
  if (!p.sync && p.op && !p.op->allowSceneActivation) return;  // built, held back
  // Activation.
  Scene* scene = p.scene;
  // Taken out before the erase below, which ends the entry that p refers to.
  auto op = p.op;
  bool additive = p.additive;
  pendingLoads_.erase(pendingLoads_.begin());
  if (!additive) {
    for (auto& s : scenes_) {
      if (s.get() == scene) continue;
      // Roots are gathered first because DestroyNow changes and reorders objects_.
      std::vector<SceneObject*> roots;
      for (auto& o : objects_)
        if (o->scene_ == s.get() && !o->parent_) roots.push_back(o.get());
      for (SceneObject* r : roots)
        if (r->alive()) DestroyNow(r);
    }
    // The scenes go after their objects, which hold pointers to them.
    std::erase_if(scenes_, [&](auto& s) { return s.get() != scene; });
    activeScene_ = scene;
  } else if (!activeScene_) {
    activeScene_ = scene;
  }
  // Must be set before the refresh below, as objects in a scene that is not loaded stay inactive.
  scene->loaded_ = true;
  std::vector<SceneObject*> roots;
  for (auto& o : objects_)
    if (o->scene_ == scene && !o->parent_) {
      o->RefreshActiveInHierarchy();
      if (o->activeSelf_) roots.push_back(o.get());
    }
  std::sort(roots.begin(), roots.end(), [](auto* a, auto* b) { return a->creationId() < b->creationId(); });
  {
    // Within the scope the calls only fill the pending list. The handlers run when it closes, once
    // every root has been entered, and before isDone is set.
    ConstructionScope scope(*this);
    for (SceneObject* r : roots) OnObjectActivationChanged(r, true);
  }
  op->progress = 1.0f;
  op->isDone = true;
}

bool Engine::SetActiveScene(int buildIndex) {
  for (auto& s : scenes_)
    if (s->buildIndex_ == buildIndex && s->loaded_) {
      activeScene_ = s.get();
      return true;
    }
  return false;
}

// Also finds a scene that is still being built; SetActiveScene and loadedScenes leave those out.
Scene* Engine::GetSceneByName(const std::string& name) const {
  for (auto& s : scenes_)
    if (s->name_ == name) return s.get();
  return nullptr;
}

Scene* Engine::GetSceneByIndex(int buildIndex) const {
  for (auto& s : scenes_)
    if (s->buildIndex_ == buildIndex) return s.get();
  return nullptr;
}

std::vector<Scene*> Engine::loadedScenes() const {
  std::vector<Scene*> out;
  for (auto& s : scenes_)
    if (s->loaded_) out.push_back(s.get());
  return out;
}

void Engine::AddSystem(std::unique_ptr<EngineSystem> s) {
  EngineSystem* raw = s.get();
  // typeid on the object yields its actual class and not EngineSystem, so each system is filed
  // under its own type. The pointer must not be null.
  systemByType_[typeid(*raw)] = raw;
  systems_.push_back(std::move(s));
  ++systemGeneration_;
}

}  // namespace hb
