#include "platform/ui/JoystickView.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/input/Joystick.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiBuild.h"
#include "platform/ui/UiSystem.h"

namespace hb {

namespace {

constexpr float kRimInset = 7;  // canvas units of the darker edge left around the rim

// Puts a circle's centre at a window pixel (y down) with a radius in window pixels.
void Place(Image& img, Vec2 window, float radius, float scale) {
  auto* rt = img.GetComponent<RectTransform>();
  if (!rt || !(scale > 0)) return;
  Vec2 ui = UiSystem::Get().WindowToUi(window);
  rt->anchoredPosition = ui / scale;
  rt->sizeDelta = Vec2{2 * radius, 2 * radius} / scale;
  img.cornerRadius = radius / scale;
}

}  // namespace

void JoystickView::LateUpdate() {
  if (!joystick) joystick = Engine::Get().FindFirst<Joystick>();
  Joystick* j = joystick.get();
  bool show = j && j->enabled() && j->dragging() && base && knob && canvas;
  if (base) base->object()->SetActive(show);
  if (knob) knob->object()->SetActive(show);
  if (!show) return;
  float scale = canvas->ScaleFor(UiSystem::Get().screenSize());
  float r = j->radiusOnScreen();
  Place(*base, j->origin(), r * baseScale, scale);
  if (rim) rim->cornerRadius = std::max(0.0f, base->cornerRadius - kRimInset);
  Place(*knob, j->knob(), r * knobScale, scale);
}

JoystickView* JoystickView::Make(int sortingOrder) {
  Canvas* c = ui::MakeCanvas("JoystickCanvas", sortingOrder);
  SceneObject* o = c->object();
  auto make = [&](const char* name, Color color) {
    // Anchored at the bottom-left corner, so the anchored position is in canvas units from there.
    Image* img = ui::MakeImage(o, name, {0, 0}, {0, 0}, {10, 10}, color);
    img->raycastTarget = false;
    img->object()->SetActive(false);
    return img;
  };
  Image* base = make("JoystickBase", Color{0.12f, 0.16f, 0.22f, 0.28f});
  Image* rim = ui::MakeImage(base->object(), "Rim", {0.5f, 0.5f}, {0, 0}, {0, 0}, Color{1, 1, 1, 0.45f});
  rim->raycastTarget = false;
  auto* rimRt = rim->GetComponent<RectTransform>();
  rimRt->Stretch();
  rimRt->sizeDelta = {-2 * kRimInset, -2 * kRimInset};
  Image* knob = make("JoystickKnob", Color{1, 1, 1, 0.92f});
  auto* view = o->AddComponent<JoystickView>();
  view->canvas = c;
  view->base = base;
  view->rim = rim;
  view->knob = knob;
  return view;
}

}  // namespace hb
