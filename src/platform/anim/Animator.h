#pragma once
// An animation state holder: named float, bool and trigger parameters. No
// clips: procedural motion (platform/anim/ProceduralMotion.h) and the renderer
// read these parameters. A trigger stays set until consumed or reset.
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"

namespace hb {

class Animator : public Component {
 public:
  void SetFloat(std::string_view name, float v) { Slot(floats_, name) = v; }
  float GetFloat(std::string_view name) const;
  void SetBool(std::string_view name, bool v) { Slot(bools_, name) = v; }
  bool GetBool(std::string_view name) const;
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  bool IsTriggerSet(std::string_view name) const;
  // Returns true once per SetTrigger and clears it.
  bool ConsumeTrigger(std::string_view name);
  // How many times each trigger was fired (tests and the renderer's one-shots).
  int TriggerCount(std::string_view name) const;

 private:
  // A character has a handful of parameters, written and read every frame:
  // a short list searched by name beats hashing the name each time.
  template <class V>
  using Params = std::vector<std::pair<std::string, V>>;
  template <class V>
  static V& Slot(Params<V>& list, std::string_view name) {
    for (auto& [n, v] : list)
      if (n == name) return v;
    return list.emplace_back(std::string(name), V{}).second;
  }
  template <class V>
  static const V* Find(const Params<V>& list, std::string_view name) {
    for (const auto& [n, v] : list)
      if (n == name) return &v;
    return nullptr;
  }
  Params<float> floats_;
  Params<bool> bools_;
  Params<bool> triggers_;  // set until consumed or reset
  Params<int> triggerCounts_;
};

}  // namespace hb
