// Pictures of the hired help for a person to look at: a farm worker asleep
// with its Zs and the slap button, and the hired cashier asleep at her till.
// Runs only when HB_SHOTS_DIR names a folder to write them to.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "game/core/GameData.h"
#include "game/core/GameManager.h"
#include "game/npc/AIController.h"
#include "game/player/NewPlayer.h"
#include "game/player/PlayerControl.h"
#include "platform/app/sdl/SdlWindow.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/render/PngWriter.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#if __has_include("platform/ui/sdl/SdlTextRasterizer.h")
#include "platform/ui/sdl/SdlTextRasterizer.h"
#define HB_HAS_SDL_TEXT 1
#endif
#include "world/Sections.h"

namespace {

TEST(WorkerShots, WritesThePicturesWhenAsked) {
  const char* dir = std::getenv("HB_SHOTS_DIR");
  if (!dir || !*dir) GTEST_SKIP() << "set HB_SHOTS_DIR to write the pictures";
  hb::SdlWindow window;
  hb::WindowConfig wc;
  wc.width = 1280;
  wc.height = 720;
  wc.hidden = true;
  wc.vsync = false;
  ASSERT_TRUE(window.Open(wc));
  hb::GlRenderer renderer;
  ASSERT_TRUE(renderer.Init(window.gles()));
  hb::SettingsStore::Get().OpenInMemory();
  {
    // The corn field, the shop and the tomato field open, the field hand
    // hired, and the hired cashier at her till.
    GameData r;
    for (int i = 0; i < 11; ++i) r.shopUnlocked.push_back(i);
    r.currentUnlocked = 11;
    r.videoAdShopUnlocked = {0};
    r.level = 3;
    r.firstRolled = true;
    r.freeSpinTime = 1e6f;
    r.timeQuit = GameData::FormatTimeQuit(GameData::Now());
    r.status = {-1};
    hb::SettingsStore::Get().SetString("GameData", r.ToJson());
  }
  hb::Engine engine;
  hb::Random::Seed(4);
  world::RegisterScenes(engine);
  engine.LoadScene("Haybrook");
  engine.Frame(1.0 / 60);  // the scene is built; its components start next frame
  if (GameManager* gm = GameManager::instance.get()) gm->firstRolled = true;  // no first-run wheel over the pictures
  const int w = window.drawableWidth(), h = window.drawableHeight();
  engine.System<hb::Input>().SetScreenSize({float(w), float(h)});
  renderer.images.sprite = [](const std::string& name, hb::RenderImageSources::Region& r) {
    const hb::SpriteRef* s = hb::UiSystem::Get().atlas.Find(name);
    if (!s) return false;
    r = {s->image, s->uvMin, s->uvMax};
    return true;
  };
  renderer.images.text = [](const hb::WorldText& t, hb::RenderImageSources::Region& r) {
    hb::FontPtr font = t.font ? t.font : hb::Fonts::Outlined();
    r.image = hb::UiSystem::Get().RasterizeText(t.text, font, 48, hb::Color{1, 1, 1, 1});
    r.uvMin = {0, 0};
    r.uvMax = {1, 1};
    return r.image != nullptr;
  };
#ifdef HB_HAS_SDL_TEXT
  hb::UiSystem::Get().SetTextRasterizer(hb::CreateSdlTextRasterizer());
#endif
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) {
      engine.Frame(1.0 / 60);
      hb::UiDrawList list = hb::UiSystem::Get().Build();
      renderer.Render(engine, w, h, &list);
    }
  };
  auto shot = [&](const std::string& name) {
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(renderer.ReadPixels(w, h, rgba));
    ASSERT_TRUE(hb::WritePng(std::string(dir) + "/" + name, w, h, rgba.data()));
  };
  // Past the focus camera's look at the pad on offer.
  frames(400);
  hb::SceneObject* player = engine.FindByName("Player");
  ASSERT_TRUE(player);
  AIController* hand = engine.FindByName("Area_FieldWorker")->child(0)->GetComponentInChildren<AIController>();
  ASSERT_TRUE(hand);
  hand->StopFarmerWork();
  frames(10);
  // The player walks up beside the sleeper: into its slap zone.
  player->transform.SetPosition(hand->transform().position() + hb::Vec3{1.0f, 0, 0.6f});
  frames(70);
  shot("nap_hint.png");  // the one-time hint, down
  frames(400);
  shot("worker_asleep.png");

  NewPlayer* cashier = engine.FindFirst<NewPlayer>();
  ASSERT_TRUE(cashier);
  cashier->StopCashierWork();
  player->transform.SetPosition(cashier->transform().position() + hb::Vec3{-1.2f, 0, 0.8f});
  frames(80);
  shot("cashier_asleep.png");
}

}  // namespace
