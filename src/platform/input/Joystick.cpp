/*
 * Works out the joystick's axes once per Update from the state held in Input. A press in the
 * active area starts a drag that lasts while the pointer is held, and its offset from the origin
 * becomes a stick vector. The sources are then tried in a fixed order, and the axes keep the
 * result until the next Update or OnDisable.
 */
#include "platform/input/Joystick.h"

#include <algorithm>
#include <cmath>

#include "platform/input/Input.h"

namespace hb {

namespace {

// Clamps a stick vector to the unit circle and zeroes it inside the dead zone.
Vec2 Shape(Vec2 v, float deadZone) {
  float len = v.Length();
  // Written as !(len > 0) so that a NaN length also gives zero axes.
  if (!(len > 0) || len < deadZone) return {};
  if (len > 1) v = v / len;
  return {std::clamp(v.x, -1.0f, 1.0f), std::clamp(v.y, -1.0f, 1.0f)};
}

}  // namespace

Vec2 Joystick::AxesFromDrag(Vec2 origin, Vec2 current, float radius, float deadZone) {
  if (!(radius > 0)) return {};
  Vec2 d = current - origin;
  // With radius 90, a drag 45 right and 90 up gives (0.5, 1), length 1.118, which Shape scales to
  // about (0.447, 0.894).
  return Shape({d.x / radius, -d.y / radius}, deadZone);
}

Vec2 Joystick::KeyboardAxes() {
  const Input& in = Input::Get();
  auto held = [&](Key a, Key b) { return in.KeyHeld(a) || in.KeyHeld(b); };
  // Opposite keys held together cancel to 0.
  float h = float(held(Key::D, Key::Right)) - float(held(Key::A, Key::Left));
  float v = float(held(Key::W, Key::Up)) - float(held(Key::S, Key::Down));
  return {h, v};
}

float Joystick::radiusOnScreen() const {
  Vec2 s = Input::Get().screenSize();
  float shortSide = std::min(s.x, s.y);
  if (!(shortSide > 0) || !(referenceShortSide > 0)) return radiusPixels;
  // With the defaults, a short side of 1080 gives 90 * 1080 / 720 = 135 pixels.
  return radiusPixels * shortSide / referenceShortSide;
}

void Joystick::Update() {
  Input& in = Input::Get();
  Vec2 p = in.pointerPosition();
  Vec2 down = in.pointerDownPosition();
  // Tests where the press landed, not where the pointer is now, since a move may follow in the
  // same frame.
  if (!dragging_ && in.pointerDownThisFrame() && !in.pointerDownClaimed() && down.y >= activeAreaTop * in.screenSize().y) {
    dragging_ = true;
    origin_ = knob_ = down;
  }
  if (dragging_ && !in.primaryPointerHeld()) dragging_ = false;

  Vec2 drag{};
  if (dragging_) {
    float r = radiusOnScreen();
    Vec2 d = p - origin_;
    float len = d.Length();
    // Beyond the radius the knob is pulled back onto the circle, along the line to the pointer.
    knob_ = len > r && len > 0 ? origin_ + d * (r / len) : p;
    drag = AxesFromDrag(origin_, p, r, deadZone);
  }

  Vec2 keys = KeyboardAxes();
  if (in.scriptedStickActive()) {
    Vec2 s = in.scriptedStick();  // exactly what the script asked for, within -1..1
    axes_ = {std::isfinite(s.x) ? std::clamp(s.x, -1.0f, 1.0f) : 0.0f, std::isfinite(s.y) ? std::clamp(s.y, -1.0f, 1.0f) : 0.0f};
  }
  else if (dragging_) axes_ = drag;
  else if (keys.x != 0 || keys.y != 0) axes_ = keys;  // raw: the diagonal is (1, 1)
  else axes_ = Shape(in.gamepadStick(), deadZone);
}

void Joystick::OnDisable() {
  dragging_ = false;
  axes_ = {};
}

}  // namespace hb
