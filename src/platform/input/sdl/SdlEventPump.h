#pragma once
// Reads the window's SDL events once a frame and feeds them to Input (mouse,
// touch, keys, the game controllers' left stick) and to the engine: "app
// paused" (true) once when the window is minimised or hidden, loses the focus
// or the app goes to the background, (false) once when all of that is over;
// quit when the window is closed or the system ends the app.
#include <cstdint>

#include "platform/core/Math.h"

typedef struct _SDL_GameController SDL_GameController;

namespace hb {

class Engine;
class Input;
enum class Key;

class SdlEventPump {
 public:
  SdlEventPump();
  ~SdlEventPump();
  // Drains the queue. `pixelScale` turns window units into drawable pixels.
  void Pump(Engine& engine, Input& input, Vec2 pixelScale, Vec2 drawableSize);
  bool quitRequested() const { return quit_; }
  bool paused() const { return paused_; }

  // The name-less key mapping, exposed for tests.
  static Key KeyFromScancode(int scancode);
  // Stick axis values (-32768..32767, y down) to x right / y up in -1..1.
  static Vec2 StickFromRaw(int16_t x, int16_t y);

 private:
  void SetPaused(Engine& engine, Input& input, bool paused);
  void UpdateStick(Input& input);

  bool quit_ = false;
  bool paused_ = false;
  bool minimised_ = false, focusLost_ = false, background_ = false;
  int64_t finger_ = -1;  // the touch that acts as the pointer
  SDL_GameController* controller_ = nullptr;
  int32_t controllerId_ = -1;
  bool controllerInit_ = false;
};

}  // namespace hb
