#pragma once
// A hidden window for the pixel tests of the renderer. Without a display the
// window comes from SDL's offscreen driver, and the setting is put back after.
#include <cstdlib>

#include "platform/app/sdl/SdlWindow.h"

namespace runtime_test {

class OffscreenDriver {
 public:
  OffscreenDriver() : on_(!std::getenv("DISPLAY") && !std::getenv("SDL_VIDEODRIVER")) {
    if (on_) setenv("SDL_VIDEODRIVER", "offscreen", 1);
  }
  ~OffscreenDriver() {
    if (on_) unsetenv("SDL_VIDEODRIVER");
  }
  OffscreenDriver(const OffscreenDriver&) = delete;
  OffscreenDriver& operator=(const OffscreenDriver&) = delete;

 private:
  bool on_;
};

// False when no OpenGL context can be made here.
inline bool OpenHidden(hb::SdlWindow& window, int width, int height) {
  hb::WindowConfig wc;
  wc.width = width;
  wc.height = height;
  wc.hidden = true;
  wc.vsync = false;
  return window.Open(wc);
}

}  // namespace runtime_test
