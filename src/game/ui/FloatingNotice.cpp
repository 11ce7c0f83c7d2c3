/*
 * Drives height and opacity from one age counter, then destroys its object.
 */
#include "game/ui/FloatingNotice.h"

#include <algorithm>

#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

void FloatingNotice::Start() {
  if (auto* rt = object()->GetComponent<hb::RectTransform>()) startY_ = rt->anchoredPosition.y;
}

void FloatingNotice::Update() {
  age_ += hb::Time::unscaledDeltaTime();
  // Zero during the hold; at age 1.05 it is 0.5, so half risen and half transparent.
  const float k = std::clamp((age_ - hold) / fade, 0.0f, 1.0f);
  if (auto* rt = object()->GetComponent<hb::RectTransform>()) rt->anchoredPosition.y = startY_ + rise * k;
  for (hb::Text* t : object()->GetComponentsInChildren<hb::Text>()) t->color.a = 1 - k;
  if (k >= 1) hb::Destroy(object());
}
