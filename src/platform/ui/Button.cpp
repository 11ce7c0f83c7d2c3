#include "platform/ui/Button.h"

namespace hb {

bool Button::Click() {
  if (!interactable || !isActiveAndEnabled()) return false;
  ++clickCount;
  // A copy: an action may add or clear listeners.
  auto actions = onClick;
  for (auto& a : actions)
    if (a) a();
  return true;
}

}  // namespace hb
