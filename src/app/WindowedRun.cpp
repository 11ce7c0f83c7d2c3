#include "app/WindowedRun.h"

#include "app/Autoplay.h"
#include "app/AutoplayEvents.h"
#include "app/HeadlessRun.h"
#include "app/Options.h"
#include "app/StateSummary.h"
#include "app/Timeline.h"
#include "platform/app/HouseAds.h"
#include "platform/core/Log.h"

#ifndef HB_WINDOWED

int RunWindowed(const Options&) {
  hb::Log::Error("This build has no window: run with --headless");
  return 1;
}

#else

#include <SDL.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <thread>

#include "platform/app/Application.h"
#include "platform/app/sdl/SdlWindow.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/sdl/SdlAudioBackend.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/input/sdl/SdlEventPump.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/PngWriter.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "world/MenuScenes.h"
#include "world/Sections.h"
#include "world/Sounds.h"

#if __has_include("platform/ui/sdl/SdlTextRasterizer.h")
#include "platform/ui/sdl/SdlTextRasterizer.h"
#define HB_HAS_SDL_TEXT 1
#endif

void ConnectRendererImages(hb::GlRenderer& renderer) {
  renderer.images.sprite = [](const std::string& name, hb::RenderImageSources::Region& r) {
    const hb::SpriteRef* s = hb::UiSystem::Get().atlas.Find(name);
    if (!s) return false;
    r = {s->image, s->uvMin, s->uvMax};
    return true;
  };
  renderer.images.pages = [] { return std::vector<hb::UiImagePtr>{hb::UiSystem::Get().atlas.page()}; };
  renderer.images.text = [](const hb::WorldText& t, hb::RenderImageSources::Region& r) {
    // Rasterised at a fixed pixel height; the quad is sized in world units.
    hb::FontPtr font = t.font ? t.font : hb::Fonts::Outlined();
    r.image = hb::UiSystem::Get().RasterizeText(t.text, font, 48, hb::Color{1, 1, 1, 1});
    r.uvMin = {0, 0};
    r.uvMax = {1, 1};
    return r.image != nullptr;
  };
#ifdef HB_HAS_SDL_TEXT
  hb::UiSystem::Get().SetTextRasterizer(hb::CreateSdlTextRasterizer());
#endif
}

// Large one-off buffers (the sprite page's pixels before upload, the
// terrain's maps and build buffers) go back to the system when freed. glibc
// otherwise raises its mmap threshold to the largest block freed so far (the
// 4 MB sprite page at the first frame), and each later block below that,
// once freed, stays resident in the heap for the game's life. The heap's top
// is still kept up to 4 MB, so the renderer's per-frame blocks are not handed
// back and faulted in again every frame.
static void LetLargeBlocksGoBack() {
#if defined(__GLIBC__)
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  mallopt(M_TRIM_THRESHOLD, 4 * 1024 * 1024);
#endif
}

