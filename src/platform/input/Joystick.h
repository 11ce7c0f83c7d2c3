#pragma once
// The on-screen joystick: a floating stick that appears where the pointer goes
// down in the lower part of the screen. Horizontal and Vertical are in -1..1
// and exactly 0 when released. WASD, the arrows, a gamepad's left stick and
// the scripted stick drive the same axes (keyboard diagonals are not
// normalised here: the game divides by the length).
//
// Screen y grows downward; pushing the stick up gives Vertical +1. When
// several sources are live at once, the first of these wins: the scripted
// stick, the pointer drag, the keyboard, the gamepad.
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace hb {

class Joystick : public Component {
 public:
  float radiusPixels = 90;    // full deflection distance, in reference pixels
  float deadZone = 0.1f;      // fraction of the radius
  float activeAreaTop = 0.35f; // pointer downs below this fraction of the height grab the stick
  // The radius is given for a window whose short side is this many pixels and
  // scales with the real one, so the stick feels the same on any screen.
  float referenceShortSide = 720;

  float Horizontal() const { return axes_.x; }
  float Vertical() const { return axes_.y; }
  Vec2 axes() const { return axes_; }
  bool dragging() const { return dragging_; }
  Vec2 origin() const { return origin_; }  // pixels, y down
  Vec2 knob() const { return knob_; }  // pixels, y down; kept within the radius of the origin
  float radiusOnScreen() const;

  void Update() override;
  void OnDisable() override;
  // Computes the axes from a drag (pixels, y down): the offset over the
  // radius, y flipped, clamped to the unit circle; exactly 0 inside the dead
  // zone. Exposed for tests.
  static Vec2 AxesFromDrag(Vec2 origin, Vec2 current, float radius, float deadZone);
  // The keyboard's raw axes (-1, 0 or 1 each) from WASD and the arrows.
  static Vec2 KeyboardAxes();

 private:
  Vec2 axes_;
  bool dragging_ = false;
  Vec2 origin_, knob_;
};

}  // namespace hb
