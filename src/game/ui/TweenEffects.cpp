/*
 * Plays short tween chains on objects passed in, with the latest created component reachable
 * through a shared instance. Follow-up tweens hold a Ref, since the object may be gone by the time
 * the first one completes.
 */
#include "game/ui/TweenEffects.h"

#include "platform/tween/Tween.h"

void TweenEffects::OnCreate() { instance = this; }

void TweenEffects::OnDestroy() {
  // Another component may have taken the slot since; it must stay registered.
  if (instance.get() == this) instance = nullptr;
}

void TweenEffects::PopOut(hb::Transform* targetTransform, hb::Vec3 maxSize, float duration) {
  if (!targetTransform) return;
  hb::SceneObject* t = targetTransform->object();
  const float d = duration;
  t->transform.localScale = hb::Vec3::One();
  hb::Ref<hb::SceneObject> ref(t);
  hb::Tweens::Scale(t, maxSize, 0.7f * d)->SetEase(hb::Ease::OutQuad)->OnComplete([ref, d] {
    if (hb::SceneObject* o = ref.get()) hb::Tweens::Scale(o, hb::Vec3::One(), 0.7f * d);
  });
  const hb::Vec3 p0 = t->transform.position();
  // For a duration of 1, the swell and shrink end at 1.4 and the jump at 1.5, while the return to
  // p0 runs from 1.2 to 2.2.
  hb::Tweens::Jump(t, p0 + hb::Vec3{0, 0.5f, 0}, 1, 1, 1.5f * d)->SetEase(hb::Ease::OutQuad);
  // Made last, so while both run it is applied after the jump and wins.
  hb::Tweens::Move(t, p0, d)->SetDelay(1.2f * d);
}

void TweenEffects::ScaleBig(hb::SceneObject* go, float amount, float duration) {
  if (!go) return;
  hb::Ref<hb::SceneObject> ref(go);
  hb::Tweens::Scale(go, hb::Vec3{amount, amount, amount}, duration)
      ->SetEase(hb::Ease::OutQuad)
      ->OnComplete([ref, duration] {
        if (hb::SceneObject* o = ref.get()) hb::Tweens::Scale(o, hb::Vec3::One(), duration)->SetEase(hb::Ease::OutQuad);
      });
}
