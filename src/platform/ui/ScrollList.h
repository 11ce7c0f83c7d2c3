#pragma once
// A vertical scroll list. It sits on the viewport rect; `content` is a child
// whose own children are stacked from the top with `spacing` between them.
// Dragging inside the viewport scrolls the content (a press that moves less
// than the drag threshold still clicks a button in the list); letting go
// keeps a little speed that dies away. Content outside the viewport is clipped.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"

namespace hb {

class ScrollList : public Component {
 public:
  Ref<SceneObject> content;
  float spacing = 16;
  float paddingTop = 16, paddingBottom = 16;
  bool stackChildren = true;   // lay the content's children out top to bottom
  float decelerationRate = 0.135f;  // speed kept after one second of coasting
  float dragThreshold = 12;    // window pixels before a press turns into a drag

  // Scroll offset in canvas units: 0 shows the top, maxScroll the bottom.
  float scroll = 0;
  float velocity = 0;          // canvas units per second, while coasting
  bool dragging = false;
  // Written by the layout.
  float contentHeight = 0, viewportHeight = 0;

  float maxScroll() const { return contentHeight > viewportHeight ? contentHeight - viewportHeight : 0; }
  void ScrollToTop() { scroll = 0; velocity = 0; }
  // Moves by a drag of `dy` canvas units (up is positive: content follows the finger).
  void DragBy(float dy);
  void Update() override;  // coasting
};

}  // namespace hb
