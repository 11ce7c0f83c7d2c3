#pragma once
// A hidden window with the game's renderer, for the tests that write pictures
// for a person to look at. They run only when HB_SHOTS_DIR names a folder;
// frames are fixed 1/60 s steps, so a picture shows the same moment each run.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/WindowedRun.h"
#include "platform/app/sdl/SdlWindow.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/render/PngWriter.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/ui/UiSystem.h"

namespace shots_test {

// The folder named by HB_SHOTS_DIR, or empty: no pictures wanted.
inline std::string ShotsDir() {
  const char* dir = std::getenv("HB_SHOTS_DIR");
  return dir ? dir : "";
}

class ShotWindow {
 public:
  // The renderer hands back the mesh arrays it let go while the context
  // still lives: the shared meshes outlive this window, and the next test's
  // renderer could not draw them otherwise (the player and the pads went
  // missing from every picture after a process's first).
  ~ShotWindow() {
    if (rendering_) renderer_.Shutdown();
  }

  // Opens the window and the renderer; before the engine, as the game does.
  void Open(int width, int height) {
    hb::WindowConfig wc;
    wc.width = width;
    wc.height = height;
    wc.hidden = true;
    wc.vsync = false;
    ASSERT_TRUE(window_.Open(wc));
    ASSERT_TRUE(renderer_.Init(window_.gles()));
    rendering_ = true;
  }

  // Once the scene is loaded: the input's screen size, the UI's sprites and
  // text for the renderer.
  void Attach(hb::Engine& engine) {
    engine_ = &engine;
    w_ = window_.drawableWidth();
    h_ = window_.drawableHeight();
    engine.System<hb::Input>().SetScreenSize({float(w_), float(h_)});
    ConnectRendererImages(renderer_);
  }

  // Steps and draws n frames.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      engine_->Frame(1.0 / 60);
      hb::UiDrawList list = hb::UiSystem::Get().Build();
      renderer_.Render(*engine_, w_, h_, &list);
    }
  }

  // Writes the last frame drawn to `path` as PNG.
  void Shot(const std::string& path) {
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(renderer_.ReadPixels(w_, h_, rgba));
    ASSERT_TRUE(hb::WritePng(path, w_, h_, rgba.data()));
  }

 private:
  hb::SdlWindow window_;
  hb::GlRenderer renderer_;
  hb::Engine* engine_ = nullptr;
  int w_ = 0, h_ = 0;
  bool rendering_ = false;
};

}  // namespace shots_test
