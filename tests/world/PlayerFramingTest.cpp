// The player on the gameplay scene: the walking character with its stack on
// the back, and the follow camera framing it readably in landscape and
// portrait windows.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>

#include "OpenedWorld.h"
#include "game/checkout/Cashier.h"
#include "game/checkout/CashierWorkPlace.h"
#include "game/core/FocusCamera.h"
#include "game/core/Unlock.h"
#include "game/goods/Cart.h"
#include "game/goods/Shelf.h"
#include "game/goods/Stack.h"
#include "game/npc/CustomerSpawner.h"
#include "game/player/PlayerControl.h"
#include "game/ui/NewcomerHints.h"
#include "game/ui/UIManager.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/render/MeshRenderer.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "world/Environment.h"
#include "world/EventsSection.h"
#include "world/PlayerModel.h"
#include "world/Sections.h"

namespace {

using hb::Vec2;
using hb::Vec3;

struct PlayerScene : ::testing::Test {
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("haybrook-player-framing-" + std::to_string(::getpid()));
  std::unique_ptr<hb::Engine> engine;
  hb::SceneObject* player = nullptr;

  void SetUp() override {
    std::filesystem::remove_all(dir);
    hb::SettingsStore::Get().Open(dir.string());
    // The shop with its first corner, the checkout and the corn field open.
    world_test::StoreOpenedWorld(4, 0, {6, 3}, {16, 16});
    engine = std::make_unique<hb::Engine>();
    hb::Random::Seed(5);
    engine->System<hb::AudioSystem>();
    engine->System<hb::Input>();
    world::RegisterScenes(*engine);
    engine->LoadScene("Haybrook");
    engine->Frame(1.0 / 60);
    for (CustomerSpawner* s : engine->FindAll<CustomerSpawner>(true)) s->object()->SetActive(false);
    player = engine->FindWithTag("Player");
    ASSERT_NE(player, nullptr);
  }
  void TearDown() override {
    hb::Input::Get().SetScriptedStick({0, 0}, false);
    engine.reset();
    std::filesystem::remove_all(dir);
  }

