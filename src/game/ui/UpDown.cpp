/*
 * Start builds one endless sequence around the rect's starting position: by default y 50 goes to
 * 150 and back in two seconds. Without a rect nothing moves.
 */
#include "game/ui/UpDown.h"

#include "platform/ui/RectTransform.h"

void UpDown::Start() {
  uiObject = GetComponent<hb::RectTransform>();
  hb::RectTransform* rt = uiObject.get();
  if (!rt) return;
  hb::Vec2 p0 = rt->anchoredPosition;
  hb::Vec2 up{p0.x, p0.y + movementDistance};
  sequence_ = hb::Tweens::NewSequence(object());
  sequence_->Append(hb::Tweens::AnchorPos(object(), up, movementDuration)->SetEase(hb::Ease::OutQuad))
      ->Append(hb::Tweens::AnchorPos(object(), p0, movementDuration)->SetEase(hb::Ease::OutQuad))
      ->SetLoops(-1, hb::LoopType::Restart);
}
