#pragma once
// An animation state holder: named float, bool and trigger parameters. No
// clips: procedural motion (platform/anim/ProceduralMotion.h) and the renderer
// read these parameters. A trigger stays set until consumed or reset.
#include <string>
#include <unordered_map>

#include "platform/core/Component.h"

namespace hb {

class Animator : public Component {
 public:
  void SetFloat(const std::string& name, float v) { floats_[name] = v; }
  float GetFloat(const std::string& name) const;
  void SetBool(const std::string& name, bool v) { bools_[name] = v; }
  bool GetBool(const std::string& name) const;
  void SetTrigger(const std::string& name);
  void ResetTrigger(const std::string& name) { triggers_.erase(name); }
  bool IsTriggerSet(const std::string& name) const { return triggers_.count(name) > 0; }
  // Returns true once per SetTrigger and clears it.
  bool ConsumeTrigger(const std::string& name);
  // How many times each trigger was fired (tests and the renderer's one-shots).
  int TriggerCount(const std::string& name) const;

 private:
  std::unordered_map<std::string, float> floats_;
  std::unordered_map<std::string, bool> bools_;
  std::unordered_map<std::string, bool> triggers_;
  std::unordered_map<std::string, int> triggerCounts_;
};

}  // namespace hb
