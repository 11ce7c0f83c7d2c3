/*
 * Opens an SDL window with a current OpenGL context, presents frames and reports sizes in real
 * pixels. Open tries each context profile in turn and keeps the first whose functions load,
 * recording whether it was the ES one. The size, scale and id queries and Swap work from the
 * window handle and fall back to neutral values or do nothing while it is null. Close releases
 * what Open made and also serves as its failure path and as the destructor.
 */
#include "platform/app/sdl/SdlWindow.h"

#include <SDL.h>

#include <cstdlib>
#include <string>

#include "platform/core/Log.h"
#include "platform/render/gl/GlApi.h"

namespace hb {

SdlWindow::~SdlWindow() { Close(); }

bool SdlWindow::DisplayAvailable() {
  // A variable that is set but empty counts as not set.
  for (const char* name : {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* v = std::getenv(name);
    if (v && *v) return true;
  }
  return false;
}

bool SdlWindow::Open(const WindowConfig& config) {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
      Log::Error(std::string("Cannot start the video system: ") + SDL_GetError());
      return false;
    }
    // Set only when this object started the video system, so Close leaves alone one that was
    // already running.
    videoInit_ = true;
  }
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (config.hidden) flags |= SDL_WINDOW_HIDDEN;

  struct Attempt {
    int profile, major, minor;
    bool gles;
    const char* name;
  };
  const Attempt attempts[] = {{SDL_GL_CONTEXT_PROFILE_CORE, 3, 3, false, "OpenGL 3.3 core"},
                              {SDL_GL_CONTEXT_PROFILE_ES, 3, 0, true, "OpenGL ES 3.0"}};
  // HB_FORCE_GLES=1 skips the desktop profile, to try the ES path (as a phone
  // or browser build would run it) on a desktop.
  const char* forceEs = std::getenv("HB_FORCE_GLES");
  // Empty and "0" both mean off, so HB_FORCE_GLES=0 still tries the desktop profile first.
  const bool esOnly = forceEs && *forceEs && std::string(forceEs) != "0";
  if (esOnly) Log::Info("HB_FORCE_GLES is set: trying OpenGL ES 3.0 only");
  for (const Attempt& a : attempts) {
    if (esOnly && !a.gles) continue;
    // SDL reads these attributes when it creates the window, so they are set before it and each
    // attempt makes a new window. The reset drops what the previous attempt asked for.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, a.profile);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, a.major);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, a.minor);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    // The renderer draws into its own multisampled target, so the window needs none.
    window_ = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, config.width,
                               config.height, flags);
    if (!window_) {
      Log::Warning(std::string("Cannot open a window for ") + a.name + ": " + SDL_GetError());
      continue;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
      Log::Warning(std::string("No ") + a.name + " context: " + SDL_GetError());
      SDL_DestroyWindow(window_);
      window_ = nullptr;
      continue;
    }
    SDL_GL_MakeCurrent(window_, context_);
    // Runs after the context is made current, since on some platforms function addresses are valid
    // only for the current context.
    if (!gl::Load(SDL_GL_GetProcAddress)) {
      Log::Warning(std::string("Incomplete ") + a.name + " context");
      SDL_GL_DeleteContext(context_);
      SDL_DestroyWindow(window_);
      context_ = nullptr;
      window_ = nullptr;
      continue;
    }
    gles_ = a.gles;
    break;
  }
  // Every failed attempt leaves the window null, so null here means that none succeeded.
  if (!window_) {
    Log::Error("No OpenGL context could be made");
    Close();
    return false;
  }
  // Adaptive vsync first (no stutter when a frame is late), plain vsync next.
  if (config.vsync) {
    // A nonzero result means the driver has no adaptive vsync.
    if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
  } else {
    SDL_GL_SetSwapInterval(0);
  }
  return true;
}

void SdlWindow::Close() {
  // The context goes before its window, and the cleared fields make a repeated call harmless.
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  context_ = nullptr;
  window_ = nullptr;
  if (videoInit_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  videoInit_ = false;
}

void SdlWindow::Swap() {
  if (window_) SDL_GL_SwapWindow(window_);
}

int SdlWindow::drawableWidth() const {
  int w = 0, h = 0;
  if (window_) SDL_GL_GetDrawableSize(window_, &w, &h);
  return w;
}

int SdlWindow::drawableHeight() const {
  int w = 0, h = 0;
  if (window_) SDL_GL_GetDrawableSize(window_, &w, &h);
  return h;
}

Vec2 SdlWindow::pixelScale() const {
  if (!window_) return {1, 1};
  int w = 0, h = 0, dw = 0, dh = 0;
  SDL_GetWindowSize(window_, &w, &h);
  SDL_GL_GetDrawableSize(window_, &dw, &dh);
  // A 1280-unit window with 2560 drawable pixels gives 2; a zero size gives 1 instead of dividing
  // by zero.
  return {w > 0 ? float(dw) / float(w) : 1.0f, h > 0 ? float(dh) / float(h) : 1.0f};
}

unsigned SdlWindow::windowId() const { return window_ ? SDL_GetWindowID(window_) : 0; }

}  // namespace hb
