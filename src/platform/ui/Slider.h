#pragma once
// A horizontal slider. `fillRect` (stretched from the left to the value) and
// `handleRect` (anchored at the value) are its children, positioned by the
// layout; pressing or dragging on the slider sets the value from the pointer.
#include <functional>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"

namespace hb {

class Slider : public Component {
 public:
  float minValue = 0, maxValue = 1;
  float value = 0;
  bool interactable = true;
  Ref<SceneObject> fillRect;
  Ref<SceneObject> handleRect;
  std::vector<std::function<void(float)>> onValueChanged;

  // Clamped to the range; the actions run when the value changes.
  void SetValue(float v);
  float normalizedValue() const;
  void SetNormalizedValue(float t) { SetValue(minValue + (maxValue - minValue) * t); }
};

}  // namespace hb
