/*
 * Slides a banner down and back as a routine that waits on tweens through shared flags. Height and
 * MoveTo must agree on which position they use, since the height read first is the target of the
 * return.
 */
#include "game/ui/BannerSlide.h"

#include <memory>

#include "platform/core/Engine.h"
#include "platform/tween/Tween.h"
#include "platform/ui/RectTransform.h"

namespace {

constexpr float kDrop = 1020;

// A UI banner moves by its anchored position, anything else by its local one.
float Height(hb::SceneObject* b) {
  if (auto* rt = b->GetComponent<hb::RectTransform>()) return rt->anchoredPosition.y;
  return b->transform.localPosition.y;
}

void MoveTo(hb::SceneObject* b, float y, hb::Ease ease, std::shared_ptr<bool> done) {
  hb::TweenPtr t;
  if (auto* rt = b->GetComponent<hb::RectTransform>())
    t = hb::Tweens::AnchorPos(b, {rt->anchoredPosition.x, y}, 1.0f);
  else
    t = hb::Tweens::LocalMoveY(b, y, 1.0f);
  // The callback shares ownership of the flag, so it stays valid even if the routine has ended.
  t->SetEase(ease)->OnComplete([done] { *done = true; });
}

}  // namespace

hb::Routine SlideBanner(hb::Ref<hb::SceneObject> banner, std::string doneLine) {
  hb::SceneObject* b = banner.get();
  if (!b) co_return;
  b->SetActive(true);
  const float y0 = Height(b);
  auto down = std::make_shared<bool>(false);
  MoveTo(b, y0 - kDrop, hb::Ease::OutCubic, down);
  // A banner destroyed meanwhile ends the slide; its tween dies with it.
  while (!*down && banner.get()) co_await hb::NextFrame();
  co_await hb::WaitRealtime(3.0f);
  // The banner may have been destroyed during the pause.
  if (!banner.get()) co_return;
  auto up = std::make_shared<bool>(false);
  MoveTo(banner.get(), y0, hb::Ease::InCubic, up);
  while (!*up && banner.get()) co_await hb::NextFrame();
  if (hb::SceneObject* done = banner.get()) done->SetActive(false);
  // Logged even if the banner vanished on its way back up, but not if it was gone before.
  hb::Log::Info(doneLine);
}
