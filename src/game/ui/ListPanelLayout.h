#pragma once
// Sizes a popup panel that holds scrolling lists of equal rows so that its
// lists show whole rows only, as many as the window's height leaves room for
// above the banner strip: an upright phone shows most of the list at once, a
// landscape window a few rows. Under a list that has rows hidden below, a
// small arrow points down, so the list reads as one to scroll. Follows a live
// resize. Sits on the popup's canvas root, which is off while it is closed.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace hb {
class Canvas;
class RectTransform;
class ScrollList;
class SceneObject;
}  // namespace hb

class ListPanelLayout : public hb::Component {
 public:
  struct Page {
    hb::Ref<hb::RectTransform> page, viewport;
    hb::Ref<hb::ScrollList> list;
    hb::Ref<hb::SceneObject> moreBelow;  // the arrow
  };
  hb::Ref<hb::Canvas> canvas;
  hb::Ref<hb::RectTransform> panel;
  std::vector<Page> pages;
  float rowHeight = 170;
  // The panel's height above its lists (title, tabs) and below (the arrow's strip).
  float topChrome = 223, bottomChrome = 47;
  float keptBelow = 150;  // canvas units at the bottom the panel stays clear of (the banner)
  float margin = 30;      // between the panel and the window's edges
  int minRows = 2, maxRows = 8;

  // Rows a list shows whole in a canvas this many units tall.
  int RowsFor(float canvasHeight) const;
  // A list's height for that many whole rows.
  float ViewFor(int rows) const;
  int rows() const { return rows_; }

  void OnEnable() override;
  void Update() override;

 private:
  void Apply();
  int rows_ = 0;
  float appliedHeight_ = -1;
};
