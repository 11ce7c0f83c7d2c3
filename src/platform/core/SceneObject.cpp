/*
 * Keeps the scene tree consistent: parent and child links, active flags, scene pointers and cached
 * world transforms. Transform setters write only local values; world values are rebuilt when read,
 * by checking the chain of parents from the root down. SetActive and SetParent bring the flags of
 * the whole subtree up to date first, then notify the engine once, for the top object, if its own
 * flag changed.
 */
#include "platform/core/SceneObject.h"

#include <algorithm>
#include <cstring>

#include "platform/core/Engine.h"

namespace hb {

namespace detail {
void RegisterWithEngine(Engine* e, Component* c, uint8_t hooks, SceneObject* obj) {
  e->RegisterComponent(c, hooks, obj);
}
}  // namespace detail

// ---- Transform --------------------------------------------------------------

Transform* Transform::parent() const { return owner_->parent_ ? &owner_->parent_->transform : nullptr; }

namespace {
// Transforms live on the thread that runs their engine.
uint64_t NextStamp() {
  // The first stamp is 1, which leaves 0 free to mean "no parent" in parentStamp.
  static thread_local uint64_t last = 0;
  return ++last;
}
thread_local uint64_t openScope = 0;  // the open read-only scope, 0: none
thread_local uint64_t lastScope = 0;
}  // namespace

// A new number for each scope makes the marks of earlier scopes stale without clearing them. While
// a scope is open, a transform already checked in it is not checked again, so changes made to it
// would go unseen. Scopes do not nest: closing one leaves none open.
Transform::ReadOnlyScope::ReadOnlyScope() { openScope = ++lastScope; }
Transform::ReadOnlyScope::~ReadOnlyScope() { openScope = 0; }

const Transform::WorldCache& Transform::Fresh() const {
  // The chain from here up, checked from the root down: a cache holds only
  // once its parent's does. Inside a read-only scope the chain ends at the
  // first transform already checked in it.
  constexpr int kDeep = 32;
  const Transform* chain[kDeep];
  int n = 0;
  const SceneObject* o = owner_;
  const WorldCache* pc = nullptr;
  const uint64_t scope = openScope;
  if (scope) {
    for (; o && n < kDeep && o->transform.cache_.checkedIn != scope; o = o->parent_) chain[n++] = &o->transform;
    // The walk stopped either at a transform already checked in this scope, whose cache is used
    // directly, or because the chain array is full, in which case the rest is handled by
    // recursion.
    if (o) pc = o->transform.cache_.checkedIn == scope ? &o->transform.cache_ : &o->transform.Fresh();
    // The chain was filled from this transform upwards, so counting down visits the parents first.
    while (n-- > 0) {
      const Transform* t = chain[n];
      pc = t->Holds(pc) ? &t->cache_ : &t->Refresh(pc);
      t->cache_.checkedIn = scope;
    }
    return *pc;
  }
  for (; o && n < kDeep; o = o->parent_) chain[n++] = &o->transform;
  // Deeper than any scene builds: what lies above is made fresh first.
  if (o) pc = &o->transform.Fresh();
  while (n-- > 0) {
    const Transform* t = chain[n];
    pc = t->Holds(pc) ? &t->cache_ : &t->Refresh(pc);
  }
  return *pc;
}

// Apart from the check, which stays small.
[[gnu::noinline]] const Transform::WorldCache& Transform::Refresh(const WorldCache* pc) const {
  WorldCache& c = cache_;
  // Remembers the local values this cache was built from.
  c.position = localPosition;
  c.rotation = localRotation;
  c.scale = localScale;
  c.parentStamp = pc ? pc->stamp : 0;
  const Mat4 local = LocalMatrix();
  if (pc) {
    c.world = pc->world * local;
    // Normalizing at each level stops rounding errors from growing down a deep chain.
    c.worldRotation = (pc->worldRotation * localRotation).Normalized();
    c.lossyScale = Scale(pc->lossyScale, localScale);
  } else {
    c.world = local;
    c.worldRotation = localRotation;
    c.lossyScale = localScale;
  }
  // The inverse is costly and often not needed, so WorldToLocal computes it on first request.
  c.inverseFresh = false;
  // Children store this stamp as their parentStamp, so a new one sets this version apart from the
  // one they were built on.
  c.stamp = NextStamp();
  return c;
}

// The reference points into the cache and its contents change with later refreshes; copy it to
// keep a value.
const Mat4& Transform::WorldToLocal() const {
  const WorldCache& c = Fresh();
  if (!c.inverseFresh) {
    cache_.inverse = c.world.Inverse();
    cache_.inverseFresh = true;
  }
  return cache_.inverse;
}

void Transform::SetPosition(Vec3 world) {
  Transform* p = parent();
  // Under an unrotated parent at (10, 0, 0) with scale 2, the world point (14, 0, 0) becomes local
  // (2, 0, 0).
  localPosition = p ? p->WorldToLocal().TransformPoint(world) : world;
}

// Only the parent's cache is brought up to date; this object's own local rotation is applied
// directly.
Quat Transform::rotation() const {
  Transform* p = parent();
  return p ? (p->Fresh().worldRotation * localRotation).Normalized() : localRotation;
}

void Transform::SetRotation(Quat world) {
  Transform* p = parent();
  // Undoes the parent's turn first: a world yaw of 90 under a parent yaw of 30 stores 60.
  localRotation = p ? (p->rotation().Inverse() * world).Normalized() : world.Normalized();
}

Vec3 Transform::lossyScale() const {
  Transform* p = parent();
  return p ? Scale(p->Fresh().lossyScale, localScale) : localScale;
}

void Transform::LookAt(Vec3 target, Vec3 up) {
  Vec3 d = target - position();
  // A target at the object's own position gives no direction, so the rotation stays as it is.
  if (d.SqrLength() > 1e-12f) SetRotation(Quat::LookRotation(d, up));
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  owner_->SetParent(parent ? parent->owner_ : nullptr, worldPositionStays);
}

int Transform::childCount() const { return owner_->childCount(); }
Transform* Transform::GetChild(int index) const {
  SceneObject* c = owner_->child(index);
  return c ? &c->transform : nullptr;
}

// ---- SceneObject --------------------------------------------------------------

SceneObject::~SceneObject() = default;

void SceneObject::SetTag(std::string tag) {
  if (tag == tag_) return;
  std::string old = std::move(tag_);
  tag_ = std::move(tag);
  // The engine is told after the change: the object already carries the new tag, and the old one
  // is passed along.
  engine_->OnTagChanged(this, old);
}

void SceneObject::RefreshActiveInHierarchy() {
  // A root object has no parent to ask, so it depends on its scene being loaded.
  const bool now = activeSelf_ && (parent_ ? parent_->activeInHierarchy_ : scene_ && scene_->isLoaded());
  // This shortcut holds only while each change to a link or flag is followed by a refresh from the
  // object it touched.
  if (now == activeInHierarchy_) return;  // the subtree below already agrees
  activeInHierarchy_ = now;
  for (SceneObject* c : children_) c->RefreshActiveInHierarchy();
}

void SceneObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  bool before = activeInHierarchy();
  activeSelf_ = active;
  RefreshActiveInHierarchy();
  bool after = activeInHierarchy();
  // Switching an object under an inactive parent changes activeSelf_ alone, and the engine hears
  // nothing.
  if (before != after) engine_->OnObjectActivationChanged(this, after);
}

