// The first-theft banner of UIManager.
#include "game/ui/UIManager.h"
#include "platform/tween/Tween.h"
#include "platform/ui/RectTransform.h"

namespace {

// Slides the banner down by 1020 units, holds it 3 s of real time (it is news
// even while the game is paused), slides it back and hides it.
hb::Routine SlideBanner(hb::Ref<hb::SceneObject> banner) {
  hb::SceneObject* b = banner.get();
  if (!b) co_return;
  b->SetActive(true);
  const float startY = b->transform.localPosition.y;
  hb::Tweens::LocalMoveY(b, startY - 1020, 1.0f)->SetEase(hb::Ease::OutCubic);
  co_await hb::WaitRealtime(1.0f + 3.0f);
  if (!banner) co_return;
  hb::Tweens::LocalMoveY(banner.get(), startY, 1.0f)->SetEase(hb::Ease::InCubic);
  co_await hb::WaitRealtime(1.0f);
  if (!banner) co_return;
  banner->SetActive(false);
  hb::Log::Info("Target hidden again after sliding.");
}

}  // namespace

void UIManager::HandleStealingUI() {
  if (!targetToEnable) return;
  StartRoutine(SlideBanner(targetToEnable));
}
