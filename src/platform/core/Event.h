#pragma once
// A multicast event without arguments: callables subscribe and unsubscribe
// by the id they were given; Invoke calls them in subscription order. A
// callable that unsubscribes itself (or another) while the event runs is
// safe: the list is copied before the calls.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace hb {

class Event {
 public:
  using Id = uint32_t;

  Id Subscribe(std::function<void()> fn) {
    if (!fn) return 0;
    Id id = ++lastId_;
    subscribers_.push_back({id, std::move(fn)});
    return id;
  }
  void Unsubscribe(Id id) {
    for (size_t i = 0; i < subscribers_.size(); ++i)
      if (subscribers_[i].first == id) {
        subscribers_.erase(subscribers_.begin() + long(i));
        return;
      }
  }
  void Clear() { subscribers_.clear(); }
  bool HasSubscribers() const { return !subscribers_.empty(); }
  size_t subscriberCount() const { return subscribers_.size(); }

  void Invoke() const {
    auto copy = subscribers_;
    for (auto& s : copy) s.second();
  }

 private:
  std::vector<std::pair<Id, std::function<void()>>> subscribers_;
  Id lastId_ = 0;
};

}  // namespace hb
