/*
 * Builds a small shop for tests, one part per call, and hands back raw pointers that the test then
 * sets and reads directly. SetUp creates what the tests share: the game manager, the two kinds of
 * goods, the centre and the exit. A test then adds shops and checkouts, puts customers in line and
 * advances the clock in steps of a 60th of a second. The parts find one another through object
 * tags and the links wired here, so the tags matter as much as the components.
 */
#pragma once
// A small shop on the headless engine: a game manager, goods, shelves with
// their customers' zones, checkouts with line places and money piles, and
// customers built the way the world builds them (without a navigation mesh,
// so a customer counts as arrived wherever it stands).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/checkout/Cashier.h"
#include "game/checkout/CashierWorkPlace.h"
#include "game/checkout/MoneyPiile.h"
#include "game/core/AreaInfo.h"
#include "game/core/GameManager.h"
#include "game/goods/Cart.h"
#include "game/goods/Goods.h"
#include "game/goods/MatPlace.h"
#include "game/goods/Product.h"
#include "game/goods/Shelf.h"
#include "game/npc/AIController.h"
#include "game/npc/CustomerSpawner.h"
#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/nav/NavAgent.h"
#include "platform/nav/NavWorld.h"
#include "platform/physics/TriggerVolume.h"
#include "platform/render/MeshRenderer.h"

namespace shoptest {

// The lambda keeps only the pointer, so the Goods must stay at the same address for as long as the
// template can still build items.
inline hb::Template ItemTemplate(const Goods* g) {
  return hb::Template("item", [g](hb::SceneObject& root) { root.AddComponent<Farm::Product>(g); });
}

class ShopFixture : public ::testing::Test {
 protected:
  hb::Engine e;
  GameManager* gm = nullptr;
  // Templates and shelves point at these two, so a Goods passed to the helpers should be one of
  // them, not a temporary.
  Goods corn, tomato;
  hb::Template moneyBill = hb::Template("bill", [](hb::SceneObject&) {});

  void SetUp() override {
    // A fixed seed makes the random draws repeat from run to run.
    hb::Random::Seed(7);
    corn.id = 1;
    corn.income = 5;
    corn.productName = "Corn";
    corn.itemTemplate = ItemTemplate(&corn);
    tomato.id = 2;
    tomato.income = 7;
    tomato.productName = "Tomato";
    tomato.itemTemplate = ItemTemplate(&tomato);
    gm = e.CreateObject("GameManager")->AddComponent<GameManager>();
    // Sets the size of a pack: a payment of 700 makes 70 packs.
    gm->moneyPerPack = 10;
    gm->money = 100;
    e.CreateObject("Center")->SetTag("Center");
    hb::SceneObject* exit = e.CreateObject("Exit");
    exit->SetTag("SweetHome");
    exit->transform.SetPosition({50, 0, 50});
    exitVolume = exit->AddComponent<hb::BoxVolume>(hb::Vec3{2, 2, 2});
  }

  hb::BoxVolume* exitVolume = nullptr;

  // The zone and the shelf are separate root objects, so destroying the zone leaves the shelf
  // object in the world.
  struct ShopArea {
    hb::SceneObject* zone;
    Shelf* shelf;
    hb::BoxVolume* volume;
  };

  // Stock is only a number on the shelf: 30 goods still get a single display slot. The zone is 3
  // wide and 3 deep around the same point, and a customer made with the default position stands
  // inside a shop made with it.
  ShopArea MakeShop(const Goods& g, int32_t stock, hb::Vec3 at = {}) {
    hb::SceneObject* shelfObj = e.CreateObject("Shelf " + g.productName);
    shelfObj->transform.SetPosition(at);
    hb::SceneObject* drop = e.CreateObject("drop", shelfObj);
    e.CreateObject("slot", drop);
    auto* mp = drop->AddComponent<MatPlace>();
    mp->pos.emplace_back(drop->child(0));
    auto* shelf = shelfObj->AddComponent<Shelf>();
    shelf->productNeeded = g.id;
    shelf->productToShow = &g;
    shelf->currentQuantity = stock;
    shelf->matPlace = mp;
    hb::SceneObject* zone = e.CreateObject("Zone " + g.productName);
    zone->transform.SetPosition(at);
    zone->SetTag("Shelf");
    auto* vol = zone->AddComponent<hb::BoxVolume>(hb::Vec3{3, 2, 3});
    // Customers meet the zone, not the shelf; this link leads from one to the other.
    zone->AddComponent<AreaInfo>()->shelf = shelf;
    return {zone, shelf, vol};
  }

  MoneyPiile* MakePile(int32_t slots) {
    hb::SceneObject* o = e.CreateObject("MoneyPile");
    hb::ConstructionScope scope(e);
    auto* pile = o->AddComponent<MoneyPiile>();
    for (int32_t i = 0; i < slots; ++i) {
      hb::SceneObject* s = e.CreateObject("slot" + std::to_string(i), o);
      // Slots rise by 0.1 each, so slot 3 sits at height 0.3.
      s->transform.localPosition = {0, 0.1f * float(i), 0};
      pile->pos.emplace_back(s);
    }
    pile->productToShow = moneyBill;
    return pile;
  }

  struct Checkout {
    Cashier* cashier;
    MoneyPiile* pile;
    hb::Animator* animator;
    CashierWorkPlace* work;
    hb::BoxVolume* workVolume;
  };

