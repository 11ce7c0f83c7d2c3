/*
 * Drains the SDL event queue into Input and tells the engine when the game should pause or go on.
 * Pump is the entry point: it converts mouse and touch positions to drawable pixels, injects
 * pointer and key events, and tracks one finger and one controller across calls. Window and app
 * events only set flags while the queue is read. Once it is empty, the stick is sampled and the
 * flags are combined into a single pause state, so what counts is how things stand at the end of
 * the pump.
 */
#include "platform/input/sdl/SdlEventPump.h"

#include "platform/core/Log.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/input/Input.h"

namespace hb {

SdlEventPump::SdlEventPump() {
  // A failure here is only logged: keyboard, mouse and touch work without controllers. The flag
  // makes the destructor quit the subsystem only if it was started.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {
    controllerInit_ = true;
  } else {
    Log::Warning(std::string("Game controllers unavailable: ") + SDL_GetError());
  }
}

SdlEventPump::~SdlEventPump() {
  // The controller has to be closed while its subsystem is still running.
  if (controller_) SDL_GameControllerClose(controller_);
  if (controllerInit_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

Key SdlEventPump::KeyFromScancode(int sc) {
  switch (sc) {
    case SDL_SCANCODE_W: return Key::W;
    case SDL_SCANCODE_A: return Key::A;
    case SDL_SCANCODE_S: return Key::S;
    case SDL_SCANCODE_D: return Key::D;
    case SDL_SCANCODE_UP: return Key::Up;
    case SDL_SCANCODE_DOWN: return Key::Down;
    case SDL_SCANCODE_LEFT: return Key::Left;
    case SDL_SCANCODE_RIGHT: return Key::Right;
    case SDL_SCANCODE_SPACE: return Key::Space;
    case SDL_SCANCODE_ESCAPE: return Key::Escape;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER: return Key::Enter;
    case SDL_SCANCODE_F1: return Key::F1;
    case SDL_SCANCODE_F2: return Key::F2;
    case SDL_SCANCODE_F3: return Key::F3;
    default: return Key::Other;
  }
}

Vec2 SdlEventPump::StickFromRaw(int16_t x, int16_t y) {
  // Raw axes run from -32768 to 32767, so the lowest value divides to slightly below -1 and needs
  // the clamp. SDL's y grows downward, hence the flip to up = +1.
  auto f = [](int16_t v) { return std::clamp(float(v) / 32767.0f, -1.0f, 1.0f); };
  return {f(x), -f(y)};
}

void SdlEventPump::SetPaused(Engine& engine, Input& input, bool paused) {
  // Pump calls this every time; only a change gets past here, so the log line and the engine's
  // notice come once per transition.
  if (paused == paused_) return;
  paused_ = paused;
  // Said in the log: a run whose keys did nothing can be told from one that
  // never had the keyboard.
  Log::Info(paused ? std::string("The window lost focus or was hidden: the game pauses and lets go of every key")
                   : std::string("The window is back: the game goes on"));
  // Done before the engine is told, so the keys and pointer are already let go when the pause goes
  // out.
  if (paused) input.ReleaseAll();  // no key stays held while we are away
  engine.SendAppPause(paused);
}

void SdlEventPump::UpdateStick(Input& input) {
  if (!controller_) {
    // Written on every pump, so the last deflection of an unplugged controller does not linger.
    input.InjectGamepadStick({});
    return;
  }
  input.InjectGamepadStick(StickFromRaw(SDL_GameControllerGetAxis(controller_, SDL_CONTROLLER_AXIS_LEFTX),
                                        SDL_GameControllerGetAxis(controller_, SDL_CONTROLLER_AXIS_LEFTY)));
}

void SdlEventPump::Pump(Engine& engine, Input& input, Vec2 scale, Vec2 drawable) {
  input.SetScreenSize(drawable);
  // Mouse events come in window coordinates: with a scale of 2, (100, 50) becomes (200, 100).
  auto px = [&](float x, float y) { return Vec2{x * scale.x, y * scale.y}; };
  SDL_Event ev;
  while (SDL_PollEvent(&ev)) {
    switch (ev.type) {
      case SDL_QUIT:
      case SDL_APP_TERMINATING:
        quit_ = true;
        break;
      // Phones and browsers send these instead of window events when the app
      // leaves or comes back to the screen.
      case SDL_APP_WILLENTERBACKGROUND: background_ = true; break;
      // Background, minimised and focus are kept as separate flags because they end separately: a
      // window restored without focus stays paused.
      case SDL_APP_DIDENTERFOREGROUND: background_ = false; break;
      case SDL_WINDOWEVENT:
        switch (ev.window.event) {
          case SDL_WINDOWEVENT_CLOSE: quit_ = true; break;
          case SDL_WINDOWEVENT_MINIMIZED:
          case SDL_WINDOWEVENT_HIDDEN: minimised_ = true; break;
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_MAXIMIZED:
          case SDL_WINDOWEVENT_SHOWN: minimised_ = false; break;
          case SDL_WINDOWEVENT_FOCUS_LOST: focusLost_ = true; break;
          case SDL_WINDOWEVENT_FOCUS_GAINED: focusLost_ = false; break;
          default: break;
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
        // SDL can also report touches as mouse events under this id; they are dropped because the
        // finger events below already cover them.
        if (ev.button.which != SDL_TOUCH_MOUSEID && ev.button.button == SDL_BUTTON_LEFT)
          input.InjectPointerDown(px(float(ev.button.x), float(ev.button.y)));
        break;
      case SDL_MOUSEBUTTONUP:
        if (ev.button.which != SDL_TOUCH_MOUSEID && ev.button.button == SDL_BUTTON_LEFT)
          input.InjectPointerUp(px(float(ev.button.x), float(ev.button.y)));
        break;
      case SDL_MOUSEMOTION:
        if (ev.motion.which != SDL_TOUCH_MOUSEID) input.InjectPointerMove(px(float(ev.motion.x), float(ev.motion.y)));
        break;
      case SDL_FINGERDOWN:
        // The first finger down owns the pointer until it lifts; others are ignored meanwhile.
        // Finger positions are fractions of the window, so they are multiplied by the drawable
        // size instead of going through px.
        if (finger_ < 0) {
          finger_ = int64_t(ev.tfinger.fingerId);
          input.InjectPointerDown({ev.tfinger.x * drawable.x, ev.tfinger.y * drawable.y});
        }
        break;
      case SDL_FINGERMOTION:
        if (int64_t(ev.tfinger.fingerId) == finger_)
          input.InjectPointerMove({ev.tfinger.x * drawable.x, ev.tfinger.y * drawable.y});
        break;
      case SDL_FINGERUP:
        if (int64_t(ev.tfinger.fingerId) == finger_) {
          input.InjectPointerUp({ev.tfinger.x * drawable.x, ev.tfinger.y * drawable.y});
          // Frees the pointer for the next finger that goes down; one already resting on the
          // screen does not take over.
          finger_ = -1;
        }
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        // Auto-repeat is skipped. The scancode goes along as the code, keeping unnamed keys apart.
        if (!ev.key.repeat)
          input.InjectKey(KeyFromScancode(ev.key.keysym.scancode), ev.type == SDL_KEYDOWN, int(ev.key.keysym.scancode));
        break;
      case SDL_CONTROLLERDEVICEADDED:
        if (!controller_) {
          // For an added device, which is a device index, but for a removed one it is an instance
          // id, so the instance id is looked up and stored for the comparison on removal.
          controller_ = SDL_GameControllerOpen(ev.cdevice.which);
          if (controller_) {
            controllerId_ = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller_));
            // SDL may return no name, and building a string from null is undefined.
            Log::Info(std::string("Game controller: ") + (SDL_GameControllerName(controller_) ?: "unnamed"));
          }
        }
        break;
      case SDL_CONTROLLERDEVICEREMOVED:
        // Unplugging some other device must not close the one in use.
        if (controller_ && ev.cdevice.which == controllerId_) {
          SDL_GameControllerClose(controller_);
          controller_ = nullptr;
          controllerId_ = -1;
        }
        break;
      default:
        break;
    }
  }
  // Sampled after the events, so a controller opened or closed in this pump is already accounted
  // for.
  UpdateStick(input);
  // Comes last so that ReleaseAll also clears what this pump injected, the stick included. Focus
  // lost and regained within one pump causes no pause.
  SetPaused(engine, input, minimised_ || focusLost_ || background_);
}

}  // namespace hb
