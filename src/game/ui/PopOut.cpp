/*
 * Plays an entrance on each enable: OnEnable sets the starting scale or position, and the routine
 * waits out the delay before tweening past the rest state and back. Disabling kills the object's
 * tweens and restores the rest state, which the next slide records as its own.
 */
#include "game/ui/PopOut.h"

#include "game/rewards/AdsManager.h"
#include "platform/tween/Tween.h"
#include "platform/ui/UiSystem.h"

void PopOut::OnEnable() {
  rect = object()->GetComponent<hb::RectTransform>();
  if (inplace) {
    object()->transform.localScale = {0, 0, 0};
  } else if (hb::RectTransform* rt = rect.get()) {
    // Recorded before the move below the screen; both the slide and OnDisable return to this
    // point.
    oldPos = rt->anchoredPosition;
    rt->anchoredPosition.y = -1.5f * hb::UiSystem::Get().screenHeight();
  }
  StartRoutine(Entrance());
}

void PopOut::OnDisable() {
  hb::Tweens::Kill(object());
  if (inplace)
    object()->transform.localScale = hb::Vec3::One();
  else if (hb::RectTransform* rt = rect.get())
    rt->anchoredPosition = oldPos;
}

hb::Routine PopOut::Entrance() {
  co_await hb::Wait(delay);
  const AdsManager* ads = AdsManager::Instance.get();
  // A missing ads manager counts as no ad ready.
  if (checkForRewardedAd && !(ads && ads->IsRewardedAdReady())) {
    object()->SetActive(false);
    co_return;
  }
  hb::SceneObject* o = object();
  hb::Ref<hb::SceneObject> ref(o);
  if (inplace) {
    const float t = threshold;
    // With a threshold of 1.2 the scale jumps from 0 to about 0.83, grows to 1.2, then settles at
    // 1.
    o->transform.localScale = hb::Vec3::One() * (1 / t);
    hb::Tweens::Scale(o, hb::Vec3::One() * t, 0.5f)->SetEase(hb::Ease::OutQuad)->SetUpdate(true)->OnComplete([ref] {
      if (hb::SceneObject* s = ref.get()) hb::Tweens::Scale(s, hb::Vec3::One(), 0.5f)->SetEase(hb::Ease::OutQuad);
    });
  } else {
    const int h = int(hb::UiSystem::Get().screenHeight());
    const hb::Vec2 rest = oldPos;
    // Overshoots by a fifth of the screen height in whole pixels: 1000 gives 200.
    const hb::Vec2 over{rest.x, rest.y + float(h / 5)};
    hb::RectTransform* rt = rect.get();
    const hb::Vec2 from = rt ? rt->anchoredPosition : rest;
    hb::Tweens::AnchorPos(o, {from.x, over.y}, 0.5f)
        ->SetEase(hb::Ease::OutQuad)
        ->SetUpdate(true)
        ->OnComplete([ref, rest] {
          if (hb::SceneObject* s = ref.get())
            hb::Tweens::AnchorPos(s, rest, 0.5f)->SetEase(hb::Ease::OutQuad)->SetUpdate(true);
        });
  }
}