int RunWindowed(const Options& o) {
  LetLargeBlocksGoBack();
  const bool screenshotRun = !o.screenshot.empty();
  if (!hb::SdlWindow::DisplayAvailable()) {
    // Before anything else is logged, so this is the one line the player reads.
    std::fprintf(stderr,
                 "haybrook: no display to open a window on; run with --headless, or from a desktop session "
                 "(DISPLAY or WAYLAND_DISPLAY)\n");
    return 1;
  }
  hb::Log::SetEchoInfo(!o.quiet);
  if (!SetUpServices(o)) return 1;
  hb::Engine engine;
  if (o.seedGiven || screenshotRun) hb::Random::Seed(o.seed);
  world::DebugPanel::fixedStep = screenshotRun ? 1.0 / 60.0 : 0;
  world::RegisterScenes(engine);

  hb::SdlWindow window;
  hb::WindowConfig wc;
  wc.width = o.width;
  wc.height = o.height;
  wc.vsync = !screenshotRun;
  if (!window.Open(wc)) return 1;
  hb::GlRenderer renderer;
  if (!renderer.Init(window.gles())) {
    hb::Log::Error("The renderer could not start");
    return 1;
  }
  ConnectRendererImages(renderer);
  engine.System<hb::AudioSystem>().SetBackend(hb::MakeSdlAudioBackend());
  world::PrepareSoundsInBackground(engine.System<hb::AudioSystem>());
  // A window shows ads as cards the player sits through; headless runs skip them.
  hb::ads::HouseAds::Get().presentCards = true;
  hb::Input& input = engine.System<hb::Input>();
  if (!o.inputFile.empty() && !input.LoadReplay(o.inputFile))
    hb::Log::Error("Cannot read the input file " + o.inputFile);

  // Screenshots and the bot go straight to the game; the bot does not press menu buttons yet.
  std::string scene = !o.scene.empty() ? o.scene : (screenshotRun || o.autoplay) ? "Haybrook" : "splash";
  engine.LoadScene(scene);

  hb::SdlEventPump pump;
  hb::UiDrawList drawList;
  const int fps = hb::Application::targetFrameRate > 0 ? hb::Application::targetFrameRate : 60;
  const auto frameBudget = std::chrono::duration<double>(1.0 / fps);
  auto last = std::chrono::steady_clock::now();
  auto start = last;
  constexpr int kWarmFrames = 10;
  int frame = 0, exitCode = 0;
  bool autoplayStarted = false;
  bool timelineStarted = false;
  while (true) {
    auto now = std::chrono::steady_clock::now();
    double realDt = std::chrono::duration<double>(now - last).count();
    last = now;

    pump.Pump(engine, input, window.pixelScale(), {float(window.drawableWidth()), float(window.drawableHeight())});
    if (pump.quitRequested() || engine.quitRequested()) {
      engine.SendAppQuit();
      break;
    }

    engine.Frame(screenshotRun || frame == 0 ? 1.0 / 60.0 : realDt);
    ++frame;
    // The bot joins once the gameplay scene is loaded (at once, or after the
    // menus, through which it presses its way: consent, then the start control).
    if (o.autoplay && !autoplayStarted && !engine.GetSceneByName("Haybrook")) PressThroughMenus(engine);
    if (o.autoplay && !autoplayStarted && engine.GetSceneByName("Haybrook")) {
      AutoplayBot::ignoredWords = o.autoplayIgnore;
      StartAutoplay(engine);
      autoplayStarted = true;
    }
    if (!o.timeline.empty() && !timelineStarted && engine.GetSceneByName("Haybrook")) {
      timelineStarted = true;
      if (!StartTimeline(engine, o.timeline, true)) exitCode = 2;
    }

    const int w = window.drawableWidth(), h = window.drawableHeight();
    // The sprites painted so far are packed tighter before the renderer
    // takes the page (after that this costs nothing).
    hb::UiSystem::Get().atlas.Repack();
    drawList = hb::UiSystem::Get().Build();
    renderer.Render(engine, w, h, &drawList);

    if (screenshotRun && frame >= std::max(1, o.frames)) {
      std::vector<uint8_t> rgba;
      if (!renderer.ReadPixels(w, h, rgba) || !hb::WritePng(o.screenshot, w, h, rgba.data())) exitCode = 2;
      engine.SendAppQuit();
      break;
    }
    window.Swap();
    if (frame == 1) {
      // Scripted input (tests, xdotool) waits for this line: before it the
      // window may exist while the first frame is still being built.
      hb::Log::Info("First frame presented");
      start = std::chrono::steady_clock::now();
    }
    // The frame after the first is slow too (the world's first full draw, the
    // HUD's first texts): seconds on a loaded machine, during which a key
    // pressed and released counts for one frame only. This line says the
    // frames flow, and what the start cost.
    if (frame == kWarmFrames) {
      char buf[96];
      std::snprintf(buf, sizeof buf, "%d frames presented; frames 2 to %d took %.2f s", kWarmFrames, kWarmFrames,
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
      hb::Log::Info(buf);
    }
    if (!screenshotRun && o.seconds > 0 &&
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() >= o.seconds) {
      engine.SendAppQuit();
      break;
    }
    // Vsync may be off or ignored (offscreen drivers): keep to the frame rate.
    if (!screenshotRun) {
      auto spent = std::chrono::steady_clock::now() - now;
      if (spent < frameBudget) std::this_thread::sleep_for(frameBudget - spent);
    }
  }
  if (!o.stateOut.empty()) {
    nlohmann::json summary = BuildStateSummary(engine, engine.GetSceneByName("Haybrook") != nullptr);
    if (!WriteStateSummary(summary, o.stateOut)) exitCode = exitCode ? exitCode : 1;
  }
  hb::Log::CloseFile();
  renderer.restoreImagesOnShutdown = false;  // the program ends here: nothing draws them again
  renderer.Shutdown();
  window.Close();
  return exitCode;
}

#endif
