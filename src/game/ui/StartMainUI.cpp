#include "game/ui/StartMainUI.h"

#include "platform/tween/Tween.h"
#include "platform/ui/UiSystem.h"

namespace {

// Where each element comes from (−1 left, +1 right; the last one from above),
// its wave delay and the ease of its slide.
struct Entry {
  hb::Vec2 from;
  float delay;
  hb::Ease ease;
};
constexpr Entry kEntries[9] = {
    {{-1, 0}, 0.2f, hb::Ease::OutQuad}, {{1, 0}, 0.2f, hb::Ease::OutQuad},   {{1, 0}, 0.4f, hb::Ease::OutQuad},
    {{1, 0}, 0.6f, hb::Ease::OutQuad},  {{-1, 0}, 0.8f, hb::Ease::OutFlash}, {{1, 0}, 0.8f, hb::Ease::OutQuad},
    {{1, 0}, 0.8f, hb::Ease::OutQuad},  {{0, 1}, 0.8f, hb::Ease::OutQuad},   {{-1, 0}, 0.8f, hb::Ease::OutQuad},
};

}  // namespace

void StartMainUI::Start() {
  // Rest positions must be the laid-out ones.
  hb::UiSystem& ui = hb::UiSystem::Get();
  ui.Layout();
  oldPos.clear();
  for (auto& r : rects) {
    const hb::Vec3 p = r ? r->object()->transform.position() : hb::Vec3{};
    oldPos.push_back({p.x, p.y});
  }
  // A rect hidden now (the bottom bar under the first-run wheel) is not laid
  // out, so its rest is unknown: it keeps its place and comes in without a slide.
  auto slides = [](hb::RectTransform* r) { return r && r->object()->activeInHierarchy(); };
  for (size_t i = 0; i < rects.size(); ++i)
    if (hb::RectTransform* r = rects[i].get(); slides(r))
      r->anchoredPosition = r->anchoredPosition + kEntries[i].from * kPush;
  // Put the transforms where the anchored positions now say, before any tween
  // reads them.
  ui.Layout();
  for (size_t i = 0; i < rects.size(); ++i) {
    hb::RectTransform* r = rects[i].get();
    if (!slides(r)) continue;
    const Entry& e = kEntries[i];
    const hb::Vec3 rest{oldPos[i].x, oldPos[i].y, 0};
    // Past the place, on the side away from where it came.
    const hb::Vec3 over = rest - hb::Vec3{e.from.x, e.from.y, 0} * kOvershoot;
    hb::SceneObject* o = r->object();
    hb::Ref<hb::SceneObject> ref(o);
    const float settle = speed * 0.5f;
    hb::Tweens::Move(o, over, speed)->SetDelay(e.delay)->SetEase(e.ease)->OnComplete([ref, rest, settle] {
      if (hb::SceneObject* s = ref.get()) hb::Tweens::Move(s, rest, settle)->SetEase(hb::Ease::InQuad);
    });
  }
}