  hb::SceneObject* Child(hb::SceneObject* parent, const std::string& name) {
    for (hb::SceneObject* c : parent->children())
      if (c->name == name) return c;
    return nullptr;
  }
};

// Each stick direction turns the character that way on screen, swings its
// legs, and keeps the stack standing upright on the frame's tray behind it.
TEST_F(PlayerScene, WalksWithTheStackOnItsBackInEveryDirection) {
  auto* motion = player->GetComponentInChildren<world::CharacterMotion>();
  ASSERT_NE(motion, nullptr);
  hb::Camera* cam = hb::Camera::main();
  ASSERT_NE(cam, nullptr);
  hb::SceneObject* holder = Child(player, "StackHolder");
  ASSERT_NE(holder, nullptr);
  hb::SceneObject* frame = Child(motion->object(), "BackpackFrame");
  ASSERT_NE(frame, nullptr);
  PlayerControl* pc = player->GetComponent<PlayerControl>();
  ASSERT_TRUE(pc && pc->cart && !pc->cart->CartPos.empty());

  // At the start the character faces the camera (the camera looks toward −z).
  EXPECT_GT(hb::Dot(player->transform.forward(), Vec3{0, 0, 1}), 0.99f);
  EXPECT_LT(hb::Dot(player->transform.forward(), cam->object()->transform.forward()), -0.5f);

  const Vec2 screen{1280, 720};
  struct Case {
    Vec2 stick;
    Vec2 screenDir;
  };
  for (const Case& c : {Case{{1, 0}, {1, 0}}, Case{{0, 1}, {0, -1}}, Case{{-1, 0}, {-1, 0}}, Case{{0, -1}, {0, 1}}}) {
    SCOPED_TRACE(testing::Message() << "stick " << c.stick.x << "," << c.stick.y);
    const Vec3 from = player->transform.position();
    hb::Input::Get().SetScriptedStick(c.stick, true);
    engine->RunFor(0.6, 1.0 / 60);
    // Both ends seen from where the camera is now: the framing moves the view
    // too, and the walk is judged on the screen the player looks at.
    Vec3 before = cam->WorldToScreen(from, screen);
    Vec3 after = cam->WorldToScreen(player->transform.position(), screen);
    Vec2 moved{after.x - before.x, after.y - before.y};
    EXPECT_GT(moved.x * c.screenDir.x + moved.y * c.screenDir.y, 8) << "the character moves the way the stick points";
    // It faces where it walks: its nose moves the same way on screen.
    Vec3 nose = cam->WorldToScreen(player->transform.position() + player->transform.forward(), screen);
    EXPECT_GT((nose.x - after.x) * c.screenDir.x + (nose.y - after.y) * c.screenDir.y, 10);
    EXPECT_GT(motion->walkWeight(), 0.6f) << "the legs swing with the speed PlayerControl sets";

    // The stack stands behind the back, upright, in two columns on the tray.
    Vec3 back = holder->transform.position() - player->transform.position();
    EXPECT_LT(hb::Dot(back, player->transform.forward()), -0.5f);
    EXPECT_GT(hb::Dot(holder->transform.rotation() * Vec3::Up(), Vec3::Up()), 0.999f);
    Vec3 slot0 = pc->cart->CartPos[0]->transform.position();
    Vec3 trayInFrame = frame->transform.rotation().Inverse() * (slot0 - frame->transform.position());
    EXPECT_NEAR(std::fabs(trayInFrame.x), 0.24f, 0.01f);
    EXPECT_NEAR(trayInFrame.y, 0.75f, 0.01f);
    EXPECT_NEAR(trayInFrame.z, -0.62f, 0.01f);
    Vec3 slot1 = frame->transform.rotation().Inverse() * (pc->cart->CartPos[1]->transform.position() - slot0);
    EXPECT_NEAR(slot1.x, -2 * trayInFrame.x, 0.01f) << "the second item stands beside the first";
    EXPECT_NEAR(slot1.y, 0, 0.01f);
    Vec3 slot2 = frame->transform.rotation().Inverse() * (pc->cart->CartPos[2]->transform.position() - slot0);
    EXPECT_NEAR(slot2.x, 0, 0.01f);
    EXPECT_GT(slot2.y, 0.2f) << "the third starts the next layer";
  }
  hb::Input::Get().SetScriptedStick({0, 0}, false);
  engine->RunFor(1.0, 1.0 / 60);
  EXPECT_LT(motion->walkWeight(), 0.05f) << "released, the character stands idle";
}

// The follow camera frames the character big enough to read, with the
// shelves, the counter and the first field's pile in view and every label
// near the player clear of the HUD's top band, in landscape and portrait, and
// again after the window changes shape while the game runs.
TEST_F(PlayerScene, TheCameraFramesTheCharacterAndTheShop) {
  // The restored game offers a shelf's pad, and the camera first looks at it
  // for a moment; the framing is what it comes back to.
  engine->RunFor(FocusCamera::instance->temporaryFocusDuration + 2.0, 1.0 / 60);
  hb::Camera* cam = hb::Camera::main();
  ASSERT_NE(cam, nullptr);
  hb::SceneObject* counter = engine->FindByName("Counter");
  ASSERT_NE(counter, nullptr);
  struct Case {
    Vec2 screen;
    float minHeightPx;
    bool pilesInView;
  };
  // One run: each case is a live resize from the one before.
  // The view backs off a little to show the shelves' counts clear of the HUD
  // together with the first field's pile (in portrait too: there the shop's
  // far side gives way to the pile), so the character is smaller than a plain
  // follow view would show it.
  for (const Case& c : {Case{{1280, 720}, 44, true}, Case{{720, 1280}, 40, true}, Case{{1280, 720}, 44, true}}) {
    SCOPED_TRACE(testing::Message() << c.screen.x << "x" << c.screen.y);
    hb::Input::Get().SetScreenSize(c.screen);
    engine->RunFor(1.5, 1.0 / 60);
    Vec3 feet = cam->WorldToScreen(player->transform.position(), c.screen);
    Vec3 head = cam->WorldToScreen(player->transform.position() + Vec3{0, 1.9f, 0}, c.screen);
    EXPECT_GT(feet.y - head.y, c.minHeightPx) << "the character reads at a glance";
    auto inView = [&](Vec3 world) {
      Vec3 s = cam->WorldToScreen(world, c.screen);
      return s.z > 0 && s.x >= 0 && s.x <= c.screen.x && s.y >= 0 && s.y <= c.screen.y;
    };
    EXPECT_TRUE(inView(player->transform.position() + Vec3{0, 2.0f, 0}));
    EXPECT_TRUE(inView(player->transform.position()));
    // The shelves inside the shop; the market stalls outside open late.
    for (Shelf* s : engine->FindAll<Shelf>()) {
      const Vec3 p = s->transform().position();
      if (std::fabs(p.x - world::kShopCenter.x) > world::kShopSize.x * 0.5f ||
          std::fabs(p.z - world::kShopCenter.z) > world::kShopSize.z * 0.5f)
        continue;
      EXPECT_TRUE(inView(p)) << s->object()->name;
    }
    for (float dx : {-1.8f, 1.8f}) EXPECT_TRUE(inView(counter->transform.position() + Vec3{dx, 1.2f, 0}));
    if (c.pilesInView) {
      // The first field's pile; the others stand further out on the farm.
      hb::SceneObject* pile = engine->FindByName("CornPile");
      ASSERT_NE(pile, nullptr);
      EXPECT_TRUE(inView(pile->transform.position()));
      // ... and, in portrait, where the bottom bar's buttons span the whole
      // width, above them.
      hb::SceneObject* bar = engine->FindByName("BottomUI");
      ASSERT_TRUE(bar);
      float barTop = 0;
      for (hb::SceneObject* b : bar->children()) {
        if (auto* rt = b->GetComponent<hb::RectTransform>(); rt && rt->laidOut && bar->activeInHierarchy())
          barTop = std::max(barTop, rt->screenRect.max.y);
      }
      if (c.screen.y > c.screen.x) {
        EXPECT_LT(cam->WorldToScreen(pile->transform.position(), c.screen).y, c.screen.y - barTop);
      }
    }
    // Every label is clear of the HUD's band, or faded out while it reaches into it.
    int clear = 0;
    for (hb::WorldText* t : engine->FindAll<hb::WorldText>()) {
      // Labels elsewhere in the world (the pads' prices) are off screen.
      if (t->text.empty() || !inView(t->transform().position())) continue;
      Vec3 top = cam->WorldToScreen(t->transform().position() + Vec3{0, t->worldHeight * 0.5f, 0}, c.screen);
      if (top.y > 0.12f * c.screen.y) {
        ++clear;
        EXPECT_TRUE(inView(t->transform().position())) << t->object()->name;
      } else {
        EXPECT_LT(t->color.a, 0.05f) << t->object()->name << " is drawn under the HUD's band";
      }
    }
    for (Shelf* s : engine->FindAll<Shelf>()) {
      hb::WorldText* count = s->object()->GetComponentInChildren<hb::WorldText>();
      ASSERT_TRUE(count);
      Vec3 top = cam->WorldToScreen(count->transform().position() + Vec3{0, count->worldHeight * 0.5f, 0}, c.screen);
      EXPECT_GT(top.y, 0.12f * c.screen.y) << s->object()->name << ": its count reads clear of the HUD";
      EXPECT_GT(count->color.a, 0.95f);
    }
    EXPECT_GE(clear, 2);
  }
}

// Serving at the checkout with a full line, the whole line and its wish
// bubbles stay on screen, under the HUD's band, in both window shapes.
TEST_F(PlayerScene, TheLineStaysInViewWhileThePlayerServes) {
  hb::Camera* cam = hb::Camera::main();
  auto* checkout = engine->FindFirst<Cashier>();
  auto* work = engine->FindFirst<CashierWorkPlace>();
  ASSERT_TRUE(cam && checkout && work);
  player->transform.SetPosition(work->transform().position());
  // A full line: every place taken.
  checkout->inLine = int32_t(checkout->linePos.size());
  for (Vec2 screen : {Vec2{1280, 720}, Vec2{720, 1280}}) {
    SCOPED_TRACE(testing::Message() << screen.x << "x" << screen.y);
    hb::Input::Get().SetScreenSize(screen);
    engine->RunFor(1.5, 1.0 / 60);
    ASSERT_TRUE(checkout->playerIsHere) << "the player stands at the work place";
    for (size_t i = 0; i < checkout->linePos.size(); ++i) {
      Vec3 place = checkout->linePos[i]->transform.position();
      Vec3 feet = cam->WorldToScreen(place, screen);
      Vec3 bubble = cam->WorldToScreen(place + Vec3{0, 3.0f, 0}, screen);
      EXPECT_LT(feet.y, screen.y) << "place " << i;
      EXPECT_GT(bubble.y, 0.12f * screen.y) << "place " << i << ": the bubble clears the HUD";
      for (Vec3 p : {feet, bubble}) EXPECT_TRUE(p.x > 0 && p.x < screen.x) << "place " << i;
    }
    Vec3 me = cam->WorldToScreen(player->transform.position() + Vec3{0, 1.0f, 0}, screen);
    EXPECT_TRUE(me.x > 0 && me.x < screen.x && me.y > 0 && me.y < screen.y);
  }
}

// Walking in front of the shop with the parked car near, no button of the
// bottom bar covers any part of the car, in both window shapes, nor (in a
// wide window, where the view shows the pads with the player's surroundings)
// any pad in view. (From each of these places a plain framing under a bar in
// the middle of a wide window leaves part of the car or an ad pad under the
// wheel or a boost button.)
TEST_F(PlayerScene, TheParkedCarAndThePadsAreNotHiddenUnderTheBottomBar) {
  engine->RunFor(FocusCamera::instance->temporaryFocusDuration + 2.0, 1.0 / 60);
  hb::Camera* cam = hb::Camera::main();
  hb::SceneObject* car = engine->FindByName("PlayerWithCar");
  hb::SceneObject* bar = engine->FindByName("BottomUI");
  ASSERT_TRUE(cam && car && bar);
  ASSERT_TRUE(bar->activeInHierarchy());
  // A box on the ground's screen bounds (y up from the bottom, as the UI's
  // rects are); false when it is out of view.
  auto onScreen = [&](Vec3 centre, Vec3 half, float height, Vec2 screen, hb::UiRect& r) {
    r = {{1e9f, 1e9f}, {-1e9f, -1e9f}};
    for (int i = 0; i < 8; ++i) {
      const Vec3 s = cam->WorldToScreen(
          centre + Vec3{i & 1 ? half.x : -half.x, i & 2 ? height : 0, i & 4 ? half.z : -half.z}, screen);
      if (s.z <= 0) return false;
      r.min = {std::min(r.min.x, s.x), std::min(r.min.y, screen.y - s.y)};
      r.max = {std::max(r.max.x, s.x), std::max(r.max.y, screen.y - s.y)};
    }
    return r.max.x > 0 && r.min.x < screen.x && r.max.y > 0 && r.min.y < screen.y;
  };
  auto coveredBy = [&](const hb::UiRect& a) -> std::string {
    for (hb::SceneObject* b : bar->children()) {
      auto* rt = b->GetComponent<hb::RectTransform>();
      if (!rt || !rt->laidOut || !b->activeSelf()) continue;
      const hb::UiRect& r = rt->screenRect;
      if (a.min.x < r.max.x && r.min.x < a.max.x && a.min.y < r.max.y && r.min.y < a.max.y) return b->name;
    }
    return "";
  };
  auto bannerTop = [&] {
    float top = 0;
    if (hb::SceneObject* banner = engine->FindByName("HouseAdBanner"))
      for (hb::SceneObject* c : banner->children())
        if (auto* rt = c->GetComponent<hb::RectTransform>(); rt && rt->laidOut)
          top = std::max(top, rt->screenRect.max.y);
    return top;
  };
  for (Vec3 from :
       {Vec3{0, 0, -7}, Vec3{-3, 0, -7}, Vec3{1, 0, -5}, Vec3{2, 0, -7}, Vec3{-4, 0, -5}, Vec3{-2, 0, -6}}) {
    player->transform.SetPosition(world::kCarParking + from);
    for (Vec2 screen : {Vec2{1280, 720}, Vec2{720, 1280}, Vec2{1920, 1080}}) {
      SCOPED_TRACE(testing::Message() << screen.x << "x" << screen.y << ", the car " << -from.x << ", " << -from.z
                                      << " from the player");
      hb::Input::Get().SetScreenSize(screen);
      engine->RunFor(2.0, 1.0 / 60);
      hb::UiRect r;
      ASSERT_TRUE(onScreen(car->transform.position(), {1.2f, 0, 2.2f}, 2.0f, screen, r)) << "the car is in view";
      EXPECT_EQ(coveredBy(r), "") << "covers the car";
      if (screen.x < screen.y) continue;
      int pads = 0;
      for (Unlock* u : engine->FindAll<Unlock>()) {
        if (!onScreen(u->transform().position(), {1.2f, 0, 1.2f}, 0.1f, screen, r)) continue;
        // What lies under the banner's line is the banner's, not the bar's.
        r.min.y = std::max(r.min.y, bannerTop());
        if (r.min.y >= r.max.y) continue;
        ++pads;
        EXPECT_EQ(coveredBy(r), "") << "covers the pad " << u->object()->name;
      }
      EXPECT_GT(pads, 0);
    }
  }
}

// A newcomer's hint over the player reads whole, clear of the screen's
// sides, in both window shapes, in the longer of the two languages: the view
// frames a label across its whole width, not just its middle. And a pad that
// shows at all shows whole, clear of the bottom bar's buttons (upright, the
// bonus crate's ad pad lay in the bottom left corner, part under the income
// boost, part off the edge).
TEST(PlayerFraming, ANewcomersHintAndThePadsNearShowWhole) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("haybrook-hint-framing-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  hb::SettingsStore::Get().Open(dir.string());
  hb::SettingsStore::Get().SetFloat("language", 0.0f);  // Vietnamese
  {
    hb::Engine engine;
    hb::Random::Seed(5);
    engine.System<hb::AudioSystem>();
    engine.System<hb::Input>();
    world::RegisterScenes(engine);
    engine.LoadScene("Haybrook");
    engine.RunFor(4.0, 1.0 / 60);
    UIManager* ui = UIManager::instance.get();
    ASSERT_TRUE(ui && ui->FirstSpinWheel);
    hb::SceneObject* free = ui->FirstSpinWheel->FindChild("FreeTurn");
    ASSERT_TRUE(free && free->GetComponent<hb::Button>());
    free->GetComponent<hb::Button>()->Click();
    engine.RunFor(10.0, 1.0 / 60);
    NewcomerHints* hints = engine.FindFirst<NewcomerHints>();
    ASSERT_TRUE(hints && hints->text && hints->showing);
    const hb::WorldText* line = hints->text.get();
    hb::Camera* cam = hb::Camera::main();
    ASSERT_TRUE(cam);
    for (Vec2 screen : {Vec2{720, 1280}, Vec2{1280, 720}, Vec2{1280, 800}}) {
      SCOPED_TRACE(testing::Message() << screen.x << "x" << screen.y);
      hb::Input::Get().SetScreenSize(screen);
      engine.RunFor(1.5, 1.0 / 60);
      const Vec2 size = hb::UiSystem::Get().MeasureText(line->text, line->font, 64);
      ASSERT_GT(size.y, 0);
      const float half = 0.5f * line->worldHeight * size.x / size.y;
      const Vec3 at = line->transform().position(), right = cam->object()->transform.right();
      const Vec3 left = cam->WorldToScreen(at - right * half, screen),
                 rightEnd = cam->WorldToScreen(at + right * half, screen);
      EXPECT_GE(std::min(left.x, rightEnd.x), 0.03f * screen.x) << "\"" << line->text << "\" runs off the side";
      EXPECT_LE(std::max(left.x, rightEnd.x), 0.97f * screen.x) << "\"" << line->text << "\" runs off the side";
      // The strip the banner keeps (and, beside it, the bar's buttons) is
      // theirs; above it a pad's tile is wholly in view and under no button.
      hb::SceneObject* bar = engine.FindByName("BottomUI");
      ASSERT_TRUE(bar && bar->activeInHierarchy());
      float stripTop = 0;
      if (hb::SceneObject* banner = engine.FindByName("HouseAdBanner"))
        for (hb::SceneObject* c : banner->children())
          if (auto* rt = c->GetComponent<hb::RectTransform>(); rt && rt->laidOut)
            stripTop = std::max(stripTop, screen.y - rt->screenRect.max.y);  // y down
      int shown = 0;
      for (Unlock* u : engine.FindAll<Unlock>()) {
        if (u->unlocked || u->minLevel > 0) continue;
        SCOPED_TRACE(u->object()->parent() ? u->object()->parent()->name : u->object()->name);
        hb::UiRect tile{{1e9f, 1e9f}, {-1e9f, -1e9f}};  // y down
        for (int i = 0; i < 4; ++i) {
          const Vec3 s = cam->WorldToScreen(
              u->transform().position() + Vec3{i & 1 ? 1.2f : -1.2f, 0, i & 2 ? 1.2f : -1.2f}, screen);
          tile.min = {std::min(tile.min.x, s.x), std::min(tile.min.y, s.y)};
          tile.max = {std::max(tile.max.x, s.x), std::max(tile.max.y, s.y)};
        }
        const bool inView = tile.max.x > 0 && tile.min.x < screen.x && tile.max.y > 0 && tile.min.y < stripTop;
        if (!inView) continue;
        ++shown;
        EXPECT_GE(tile.min.x, 0) << "a pad runs off the side";
        EXPECT_LE(tile.max.x, screen.x) << "a pad runs off the side";
        EXPECT_GE(tile.min.y, 0) << "a pad runs off the top";
        for (hb::SceneObject* b : bar->children()) {
          auto* rt = b->GetComponent<hb::RectTransform>();
          if (!rt || !rt->laidOut || !b->activeSelf()) continue;
          const hb::UiRect& r = rt->screenRect;  // y up
          const bool over = tile.min.x < r.max.x && r.min.x < tile.max.x && tile.min.y < screen.y - r.min.y &&
                            screen.y - r.max.y < std::min(tile.max.y, stripTop);
          EXPECT_FALSE(over) << b->name << " covers a pad";
        }
      }
      EXPECT_GE(shown, 2) << "the pad on offer and an ad pad";
      // The parked car shows whole above the strip or not at all (parked
      // nearer the shop, a wide start view showed its cab behind the income
      // boost and the wheel, down in the strip).
      hb::SceneObject* car = engine.FindByName("PlayerWithCar");
      ASSERT_TRUE(car);
      hb::UiRect body{{1e9f, 1e9f}, {-1e9f, -1e9f}};  // y down
      for (hb::MeshRenderer* m : car->GetComponentsInChildren<hb::MeshRenderer>()) {
        if (!m->mesh || !m->object()->activeInHierarchy()) continue;
        const Vec3 lo = m->mesh->boundsMin, hi = m->mesh->boundsMax;
        for (int i = 0; i < 8; ++i) {
          const Vec3 corner{i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z};
          const Vec3 s = cam->WorldToScreen(m->object()->transform.TransformPoint(corner), screen);
          body.min = {std::min(body.min.x, s.x), std::min(body.min.y, s.y)};
          body.max = {std::max(body.max.x, s.x), std::max(body.max.y, s.y)};
        }
      }
      ASSERT_LT(body.min.x, body.max.x);
      if (body.max.x > 0 && body.min.x < screen.x && body.max.y > 0 && body.min.y < screen.y) {
        EXPECT_LE(body.max.y, stripTop) << "the parked car peeks in at the bottom";
      }
    }
  }
  hb::SettingsStore::Get().OpenInMemory();
  std::filesystem::remove_all(dir);
}

}  // namespace
