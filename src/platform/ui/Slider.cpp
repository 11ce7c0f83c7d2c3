/*
 * Keeps a slider's value in range and tells its listeners of changes.
 */
#include "platform/ui/Slider.h"

#include <cmath>

#include "platform/core/Log.h"

namespace hb {

void Slider::SetValue(float v) {
  if (std::isnan(v)) {
    Log::Warning("Slider.SetValue: NaN ignored");
    return;
  }
  float lo = std::fmin(minValue, maxValue), hi = std::fmax(minValue, maxValue);
  v = Clamp(v, lo, hi);
  // An action that sets the same value again stops here instead of recursing.
  if (v == value) return;
  value = v;
  auto actions = onValueChanged;
  for (auto& a : actions)
    if (a) a(value);
}

// Reversed ranges work too: 8 in 10..0 gives 0.2.
float Slider::normalizedValue() const {
  float span = maxValue - minValue;
  if (std::fabs(span) < 1e-6f) return 0;
  return Clamp01((value - minValue) / span);
}

}  // namespace hb
