/*
 * Fits the row count to the canvas height, then derives the list, page and panel heights from that
 * one count so that they agree. Enabling the component applies the layout, and Update repeats it
 * when the height differs from the last one applied. Update also switches each page's arrow by how
 * far its list is scrolled.
 */
#include "game/ui/ListPanelLayout.h"

#include <algorithm>

#include "platform/core/SceneObject.h"
#include "platform/input/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollList.h"

namespace {

float CanvasHeight(const hb::Canvas* c) {
  const hb::Vec2 screen = hb::Input::Get().screenSize();
  const float scale = c ? c->ScaleFor(screen) : 1.0f;
  return scale > 0 ? screen.y / scale : screen.y;
}

}  // namespace

int ListPanelLayout::RowsFor(float canvasHeight) const {
  const float room = canvasHeight - keptBelow - 2 * margin - topChrome - bottomChrome;
  // Starts at minRows even if those do not fit. With the default sizes and no pages, a canvas of
  // 1920 leaves 1440: seven rows need 1318 and eight need 1504, so the answer is 7.
  int n = minRows;
  while (n < maxRows && ViewFor(n + 1) <= room) ++n;
  return n;
}

float ListPanelLayout::ViewFor(int rows) const {
  const hb::ScrollList* l = pages.empty() ? nullptr : pages.front().list.get();
  const float spacing = l ? l->spacing : 16, padding = l ? l->paddingTop + l->paddingBottom : 32;
  return padding + float(rows) * rowHeight + float(std::max(rows - 1, 0)) * spacing;
}

void ListPanelLayout::OnEnable() { Apply(); }

void ListPanelLayout::Update() {
  if (CanvasHeight(canvas.get()) != appliedHeight_) Apply();
  for (Page& p : pages) {
    hb::ScrollList* l = p.list.get();
    hb::SceneObject* arrow = p.moreBelow.get();
    if (!l || !arrow) continue;
    // The last unit of scroll counts as the end, so a tiny remainder does not keep the arrow lit.
    const bool more = l->scroll < l->maxScroll() - 1;
    if (arrow->activeSelf() != more) arrow->SetActive(more);
  }
}

void ListPanelLayout::Apply() {
  appliedHeight_ = CanvasHeight(canvas.get());
  rows_ = RowsFor(appliedHeight_);
  const float view = ViewFor(rows_);
  const float panelHeight = topChrome + view + bottomChrome;
  if (hb::RectTransform* pr = panel.get()) pr->sizeDelta.y = panelHeight;
  for (Page& p : pages) {
    if (hb::RectTransform* v = p.viewport.get()) v->sizeDelta.y = view;
    if (hb::RectTransform* r = p.page.get()) {
      r->sizeDelta.y = view;
      // Centred on the panel's middle: the list hangs from under the tabs.
      r->anchoredPosition.y = panelHeight * 0.5f - topChrome - view * 0.5f;
    }
  }
}
