// A world label marked to draw on top shows through what stands in front of
// it; an ordinary one is hidden by it.
#include <gtest/gtest.h>

#include <cstdlib>

#include "HiddenGlWindow.h"
#include "platform/app/sdl/SdlWindow.h"
#include "platform/core/Engine.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/ui/Text.h"

namespace {

TEST(WorldTextOnTop, ShowsThroughTheMeshInFrontOnlyWhenAsked) {
  runtime_test::OffscreenDriver driver;
  hb::SdlWindow window;
  // The driver is declared before the window, so it is destroyed after it. A machine with no GL
  // context skips here instead of failing.
  if (!runtime_test::OpenHidden(window, 160, 120)) GTEST_SKIP() << "No OpenGL context can be made here";
  hb::GlRenderer renderer;
  ASSERT_TRUE(renderer.Init(window.gles()));
  // Every text is a plain magenta card.
  auto card = std::make_shared<hb::UiImage>();
  card->width = card->height = 4;
  // Zero fill leaves green at 0; the loop then raises red, blue and alpha to 255, which gives
  // opaque magenta.
  card->rgba.assign(4 * 4 * 4, 0);
  for (size_t i = 0; i < card->rgba.size(); i += 4) {
    card->rgba[i] = 255;
    card->rgba[i + 2] = 255;
    card->rgba[i + 3] = 255;
  }
  // Returning the same card for any text keeps fonts out of the result, so the centre pixel
  // depends only on depth and the flag.
  renderer.images.text = [card](const hb::WorldText&, hb::RenderImageSources::Region& r) {
    r.image = card;
    return true;
  };

  hb::Engine engine;
  hb::SceneObject* cam = engine.CreateObject("Camera");
  cam->AddComponent<hb::Camera>()->fieldOfView = 40;
  hb::SceneObject* box = engine.CreateObject("Box");
  box->transform.localPosition = {0, 0, 6};
  box->transform.localScale = {5, 5, 1};
  box->AddComponent<hb::MeshRenderer>(hb::Meshes::Box(), hb::Color{0.2f, 0.8f, 0.2f, 1});
  hb::SceneObject* label = engine.CreateObject("Label");
  // On the box's axis but at z 12 against its 6, so the box covers the label from the camera.
  label->transform.localPosition = {0, 0, 12};
  auto* text = label->AddComponent<hb::WorldText>();
  text->text = "x6";
  text->worldHeight = 2;

  const int w = window.drawableWidth(), h = window.drawableHeight();
  // Runs a frame before drawing so the latest flag or active change is in the picture. At 160 by
  // 120 the centre pixel starts at byte (60 * 160 + 80) * 4 = 38720. The green box fails the red
  // and blue thresholds.
  auto centreIsMagenta = [&] {
    engine.Frame(1.0 / 60);
    renderer.Render(engine, w, h, nullptr);
    std::vector<uint8_t> rgba;
    EXPECT_TRUE(renderer.ReadPixels(w, h, rgba));
    const uint8_t* p = &rgba[(size_t(h / 2) * w + w / 2) * 4];
    return p[0] > 200 && p[1] < 80 && p[2] > 200;
  };
  text->drawOnTop = false;
  EXPECT_FALSE(centreIsMagenta()) << "the box hides an ordinary label";
  text->drawOnTop = true;
  EXPECT_TRUE(centreIsMagenta()) << "a label drawn on top shows through the box";
  // With the box gone, an ordinary label must appear, so the first check failed to find magenta
  // because of the box.
  box->SetActive(false);
  text->drawOnTop = false;
  EXPECT_TRUE(centreIsMagenta()) << "with nothing in front, the label shows either way";
}

}  // namespace
