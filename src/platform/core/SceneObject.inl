#pragma once
// Template members of SceneObject and Component.
#include <cstdint>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace hb {

namespace detail {
template <class T>
constexpr uint8_t HooksOf() {
  uint8_t h = 0;
  if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) h |= kHookUpdate;
  if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) h |= kHookLate;
  if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>) h |= kHookFixed;
  using Contact = void (Component::*)(TriggerVolume&);
  if constexpr (!std::is_same_v<decltype(&T::OnTriggerEnter), Contact>) h |= kHookTriggerEnter;
  if constexpr (!std::is_same_v<decltype(&T::OnTriggerStay), Contact>) h |= kHookTriggerStay;
  if constexpr (!std::is_same_v<decltype(&T::OnTriggerExit), Contact>) h |= kHookTriggerExit;
  return h;
}
void RegisterWithEngine(Engine* e, Component* c, uint8_t hooks, SceneObject* obj);

// Whether each concrete component type is a T, learnt once per type with a
// dynamic cast: the game asks GetComponent and FindAll for the same few dozen
// types thousands of times a frame, and a dynamic cast walks the class
// hierarchy comparing type names every time. A type found to be a T is cast
// plainly, which gives the same pointer (and would not compile through a
// virtual base).
struct CastMemo {
  struct Slot {
    const std::type_info* type = nullptr;
    bool is = false;
  };
  std::vector<Slot> slots = std::vector<Slot>(32);
  size_t used = 0;
  static size_t Home(const std::type_info* t, size_t mask) { return (reinterpret_cast<uintptr_t>(t) >> 4) & mask; }
  void Put(const std::type_info* t, bool is) {
    if (2 * (used + 1) > slots.size()) {
      std::vector<Slot> old(slots.size() * 2);
      old.swap(slots);
      used = 0;
      for (const Slot& s : old)
        if (s.type) Put(s.type, s.is);
    }
    const size_t mask = slots.size() - 1;
    size_t h = Home(t, mask);
    while (slots[h].type) h = (h + 1) & mask;
    slots[h] = {t, is};
    ++used;
  }
};

template <class T>
T* ComponentCast(Component* c) {
  if constexpr (!std::is_base_of_v<Component, T> || std::is_same_v<T, Component>) {
    return dynamic_cast<T*>(c);
  } else {
    if (!c) return nullptr;
    static thread_local CastMemo memo;
    const std::type_info* t = &typeid(*c);
    const size_t mask = memo.slots.size() - 1;
    for (size_t h = CastMemo::Home(t, mask);; h = (h + 1) & mask) {
      const CastMemo::Slot& s = memo.slots[h];
      if (s.type == t) return s.is ? static_cast<T*>(c) : nullptr;
      if (!s.type) break;
    }
    T* r = dynamic_cast<T*>(c);
    memo.Put(t, r != nullptr);
    return r;
  }
}
}  // namespace detail

template <class T, class... Args>
T* SceneObject::AddComponent(Args&&... args) {
  static_assert(std::is_base_of_v<Component, T>, "components derive from hb::Component");
  auto owned = std::make_unique<T>(std::forward<Args>(args)...);
  T* raw = owned.get();
  AttachComponent(raw, std::move(owned));
  detail::RegisterWithEngine(engine_, raw, detail::HooksOf<T>(), this);
  return raw;
}

template <class T>
T* SceneObject::GetComponent() const {
  for (auto& c : components_)
    if (auto* t = detail::ComponentCast<T>(c.get())) return t;
  return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponents() const {
  std::vector<T*> out;
  for (auto& c : components_)
    if (auto* t = detail::ComponentCast<T>(c.get())) out.push_back(t);
  return out;
}

template <class T>
T* SceneObject::GetComponentInParent() const {
  for (const SceneObject* o = this; o; o = o->parent_)
    if (T* t = o->GetComponent<T>()) return t;
  return nullptr;
}

template <class T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy()) return nullptr;
  if (T* t = GetComponent<T>()) return t;
  for (SceneObject* c : children_)
    if (T* t = c->GetComponentInChildren<T>(includeInactive)) return t;
  return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  if (!includeInactive && !activeInHierarchy()) return out;
  for (auto& c : components_)
    if (auto* t = detail::ComponentCast<T>(c.get())) out.push_back(t);
  for (SceneObject* ch : children_) {
    auto sub = ch->GetComponentsInChildren<T>(includeInactive);
    out.insert(out.end(), sub.begin(), sub.end());
  }
  return out;
}

template <class T>
T* Component::GetComponent() const {
  return object_ ? object_->GetComponent<T>() : nullptr;
}

}  // namespace hb
