#include "platform/anim/Animator.h"

namespace hb {

// A parameter nobody set reads as its zero value: characters read "Speed" or
// "Work" before their controllers first write them.
float Animator::GetFloat(const std::string& name) const {
  auto it = floats_.find(name);
  return it == floats_.end() ? 0.0f : it->second;
}

bool Animator::GetBool(const std::string& name) const {
  auto it = bools_.find(name);
  return it != bools_.end() && it->second;
}

void Animator::SetTrigger(const std::string& name) {
  triggers_[name] = true;
  ++triggerCounts_[name];
}

bool Animator::ConsumeTrigger(const std::string& name) {
  return triggers_.erase(name) > 0;
}

int Animator::TriggerCount(const std::string& name) const {
  auto it = triggerCounts_.find(name);
  return it == triggerCounts_.end() ? 0 : it->second;
}

}  // namespace hb
