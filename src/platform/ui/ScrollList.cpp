/*
 * Moves the scroll offset by drags and by coasting, each clamped to the content's range.
 */
#include "platform/ui/ScrollList.h"

#include <cmath>

#include "platform/core/Time.h"

namespace hb {

void ScrollList::DragBy(float dy) {
  scroll = Clamp(scroll + dy, 0, maxScroll());
}

void ScrollList::Update() {
  if (dragging || velocity == 0) return;
  // Unscaled: lists scroll in paused popups too.
  float dt = Time::unscaledDeltaTime();
  scroll += velocity * dt;
  // Raising to dt makes the slowdown independent of frame rate.
  velocity *= std::pow(decelerationRate, dt);
  if (scroll <= 0 || scroll >= maxScroll()) {
    scroll = Clamp(scroll, 0, maxScroll());
    velocity = 0;
  }
  if (std::fabs(velocity) < 1) velocity = 0;
}

}  // namespace hb
