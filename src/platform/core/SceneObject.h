#pragma once
// A node of the scene graph: name, tag, own active flag, ordered children,
// a transform and components. Objects are owned by the engine; the hierarchy
// links are plain pointers kept valid by the engine's deferred destruction.
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace hb {

class Component;
class Engine;
class Scene;
class SceneObject;

class Transform {
 public:
  Vec3 localPosition;
  Quat localRotation;
  Vec3 localScale = Vec3::One();

  explicit Transform(SceneObject* owner) : owner_(owner) {}
  // A copy works its world pose out afresh.
  Transform(const Transform& o)
      : localPosition(o.localPosition), localRotation(o.localRotation), localScale(o.localScale), owner_(o.owner_) {}
  Transform& operator=(const Transform& o) {
    localPosition = o.localPosition;
    localRotation = o.localRotation;
    localScale = o.localScale;
    return *this;
  }

  SceneObject* object() const { return owner_; }
  Transform* parent() const;

  Vec3 position() const;
  void SetPosition(Vec3 world);
  Quat rotation() const;
  void SetRotation(Quat world);
  Vec3 eulerAngles() const { return rotation().EulerAngles(); }
  void SetEulerAngles(Vec3 deg) { SetRotation(Quat::Euler(deg)); }
  Vec3 localEulerAngles() const { return localRotation.EulerAngles(); }
  void SetLocalEulerAngles(Vec3 deg) { localRotation = Quat::Euler(deg); }
  Vec3 lossyScale() const;

  Vec3 forward() const { return rotation() * Vec3::Forward(); }
  Vec3 right() const { return rotation() * Vec3::Right(); }
  Vec3 up() const { return rotation() * Vec3::Up(); }

  Mat4 LocalMatrix() const { return Mat4::TRS(localPosition, localRotation, localScale); }
  const Mat4& WorldMatrix() const { return Fresh().world; }
  Vec3 TransformPoint(Vec3 local) const { return WorldMatrix().TransformPoint(local); }
  Vec3 InverseTransformPoint(Vec3 world) const { return WorldToLocal().TransformPoint(world); }
  // Changes whenever the world pose may have changed (this transform's local
  // pose or an ancestor's): what was worked out from the world pose under the
  // same stamp still holds.
  uint64_t worldStamp() const { return Fresh().stamp; }
  // The world matrix with rotation() and lossyScale() as they are kept beside
  // it: the same bits, read without composing them again.
  struct WorldPose {
    const Mat4& matrix;
    const Quat& rotation;
    const Vec3& lossyScale;
  };
  WorldPose worldPose() const {
    const WorldCache& c = Fresh();
    return {c.world, c.worldRotation, c.lossyScale};
  }

  // While one of these is open on a thread, nothing on it writes a local
  // pose: a world pose checked once inside is taken as it is for the rest of
  // the scope. The many trigger volumes under one standing area then check
  // their shared ancestors once a step instead of once each. Scopes do not
  // nest.
  class ReadOnlyScope {
   public:
    ReadOnlyScope();
    ~ReadOnlyScope();
    ReadOnlyScope(const ReadOnlyScope&) = delete;
    ReadOnlyScope& operator=(const ReadOnlyScope&) = delete;
  };

  void LookAt(Vec3 worldTarget, Vec3 up = Vec3::Up());
  // Rotates about the object's own axes by Euler degrees.
  void Rotate(Vec3 eulerDeg) { localRotation = (localRotation * Quat::Euler(eulerDeg)).Normalized(); }

  // Re-parents the owner. With worldPositionStays the world pose is kept,
  // otherwise the local pose is kept.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  int childCount() const;
  Transform* GetChild(int index) const;

 private:
  // The world pose, worked out again only when this transform's local pose
  // (bit for bit) or an ancestor's changed since: the local fields are written
  // directly everywhere, so they are compared rather than flagged. Each
  // working-out takes a new stamp, which tells the children their parent
  // moved. The results are exactly what composing the chain gives.
  struct WorldCache {
    uint64_t stamp = 0;
    // The parent's stamp when worked out; no stamp is ever this, so a cache
    // never worked out does not match (0 stands for no parent).
    uint64_t parentStamp = ~uint64_t(0);
    Vec3 position;
    Quat rotation;
    Vec3 scale;
    Mat4 world;
    Quat worldRotation;
    Vec3 lossyScale;
    Mat4 inverse;
    bool inverseFresh = false;
    // The read-only scope this was last checked in (0: none).
    uint64_t checkedIn = 0;
  };
  // The check runs for every ancestor of every transform asked, thousands of
  // times a frame: it is a loop down the chain, apart from the working-out.
  const WorldCache& Fresh() const;
  bool Holds(const WorldCache* parentCache) const;  // the cache is still right
  const WorldCache& Refresh(const WorldCache* parentCache) const;
  const Mat4& WorldToLocal() const;

  SceneObject* owner_;
  mutable WorldCache cache_;
};

class SceneObject : public Object {
 public:
  std::string name;
  Transform transform{this};

  ~SceneObject() override;

  const std::string& tag() const { return tag_; }
  void SetTag(std::string tag);
  // A view, so a literal is compared in place (sizes first) without a string made for it.
  bool CompareTag(std::string_view t) const { return std::string_view(tag_) == t; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  SceneObject* parent() const { return parent_; }
  const std::vector<SceneObject*>& children() const { return children_; }
  int childCount() const { return int(children_.size()); }
  // Child by position in child order, or none.
  SceneObject* child(int index) const {
    return index >= 0 && index < int(children_.size()) ? children_[index] : nullptr;
  }
  // First descendant with this name (depth first), or none.
  SceneObject* FindChild(const std::string& childName) const;
  SceneObject* root();
  Scene* scene() const { return scene_; }
  void SetParent(SceneObject* parent, bool worldPositionStays = true);

  // Adds a component. Its creation and enabling handlers run now when the object
  // is active (or when construction of a template copy ends).
  template <class T, class... Args>
  T* AddComponent(Args&&... args);

  template <class T>
  T* GetComponent() const;
  template <class T>
  std::vector<T*> GetComponents() const;
  // On this object or the nearest ancestor.
  template <class T>
  T* GetComponentInParent() const;
  // On this object or a descendant (depth first); inactive ones only when asked.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Lets the physics layer treat this object as a body (movers and agents are bodies anyway).
  bool markedAsBody = false;

 private:
  friend class Engine;
  friend class Transform;
  friend class Component;
  friend struct SceneObjectAccess;
  SceneObject(Engine* engine, std::string n) : name(std::move(n)), engine_(engine) {}
  void AttachComponent(Component* c, std::unique_ptr<Component> owned);
  // Works activeInHierarchy_ out again from the parent (or, for a root, the
  // scene) and passes a change down the subtree.
  void RefreshActiveInHierarchy();

  Engine* engine_;
  Scene* scene_ = nullptr;
  std::string tag_ = "Untagged";
  bool activeSelf_ = true;
  // This flag and every ancestor's, and the scene loaded: kept up to date by
  // every change of those, since it is asked far more often than they change.
  bool activeInHierarchy_ = false;
  bool destroyQueued_ = false;
  SceneObject* parent_ = nullptr;
  std::vector<SceneObject*> children_;
  std::vector<std::unique_ptr<Component>> components_;
  size_t engineSlot_ = 0;
};

}  // namespace hb

namespace hb {

inline bool Transform::Holds(const WorldCache* parentCache) const {
  const WorldCache& c = cache_;
  return c.parentStamp == (parentCache ? parentCache->stamp : 0) &&
         std::memcmp(&c.position, &localPosition, sizeof(Vec3)) == 0 &&
         std::memcmp(&c.rotation, &localRotation, sizeof(Quat)) == 0 &&
         std::memcmp(&c.scale, &localScale, sizeof(Vec3)) == 0;
}

inline Vec3 Transform::position() const {
  const SceneObject* p = owner_->parent_;
  return p ? p->transform.Fresh().world.TransformPoint(localPosition) : localPosition;
}

}  // namespace hb

#include "platform/core/Component.h"
#include "platform/core/SceneObject.inl"
