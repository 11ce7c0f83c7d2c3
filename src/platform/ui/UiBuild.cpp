/*
 * Assembles scene objects into ready UI pieces, the larger ones built from the smaller:
 * MakeButton, MakeSlider and MakeScrollList start from MakeImage, which starts from MakeRect. The
 * fields set here are starting values that the layout pass reads, and for slider parts and list
 * content it rewrites some of them. Children are created in the order they are to be drawn, later
 * ones on top.
 */
#include "platform/ui/UiBuild.h"

namespace hb::ui {

Canvas* MakeCanvas(const std::string& name, int sortingOrder, Vec2 reference) {
  SceneObject* o = Engine::Get().CreateObject(name);
  o->AddComponent<RectTransform>();
  auto* c = o->AddComponent<Canvas>();
  c->sortingOrder = sortingOrder;
  c->referenceResolution = reference;
  return c;
}

RectTransform* MakeRect(SceneObject* parent, const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size, Vec2 pivot) {
  SceneObject* o = Engine::Get().CreateObject(name, parent);
  auto* rt = o->AddComponent<RectTransform>();
  // With both anchors on one point the parent's size adds nothing, so sizeDelta is the plain size
  // of the rect.
  rt->anchorMin = rt->anchorMax = anchor;
  rt->pivot = pivot;
  rt->anchoredPosition = pos;
  rt->sizeDelta = size;
  return rt;
}

RectTransform* MakeStretch(SceneObject* parent, const std::string& name, float inset) {
  SceneObject* o = Engine::Get().CreateObject(name, parent);
  auto* rt = o->AddComponent<RectTransform>();
  rt->Stretch();
  // On a stretched rect sizeDelta is added to the parent's size: an inset of 10 makes it 20
  // narrower and 20 lower, 10 on each side.
  rt->sizeDelta = {-2 * inset, -2 * inset};
  return rt;
}

Image* MakeImage(SceneObject* parent, const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size, Color color,
                 const std::string& sprite, float cornerRadius) {
  auto* rt = MakeRect(parent, name, anchor, pos, size);
  auto* img = rt->object()->AddComponent<Image>(color, sprite);
  img->cornerRadius = cornerRadius;
  return img;
}

Text* MakeText(SceneObject* parent, const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size,
               const std::string& text, float fontSize, Color color, FontPtr font) {
  auto* rt = MakeRect(parent, name, anchor, pos, size);
  auto* t = rt->object()->AddComponent<Text>();
  t->text = text;
  t->fontSize = fontSize;
  t->color = color;
  t->font = font ? std::move(font) : Fonts::Plain();
  return t;
}

Button* MakeButton(SceneObject* parent, const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size, Color color,
                   const std::string& label, float fontSize, FontPtr font) {
  // The corner radius is half the height, capped at 60: a height of 100 gives 50, a height of 200
  // gives 60.
  Image* img = MakeImage(parent, name, anchor, pos, size, color, {}, size.y * 0.5f < 60 ? size.y * 0.5f : 60);
  SceneObject* o = img->object();
  auto* b = o->AddComponent<Button>();
  if (!label.empty()) {
    Text* t = MakeText(o, "Label", {0.5f, 0.5f}, {0, 0}, {size.x - 32, size.y - 16}, label, fontSize,
                       {1, 1, 1, 1}, font ? font : Fonts::Outlined());
    // Stretching replaces the fixed size given to MakeText, so the label keeps its margins when
    // the button is resized later.
    t->object()->GetComponent<RectTransform>()->Stretch();
    t->object()->GetComponent<RectTransform>()->sizeDelta = {-32, -12};
  }
  return b;
}

Slider* MakeSlider(SceneObject* parent, const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size, Color track,
                   Color fill, bool withHandle) {
  float r = size.y * 0.5f;
  Image* bg = MakeImage(parent, name, anchor, pos, size, track, {}, r);
  SceneObject* o = bg->object();
  auto* s = o->AddComponent<Slider>();
  auto* area = MakeStretch(o, "Fill Area", 0);
  auto* frt = MakeStretch(area->object(), "Fill", 0);
  auto* fimg = frt->object()->AddComponent<Image>(fill);
  fimg->cornerRadius = r;
  // The fill takes no presses of its own, so a press over it lands on the track behind.
  fimg->raycastTarget = false;
  s->fillRect = frt->object();
  if (withHandle) {
    // Created after the fill area, so it is drawn over the fill. The layout moves its x anchor to
    // the slider's value; a 40-high slider gets a 64-pixel handle.
    Image* h = MakeImage(o, "Handle", {0, 0.5f}, {0, 0}, {size.y * 1.6f, size.y * 1.6f}, {1, 1, 1, 1}, "circle");
    s->handleRect = h->object();
  }
  return s;
}

ScrollList* MakeScrollList(SceneObject* parent, const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size,
                           Color background) {
  Image* bg = MakeImage(parent, name, anchor, pos, size, background, {}, 24);
  SceneObject* o = bg->object();
  auto* list = o->AddComponent<ScrollList>();
  SceneObject* content = Engine::Get().CreateObject("Content", o);
  // No size is set here: the layout pins the content to the list's top edge and gives it the
  // summed height of its children.
  content->AddComponent<RectTransform>();
  list->content = content;
  return list;
}

}  // namespace hb::ui
