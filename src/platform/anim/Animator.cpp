#include "platform/anim/Animator.h"

namespace hb {

// A parameter nobody set reads as its zero value: characters read "Speed" or
// "Work" before their controllers first write them.
float Animator::GetFloat(std::string_view name) const {
  const float* v = Find(floats_, name);
  return v ? *v : 0.0f;
}

bool Animator::GetBool(std::string_view name) const {
  const bool* v = Find(bools_, name);
  return v && *v;
}

void Animator::SetTrigger(std::string_view name) {
  Slot(triggers_, name) = true;
  ++Slot(triggerCounts_, name);
}

bool Animator::IsTriggerSet(std::string_view name) const {
  const bool* v = Find(triggers_, name);
  return v && *v;
}

bool Animator::ConsumeTrigger(std::string_view name) {
  for (auto& [n, set] : triggers_)
    if (n == name) {
      const bool was = set;
      set = false;
      return was;
    }
  return false;
}

void Animator::ResetTrigger(std::string_view name) {
  for (auto& [n, set] : triggers_)
    if (n == name) set = false;
}

int Animator::TriggerCount(std::string_view name) const {
  const int* v = Find(triggerCounts_, name);
  return v ? *v : 0;
}

}  // namespace hb
