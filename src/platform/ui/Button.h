#pragma once
// A pressable rect. While pressed it (and what it holds) is tinted and drawn
// a little smaller; releasing over it runs the click actions in order. A
// button that is not interactable still takes the press, so whatever lies
// behind it is not pressed either, but it runs nothing.
#include <functional>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace hb {

class Button : public Component {
 public:
  bool interactable = true;
  std::vector<std::function<void()>> onClick;
  Color pressedTint{0.78f, 0.78f, 0.78f, 1};
  Color disabledTint{0.72f, 0.72f, 0.72f, 0.8f};
  float pressedScale = 0.94f;  // drawn scale while held, about the pivot

  // Written by the UI system: the pointer went down on it and is still over it.
  bool isPressed = false;
  int clickCount = 0;

  void AddListener(std::function<void()> fn) { onClick.push_back(std::move(fn)); }
  // Runs the click actions when interactable; returns whether it did.
  bool Click();
};

}  // namespace hb
