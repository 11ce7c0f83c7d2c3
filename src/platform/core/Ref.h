#pragma once
// Object lifetime and weak references. Every scene object and component carries
// a shared life token; a Ref<T> keeps the token and reads as none once the
// target is destroyed, so a cross-object field can never dangle.
#include <atomic>
#include <cstdint>
#include <memory>
#include <type_traits>

namespace hb {

struct LifeToken {
  bool alive = true;
};

class Object {
 public:
  Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object();

  // Monotonic creation number: finds return objects in this order.
  uint64_t creationId() const { return creationId_; }
  bool alive() const { return life_->alive; }
  const std::shared_ptr<LifeToken>& life() const { return life_; }
  // Counts every object that stopped being alive. While it reads the same, no
  // Ref anywhere has turned to none: what was found linked is linked still.
  static uint64_t deaths() { return deaths_.load(std::memory_order_relaxed); }

 protected:
  void MarkDead();

 private:
  std::shared_ptr<LifeToken> life_;
  uint64_t creationId_;
  static std::atomic<uint64_t> deaths_;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : ptr_(p), life_(p ? p->life() : nullptr) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& o) : ptr_(o.get()), life_(ptr_ ? ptr_->life() : nullptr) {}

  T* get() const { return (life_ && life_->alive) ? ptr_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  operator T*() const { return get(); }
  void reset() {
    ptr_ = nullptr;
    life_.reset();
  }
  // Two refs are equal when they name the same live target (or are both none).
  template <class U>
  bool operator==(const Ref<U>& o) const {
    return get() == o.get();
  }
  bool operator==(const T* p) const { return get() == p; }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }

 private:
  T* ptr_ = nullptr;
  std::shared_ptr<LifeToken> life_;
};

}  // namespace hb
