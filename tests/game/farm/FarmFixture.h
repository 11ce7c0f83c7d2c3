#pragma once
// Small farm scenes: a game manager, the player with its stack, a pile, and
// plots, pens and factories built in code. The progress ring is a two-level
// template (a root and the fill image on its first child), and experience
// flights are recorded instead of flown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../goods/GoodsFixture.h"
#include "game/farm/FarmSlot.h"
#include "game/player/PlayerControl.h"
#include "platform/anim/Animator.h"
#include "platform/input/Input.h"
#include "platform/input/Joystick.h"
#include "platform/physics/CharacterMover.h"
#include "platform/physics/TriggerVolume.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Image.h"

namespace farm_test {

using goods_test::GoodsFixture;

struct ExpFlight {
  float amount;
  hb::Transform* start;
};

class FarmFixture : public GoodsFixture {
 protected:
  GameManager* gm = nullptr;
  PlayerControl* pc = nullptr;
  std::vector<ExpFlight> expFlights;

  void SetUp() override {
    GoodsFixture::SetUp();
    hb::SettingsStore::Get().OpenInMemory();
    GameManager::expEffect = [this](float a, hb::Transform* t) { expFlights.push_back({a, t}); };
    FarmSlot::timerTemplate = hb::Template("Ring", [](hb::SceneObject& root) {
      hb::SceneObject* fill = hb::Engine::Get().CreateObject("Fill", &root);
      fill->AddComponent<hb::Image>()->fillMethod = hb::ImageFill::Radial;
    });
    gm = e.CreateObject("GameManager")->AddComponent<GameManager>();
    auto* joy = e.CreateObject("Joystick")->AddComponent<hb::Joystick>();
    hb::SceneObject* p = e.CreateObject("Player");
    p->SetTag("Player");
    p->transform.SetPosition({40, 0, 40});
    auto* mover = p->AddComponent<hb::CharacterMover>();
    p->AddComponent<hb::CapsuleVolume>(0.5f, 2.0f, hb::Vec3{0, 1, 0});
    Cart* cart = p->AddComponent<Cart>();
    cart->CartPos = MakeSlots(e.CreateObject("Stack", p), 40, {0, world::kItemStackStep, 0});
    pc = p->AddComponent<PlayerControl>();
    pc->_characterController = mover;
    pc->_joystick = joy;
    pc->cart = cart;
    pc->animator = p->AddComponent<hb::Animator>();
  }

  void TearDown() override {
    GameManager::expEffect = nullptr;
    FarmSlot::timerTemplate = {};
    DataManager::sources.readyPlots = nullptr;
  }

  Cart* cart() { return pc->cart.get(); }
  // A farm pile: 16 display slots and room for 16.
  Stack* MakePile(int32_t id, int32_t count, int slots = 16, hb::Vec3 at = {5, 0, 0}) {
    Stack* s = GoodsFixture::MakePile(id, count, slots, at);
    s->stackLimit = 16;
    return s;
  }
  // A finger on the screen, away from any control.
  void Finger(bool down) {
    if (down)
      hb::Input::Get().InjectPointerDown({900, 100});
    else
      hb::Input::Get().InjectPointerUp({900, 100});
  }
  hb::SceneObject* player() { return pc->object(); }
  // Puts the player somewhere (a test shortcut for walking there).
  void PutAt(hb::Vec3 p) { player()->transform.SetPosition(p); }
  void Away() { PutAt({40, 0, 40}); }

  // A place at `at` with a trigger box, `models` product models (crops with
  // a sway child) and, for plots with fruit, two fruits per crop.
  FarmSlot* MakePlace(const std::string& name, hb::Vec3 at, int32_t product, std::vector<int32_t> materials,
                      int models, Stack* pile) {
    hb::SceneObject* o = e.CreateObject(name);
    o->transform.SetPosition(at);
    o->SetTag("Farm");
    o->AddComponent<hb::BoxVolume>(hb::Vec3{2, 2, 2}, hb::Vec3{0, 1, 0});
    e.CreateObject("Anchor", o);
    auto* f = o->AddComponent<FarmSlot>();
    f->goodsTemplate = world::GoodsById(product)->itemTemplate;
    f->materialsNeeded = std::move(materials);
    f->stack = pile;
    f->feedMax = 2;
    f->plantTime = 1.5f;
    f->growTime = 10;
    f->harvestTime = 1.5f;
    for (int i = 0; i < models; ++i) {
      hb::SceneObject* m = e.CreateObject("Crop" + std::to_string(i), o);
      m->transform.localPosition = {0.4f * float(i), 0, 0};
      e.CreateObject("Plant", m);
      m->SetActive(false);
      f->products.emplace_back(m);
      for (int k = 0; k < 2; ++k) f->fruits.emplace_back(e.CreateObject("Fruit", m->child(0)));
    }
    f->matPlace = MakeMatPlace(o, 3);
    return f;
  }

  FarmSlot* MakePlot(Stack* pile, hb::Vec3 at = {}) {
    FarmSlot* f = MakePlace("Plot", at, world::kCorn, {}, 4, pile);
    f->isFarm = true;
    return f;
  }

  // Fills the player's stack with `n` items of product `id` from slot `from` on.
  void Carry(int32_t id, int n, int from = 0) {
    for (int i = 0; i < n; ++i) Give(cart(), id, from + i);
  }

  // Runs until `pred` holds or `limit` seconds pass; true when it held.
  template <class P>
  bool RunUntil(P pred, double limit) {
    for (double t = 0; t < limit; t += 1.0 / 60) {
      if (pred()) return true;
      Frames(1);
    }
    return pred();
  }
};

}  // namespace farm_test
