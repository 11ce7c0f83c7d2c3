#pragma once
// The game window and its OpenGL context: 3.3 core first, OpenGL ES 3.0 when
// the desktop profile is not offered. High-DPI aware and resizable; sizes the
// renderer needs are the drawable's (real pixels).
#include <string>

#include "platform/core/Math.h"

struct SDL_Window;

namespace hb {

struct WindowConfig {
  std::string title = "Haybrook";
  int width = 1280, height = 720;
  bool vsync = true;
  bool hidden = false;  // screenshots under a real display need no visible window
};

class SdlWindow {
 public:
  ~SdlWindow();
  // Whether a window can be shown: a display (DISPLAY or WAYLAND_DISPLAY), or
  // a video driver asked for by name (SDL_VIDEODRIVER=offscreen, say).
  // Without either SDL would fall back to drawing nowhere.
  static bool DisplayAvailable();
  // Opens the window and makes the context current with its functions loaded.
  // False (with the reason logged) when no window or context could be made.
  bool Open(const WindowConfig& config);
  void Close();
  void Swap();
  bool isOpen() const { return window_ != nullptr; }
  bool gles() const { return gles_; }
  int drawableWidth() const;
  int drawableHeight() const;
  // Drawable pixels per window unit (2 on a high-DPI screen).
  Vec2 pixelScale() const;
  SDL_Window* handle() const { return window_; }
  unsigned windowId() const;

 private:
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  bool gles_ = false;
  bool videoInit_ = false;
};

}  // namespace hb