  // Line places run along z from one unit in front of the checkout: at the default spot, 8 places
  // stand at z 1 to 8. They are root objects, so their positions are world positions. The pile is
  // not moved to the checkout and keeps its default position.
  Checkout MakeCheckout(int32_t places, int32_t pileSlots = 10, hb::Vec3 at = {20, 0, 0}) {
    hb::SceneObject* o = e.CreateObject("Checkout");
    o->transform.SetPosition(at);
    o->SetTag("Cashier");
    e.CreateObject("model", o);  // first child: open while active
    auto* c = o->AddComponent<Cashier>();
    for (int32_t i = 0; i < places; ++i) {
      hb::SceneObject* p = e.CreateObject("line" + std::to_string(i));
      p->transform.SetPosition(at + hb::Vec3{0, 0, 1.0f + float(i)});
      c->linePos.emplace_back(p);
    }
    c->moneyPile = MakePile(pileSlots);
    c->moneyTemplate = moneyBill;
    auto* anim = o->AddComponent<hb::Animator>();
    c->cashierAnimator = anim;
    hb::SceneObject* w = e.CreateObject("WorkPlace");
    auto* work = w->AddComponent<CashierWorkPlace>();
    work->cashier = c;
    auto* wv = w->AddComponent<hb::BoxVolume>();
    return {c, c->moneyPile.get(), anim, work, wv};
  }

  // A customer with `slots` stack places, wishes for products 1..21; with
  // `walks` it has a navigation agent (the test then needs a mesh).
  AIController* MakeCustomer(int32_t slots = 10, hb::Vec3 at = {}, bool walks = false) {
    hb::SceneObject* o = e.CreateObject("Customer");
    o->transform.SetPosition(at);
    // Stays open until the return, so every field below is set before the scope closes.
    hb::ConstructionScope scope(e);
    o->SetTag("Customer");
    if (walks) {
      auto* agent = o->AddComponent<hb::NavAgent>();
      agent->speed = 3.5f;
      agent->stoppingDistance = 0.6f;
    }
    e.CreateObject("model", o);
    hb::SceneObject* bubble = e.CreateObject("bubble", o);
    auto* pop = bubble->AddComponent<hb::Billboard>();
    hb::SceneObject* stackRoot = e.CreateObject("stack", o);
    auto* cart = o->AddComponent<Cart>();
    for (int32_t i = 0; i < slots; ++i) cart->CartPos.emplace_back(e.CreateObject("slot", stackRoot));
    auto* ai = o->AddComponent<AIController>();
    ai->customer = true;
    ai->cart = cart;
    ai->bongBong = bubble;
    ai->customerWishPop = pop;
    for (int32_t i = 0; i < 21; ++i) ai->wishes.push_back("wish" + std::to_string(i));
    for (int i = 0; i < 2; ++i) {
      hb::SceneObject* f = e.CreateObject("feeling" + std::to_string(i), o);
      // Feelings start hidden, which lets a test tell that one was shown.
      f->SetActive(false);
      ai->feelings.emplace_back(f);
    }
    ai->animator = o->AddComponent<hb::Animator>();
    ai->cps = o->AddComponent<hb::CapsuleVolume>(0.4f, 1.8f);
    o->markedAsBody = true;
    return ai;
  }

  // Puts `n` items of `g` on a customer's stack at once.
  void GiveItems(AIController* ai, const Goods& g, int32_t n) {
    // Filling continues after what is already carried: with 2 items on the stack, 3 more go to
    // slots 2, 3 and 4. Nothing checks the limit, so the total must not exceed the customer's
    // slots. Items go straight into the vector, hence the single count update at the end.
    Cart* cart = ai->cart.get();
    for (int32_t i = 0; i < n; ++i) {
      size_t slot = cart->cart.size();
      hb::SceneObject* item = e.Instantiate(g.itemTemplate, cart->CartPos[slot].get());
      cart->cart.emplace_back(item);
    }
    cart->UpdateCartNumber();
  }

  // A customer that holds goods and has taken the next place of `c`.
  AIController* QueuedCustomer(Cashier* c, const Goods& g, int32_t items) {
    // The order matters: the shelf choice is marked as made before the first frame, and the goods
    // and the matching need are in place before the grab that takes the place in line. The
    // customer has 10 slots, so at most 10 items fit. Each call also advances the whole world by
    // one frame, so customers queued earlier have waited slightly longer.
    AIController* ai = MakeCustomer();
    ai->shopChose = true;  // it already stands at its shelf
    e.Frame(1.0 / 60);     // Start
    ai->cashier = c;
    GiveItems(ai, g, items);
    ai->need = items;
    ai->CustomerGrab(dummyShelf());
    return ai;
  }

  Shelf* dummyShelf() {
    // Made on first use and then shared, so its place among the shops depends on when it is first
    // asked for. A test that needs it listed first calls this before making its own shops. Its
    // zone also carries the "Shelf" tag and counts in searches for it.
    if (!dummy_) dummy_ = MakeShop(tomato, 0, {-40, 0, 0}).shelf;
    return dummy_;
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) e.Frame(1.0 / 60);
  }
  void Seconds(double s) { e.RunFor(s, 1.0 / 60); }

  int32_t CountTagged(const std::string& tag) { return int32_t(e.FindAllWithTag(tag).size()); }

 private:
  Shelf* dummy_ = nullptr;
};

}  // namespace shoptest
