/*
 * Builds a fresh engine for each test and fills it with scene objects that the tests drive by
 * hand. SetUp installs the sound manager first, then a test calls the Make helpers, changes counts
 * or starts transfers, and steps time with Frames or Seconds. The counting helpers then read the
 * result back from the scene tree. The Make helpers share the engine and return raw pointers to
 * components owned by their scene objects, so a pointer must not be used once its object is
 * destroyed.
 */
#pragma once
// Small scenes for the goods tests: carts with slots, piles, shelves with a
// drop place, and a sound manager whose slots 7 and 8 leave countable emitters.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/core/DataManager.h"
#include "game/core/GameManager.h"
#include "game/goods/Cart.h"
#include "game/goods/MatPlace.h"
#include "game/goods/Product.h"
#include "game/goods/Shelf.h"
#include "game/goods/Stack.h"
#include "game/shell/SoundManager.h"
#include "platform/core/Engine.h"
#include "world/GoodsCatalog.h"

namespace goods_test {

class GoodsFixture : public ::testing::Test {
 protected:
  // GoogleTest constructs a new fixture per test, so no object carries over from one test to the
  // next.
  hb::Engine e;

  // A derived fixture that overrides this must call it too, or its scene has no sound manager.
  void SetUp() override {
    hb::Random::Seed(7);
    auto* sm = e.CreateObject("Sound")->AddComponent<SoundManager>();
    for (int i = 0; i < 13; ++i) {
      auto clip = std::make_shared<hb::AudioClip>();
      clip->name = i == 7 ? "pickup" : i == 8 ? "drop" : "slot" + std::to_string(i);
      clip->samples.assign(441, 0.0f);
      sm->sounds.push_back(clip);
    }
  }

  // Fixed steps make timings exact: 3 frames are 0.05 s.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) e.Frame(1.0 / 60.0);
  }
  void Seconds(double s) { e.RunFor(s); }

  int CountNamed(const std::string& name) {
    int n = 0;
    e.ForEachObject([&](hb::SceneObject* o) {
      if (o->name == name && o->alive()) ++n;
    });
    return n;
  }

  // Slot i sits at step * i in the parent's local space: with a step of 0.5 along x, slot 3 is at
  // 1.5. Being static, it reaches the engine through Engine::Get() instead of the member.
  static std::vector<hb::Ref<hb::SceneObject>> MakeSlots(hb::SceneObject* parent, int n, hb::Vec3 step) {
    std::vector<hb::Ref<hb::SceneObject>> slots;
    for (int i = 0; i < n; ++i) {
      hb::SceneObject* s = hb::Engine::Get().CreateObject("slot" + std::to_string(i), parent);
      s->transform.localPosition = step * float(i);
      slots.emplace_back(s);
    }
    return slots;
  }

  Cart* MakeCart(const std::string& name, int slots, hb::Vec3 at = {}) {
    hb::SceneObject* o = e.CreateObject(name);
    o->transform.SetPosition(at);
    auto* c = o->AddComponent<Cart>();
    c->CartPos = MakeSlots(e.CreateObject("holder", o), slots, {0, world::kItemStackStep, 0});
    return c;
  }

  // Puts an item of product `id` straight into slot `i` (a stack prepared by the scene).
  hb::SceneObject* Give(Cart* c, int32_t id, int i) {
    // The index is unchecked, so i must be below the cart's slot count.
    hb::SceneObject* slot = c->CartPos[size_t(i)].get();
    hb::SceneObject* item = hb::Instantiate(world::GoodsById(id)->itemTemplate, slot->transform.position(),
                                            hb::Quat::Identity(), slot);
    // The list follows call order, not slot order, so fill slots from 0 upwards to keep both in
    // step.
    c->cart.emplace_back(item);
    c->UpdateCartNumber();
    return item;
  }

  Stack* MakePile(int32_t id, int32_t count, int slots, hb::Vec3 at = {5, 0, 0}) {
    hb::SceneObject* o = e.CreateObject("Pile" + std::to_string(id));
    o->transform.SetPosition(at);
    auto* s = o->AddComponent<Stack>();
    s->productToShow = world::GoodsById(id);
    s->currentQuantity = count;
    s->pos = MakeSlots(o, slots, {0.5f, 0, 0});
    return s;
  }

  MatPlace* MakeMatPlace(hb::SceneObject* parent, int slots) {
    hb::SceneObject* o = e.CreateObject("MatPlace", parent);
    auto* m = o->AddComponent<MatPlace>();
    m->pos = MakeSlots(o, slots, {0.5f, 0, 0});
    return m;
  }

  Shelf* MakeShelf(int32_t id, int32_t count, int slots, hb::Vec3 at = {-5, 0, 0}) {
    hb::SceneObject* o = e.CreateObject("Shelf" + std::to_string(id));
    o->transform.SetPosition(at);
    auto* s = o->AddComponent<Shelf>();
    s->productNeeded = id;
    s->productToShow = world::GoodsById(id);
    s->currentQuantity = count;
    s->pos = MakeSlots(o, slots, {0.5f, 0, 0});
    s->matPlace = MakeMatPlace(o, 1);
    return s;
  }

  // Counts slots whose first child is itself switched on; an inactive parent makes no difference.
  static int Shown(const std::vector<hb::Ref<hb::SceneObject>>& slots) {
    int n = 0;
    for (auto& s : slots)
      if (s && s->child(0) && s->child(0)->activeSelf()) ++n;
    return n;
  }
  // Counts slots, not items: two children in one slot count once, and inactive ones count too.
  static int Occupied(const Cart* c) {
    int n = 0;
    for (auto& s : c->CartPos)
      if (s && s->childCount() > 0) ++n;
    return n;
  }
  static int32_t SlotProduct(const Cart* c, int i) { return Farm::ProductIdOf(c->CartPos[size_t(i)]->child(0)); }
};

}  // namespace goods_test
