#pragma once
// A rectangle on a canvas, placed relative to its parent's rectangle.
// Anchors are fractions of the parent rect (0,0 = bottom-left, 1,1 = top-right,
// y up like the world); when both anchors meet, sizeDelta is the size, when
// they differ the rect stretches between them and sizeDelta is added to that
// span. The pivot (fractions of this rect) is the point placed at the anchor
// plus anchoredPosition, and the point scale turns about.
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace hb {

// An axis-aligned rectangle in canvas units, y up.
struct UiRect {
  Vec2 min, max;
  Vec2 size() const { return max - min; }
  Vec2 center() const { return (min + max) * 0.5f; }
  bool Contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

// What the layout last made of a node, and in which pass: a node whose own
// inputs are the same to the bit as then, under a parent that came out of
// this pass as it did of that one, is placed as it was (UiSystem).
struct UiLayoutMemo {
  uint64_t pass = 0;             // the layout pass that last placed it (0: none)
  uint64_t pastPass = 0;         // the one before that
  const void* parent = nullptr;  // the object it was placed under in `pass`
  // Its own inputs as that pass left them.
  Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta, layoutLocal, layoutAnchored;
  Vec3 localPosition;
  Quat localRotation;
  Vec3 localScale;
  float pressedScale = 0;  // 0 while not pressed
  // What it came to: the rect and matrix its children are placed in, and
  // where it showed on screen.
  UiRect local;
  Mat4 world;
  Vec2 min, max;
  float angle = 0;
  bool visible = false;
};

class RectTransform : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{0, 0};
  Vec2 sizeDelta{100, 100};

  // Written by the layout (UiSystem) each frame:
  UiRect screenRect;          // bounds on screen, UI pixels (origin bottom-left, y up)
  UiRect localRect;           // own rect around the pivot, canvas units
  Vec2 layoutAnchored{0, 0};  // anchoredPosition and local xy the layout last saw,
  Vec2 layoutLocal{0, 0};     // to tell whether a tween moved the transform instead
  bool laidOut = false;
  UiLayoutMemo layoutMemo;

  // The point, in the parent's space, that anchoredPosition is measured from.
  Vec2 AnchorReference(const UiRect& parent) const {
    Vec2 ps = parent.size();
    Vec2 aMin{parent.min.x + ps.x * anchorMin.x, parent.min.y + ps.y * anchorMin.y};
    Vec2 aMax{parent.min.x + ps.x * anchorMax.x, parent.min.y + ps.y * anchorMax.y};
    return {Lerp(aMin.x, aMax.x, pivot.x), Lerp(aMin.y, aMax.y, pivot.y)};
  }

  // This rect inside a parent rect, both in the same units, ignoring scale.
  UiRect RectIn(const UiRect& parent) const {
    Vec2 ps = parent.size();
    Vec2 aMin{parent.min.x + ps.x * anchorMin.x, parent.min.y + ps.y * anchorMin.y};
    Vec2 aMax{parent.min.x + ps.x * anchorMax.x, parent.min.y + ps.y * anchorMax.y};
    Vec2 size = (aMax - aMin) + sizeDelta;
    Vec2 anchorRef{Lerp(aMin.x, aMax.x, pivot.x), Lerp(aMin.y, aMax.y, pivot.y)};
    Vec2 pivotPos = anchorRef + anchoredPosition;
    UiRect r;
    r.min = {pivotPos.x - size.x * pivot.x, pivotPos.y - size.y * pivot.y};
    r.max = r.min + size;
    return r;
  }

  // Convenience setters for the common layouts.
  void SetAnchor(Vec2 a) { anchorMin = anchorMax = a; }
  void Stretch() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    sizeDelta = {0, 0};
    anchoredPosition = {0, 0};
  }
};

}  // namespace hb