// Depth first: a child's whole subtree is searched before its next sibling, so a deep match can
// win over a later direct child.
SceneObject* SceneObject::FindChild(const std::string& n) const {
  for (SceneObject* c : children_) {
    if (c->name == n) return c;
    if (SceneObject* d = c->FindChild(n)) return d;
  }
  return nullptr;
}

SceneObject* SceneObject::root() {
  SceneObject* o = this;
  while (o->parent_) o = o->parent_;
  return o;
}

static void SetSceneRecursive(SceneObject* o, Scene* s);

void SceneObject::SetParent(SceneObject* newParent, bool worldPositionStays) {
  if (newParent == parent_) return;
  for (SceneObject* p = newParent; p; p = p->parent_)
    if (p == this) return;  // no cycles
  // World values depend on the parent chain, so they must be read before the links change.
  Vec3 wp = transform.position();
  Quat wr = transform.rotation();
  Vec3 ws = transform.lossyScale();
  bool before = activeInHierarchy();
  if (parent_) {
    auto& sib = parent_->children_;
    // remove keeps the remaining siblings in order, which child indices rely on.
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  }
  parent_ = newParent;
  if (newParent) {
    newParent->children_.push_back(this);
    // Detaching to no parent skips this, so the object stays in its present scene.
    if (newParent->scene_ != scene_) SetSceneRecursive(this, newParent->scene_);
  }
  RefreshActiveInHierarchy();
  // Without this the local values are kept, and the object moves into the new parent's frame.
  if (worldPositionStays) {
    transform.SetPosition(wp);
    transform.SetRotation(wr);
    Vec3 ps = newParent ? newParent->transform.lossyScale() : Vec3::One();
    // A world scale of 6 under a parent scale of 2 stores 3. A zero parent scale can't be divided
    // out, so the world value is stored unchanged.
    transform.localScale = {ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                            ps.z != 0 ? ws.z / ps.z : ws.z};
  }
  bool after = activeInHierarchy();
  // Comes last, so the engine sees the final links, flags and transform.
  if (before != after) engine_->OnObjectActivationChanged(this, after);
}

void SceneObject::AttachComponent(Component* c, std::unique_ptr<Component> owned) {
  c->object_ = this;
  c->engine_ = engine_;
  components_.push_back(std::move(owned));
}

// Friend access lives in the class; this helper only walks children.
struct SceneObjectAccess {
  // Covers the whole subtree, so every descendant names the same scene as its root.
  static void SetScene(SceneObject* o, Scene* s) {
    o->scene_ = s;
    for (SceneObject* c : o->children_) SetScene(c, s);
  }
};
static void SetSceneRecursive(SceneObject* o, Scene* s) { SceneObjectAccess::SetScene(o, s); }

}  // namespace hb
