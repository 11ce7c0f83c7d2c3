/*
 * Plays the click sound, then chains two scale tweens: to 0.8 in 0.1 s and back in another 0.1 s
 * by default.
 */
#include "game/ui/ButtonAnimation.h"

#include "game/shell/SoundManager.h"
#include "platform/tween/Tween.h"

void ButtonAnimation::OnButtonClick(hb::SceneObject* button) {
  if (SoundManager* sm = SoundManager::instance.get()) sm->PlaySound(sm->Slot(upgrade ? 0 : 4));
  if (!button) return;
  hb::Ref<hb::SceneObject> b = button;
  hb::Ref<ButtonAnimation> self = this;
  // Button or component may be gone when the tween completes, so both are checked again.
  hb::Tweens::Scale(button, originalScale * scaleAmount, duration)->SetUpdate(true)->OnComplete([self, b] {
    if (self.get() && b.get()) self.get()->ResetButtonScale(b.get());
  });
}

void ButtonAnimation::ResetButtonScale(hb::SceneObject* button) {
  if (!button) return;
  hb::Tweens::Scale(button, originalScale, duration)->SetUpdate(true);
}
