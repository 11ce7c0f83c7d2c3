#pragma once
// Builders for the common UI pieces, so that scene code reads as layout:
// every function makes one object (with a RectTransform) under `parent`.
#include <string>

#include "platform/core/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollList.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace hb::ui {

// An overlay canvas as a root object.
Canvas* MakeCanvas(const std::string& name, int sortingOrder = 0, Vec2 reference = {1080, 1920});
// A rect anchored at `anchor` (min = max), pivot `pivot`, at `pos` with `size`.
RectTransform* MakeRect(SceneObject* parent, const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size,
                        Vec2 pivot = {0.5f, 0.5f});
// A rect filling its parent, inset by `inset` on every side.
RectTransform* MakeStretch(SceneObject* parent, const std::string& name, float inset = 0);
Image* MakeImage(SceneObject* parent, const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size, Color color,
                 const std::string& sprite = {}, float cornerRadius = 0);
Text* MakeText(SceneObject* parent, const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size,
               const std::string& text, float fontSize, Color color, FontPtr font = nullptr);
// A rounded button with a centred label (its second object, "Label").
Button* MakeButton(SceneObject* parent, const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size, Color color,
                   const std::string& label, float fontSize = 56, FontPtr font = nullptr);
// A slider with a background track, a fill and a round handle.
Slider* MakeSlider(SceneObject* parent, const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size, Color track,
                   Color fill, bool withHandle = true);
// A vertical scroll list (the viewport) with its content object.
ScrollList* MakeScrollList(SceneObject* parent, const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size,
                           Color background);

}  // namespace hb::ui
