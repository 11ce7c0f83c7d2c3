#include "game/ui/HudLayout.h"

#include "platform/core/SceneObject.h"
#include "platform/input/Input.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace {

bool WideWindow() {
  const hb::Vec2 s = hb::Input::Get().screenSize();
  return s.x > s.y;
}

}  // namespace

void HudLayout::Apply(bool wide) {
  if (hb::Canvas* c = canvas.get())
    c->referenceResolution = wide && landscapeScale > 0 ? reference / landscapeScale : reference;
  for (Place& p : places) {
    hb::RectTransform* r = p.rect.get();
    if (!r) continue;
    // A slide toward the old place would carry the piece back there; a
    // pulse cut short leaves its scale.
    if (applied_ && hb::Tweens::Kill(r->object()) > 0) r->object()->transform.localScale = hb::Vec3::One();
    r->anchoredPosition = wide ? p.landscape : p.portrait;
  }
  landscape_ = wide;
  applied_ = true;
}

void HudLayout::Start() {
  if (!applied_) Apply(WideWindow());
}

void HudLayout::Update() {
  const bool wide = WideWindow();
  if (!applied_ || wide != landscape_) Apply(wide);
}
