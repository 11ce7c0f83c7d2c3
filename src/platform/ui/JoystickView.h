#pragma once
// The floating stick on screen: a base circle where the pointer went down and
// a knob under the finger, drawn on an overlay canvas while the joystick is
// held and hidden when it is let go. It only shows the joystick's state; it
// takes no presses itself.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/Image.h"

namespace hb {

class Canvas;
class Joystick;

class JoystickView : public Component {
 public:
  Ref<Joystick> joystick;  // none: the first joystick in the scene, looked up when needed
  Ref<Canvas> canvas;
  Ref<Image> base, rim, knob;  // the rim is a lighter disc just inside the base
  float baseScale = 1.25f;  // base radius over the stick's full-deflection radius
  float knobScale = 0.5f;   // knob radius over the same

  void LateUpdate() override;

  // An overlay canvas with the view on it (base and knob hidden until held).
  static JoystickView* Make(int sortingOrder = 50);
};

}  // namespace hb
