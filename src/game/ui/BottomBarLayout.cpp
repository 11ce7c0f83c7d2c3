#include "game/ui/BottomBarLayout.h"

#include <algorithm>

#include "game/ui/HudLayout.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

bool BottomBarLayout::BannerRect(hb::Vec2& min, hb::Vec2& max) {
  lookup_ -= hb::Time::unscaledDeltaTime();
  if (!banner_ && !bannerName.empty() && lookup_ <= 0) {
    // Looked up by name at most twice a second while it is away.
    banner_ = hb::Engine::Get().FindByName(bannerName);
    lookup_ = 0.5f;
  }
  hb::SceneObject* b = banner_.get();
  if (!b || !b->activeInHierarchy()) return false;
  // The banner's canvas fills the window; its parts make the strip.
  bool any = false;
  for (hb::SceneObject* c : b->children()) {
    auto* rt = c->GetComponent<hb::RectTransform>();
    if (!rt || !rt->laidOut || !c->activeSelf()) continue;
    min = any ? hb::Vec2{std::min(min.x, rt->screenRect.min.x), std::min(min.y, rt->screenRect.min.y)}
              : rt->screenRect.min;
    max = any ? hb::Vec2{std::max(max.x, rt->screenRect.max.x), std::max(max.y, rt->screenRect.max.y)}
              : rt->screenRect.max;
    any = true;
  }
  return any;
}

void BottomBarLayout::LateUpdate() {
  const hb::Vec2 screen = hb::Input::Get().screenSize();
  if (!(screen.x > 0 && screen.y > 0)) return;
  hb::Vec2 lo, hi;
  if (BannerRect(lo, hi)) {
    Place(true, lo, hi, screen);
  } else if (beside_ && (screen.x != placedFor_.x || screen.y != placedFor_.y)) {
    Place(false, lo, hi, screen);  // resized while the banner is away: the row fits any shape
  }
}

void BottomBarLayout::Place(bool tryBeside, hb::Vec2 bannerMin, hb::Vec2 bannerMax, hb::Vec2 screen) {
  HudLayout* layout = hud.get();
  hb::Canvas* canvas = layout ? layout->canvas.get() : nullptr;
  auto* bar = object()->GetComponent<hb::RectTransform>();
  const float s = canvas ? canvas->ScaleFor(screen) : 0;
  // Where the bar rests in this shape (its entrance slides it there, and its
  // pieces with it).
  const HudLayout::Place* rest = nullptr;
  if (layout)
    for (const HudLayout::Place& p : layout->places)
      if (p.rect.get() == bar) rest = &p;
  bool wide = tryBeside && s > 0 && rest && screen.x > screen.y;
  if (wide) {
    float left = 0, right = 0;
    for (const Piece& p : pieces)
      if (const hb::RectTransform* r = p.rect.get()) (p.side < 0 ? left : right) += (r->sizeDelta.x + gap) * s;
    wide = bannerMin.x - left >= margin * s && bannerMax.x + right <= screen.x - margin * s;
  }
  if (wide) {
    // The pieces stand on the bar's centre, which rests at its anchor
    // (bottom middle of the window) plus its anchored position.
    const hb::Vec2 restAt = rest->landscape;
    const hb::Vec2 barCentre{screen.x * bar->anchorMin.x + restAt.x * s, screen.y * bar->anchorMin.y + restAt.y * s};
    const float y = (bannerMin.y + bannerMax.y) * 0.5f;
    // Outward from the banner on each side: the left side's last piece is
    // the one nearest to it.
    float x = bannerMin.x;
    for (size_t i = pieces.size(); i-- > 0;) {
      hb::RectTransform* r = pieces[i].rect.get();
      if (!r || pieces[i].side >= 0) continue;
      const float w = r->sizeDelta.x * s;
      x -= gap * s + w;
      r->anchoredPosition = (hb::Vec2{x + w * 0.5f, y} - barCentre) / s;
    }
    x = bannerMax.x;
    for (const Piece& p : pieces) {
      hb::RectTransform* r = p.rect.get();
      if (!r || p.side < 0) continue;
      const float w = r->sizeDelta.x * s;
      x += gap * s;
      r->anchoredPosition = (hb::Vec2{x + w * 0.5f, y} - barCentre) / s;
      x += w;
    }
  } else {
    for (const Piece& p : pieces)
      if (hb::RectTransform* r = p.rect.get()) r->anchoredPosition = p.row;
  }
  beside_ = wide;
  placedFor_ = screen;
}
