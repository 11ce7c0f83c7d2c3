#pragma once
// Hired hands on a small farm: the farm fixture's places and piles (piles
// tagged "Stack" with a volume, as the world has them) plus farm workers and
// shippers built the way the world builds them, without a navigation mesh
// (a worker counts as arrived wherever it stands; tests put it in place).
#include <string>
#include <vector>

#include "../farm/FarmFixture.h"
#include "game/core/AreaInfo.h"
#include "game/npc/AIController.h"
#include "platform/anim/ParticleEffect.h"

namespace worker_test {

class WorkerFixture : public farm_test::FarmFixture {
 protected:
  // Workers stand idle for their first 6 s.
  static constexpr double kStartUp = 6.2;

  // A pile of the farm: tagged "Stack", with the world's 3 × 3 volume.
  Stack* MakeFarmPile(int32_t id, int32_t count, hb::Vec3 at) {
    Stack* s = MakePile(id, count, 16, at);
    s->object()->SetTag("Stack");
    s->object()->AddComponent<hb::BoxVolume>(hb::Vec3{3, 2, 3}, hb::Vec3{0, 1, 0});
    return s;
  }

  // A shelf of product `id` holding `stock`, with its customers' zone
  // (tagged "Shelf") in front of it.
  Shelf* MakeShopCorner(int32_t id, int32_t stock, hb::Vec3 at) {
    Shelf* s = MakeShelf(id, stock, 12, at);
    s->object()->AddComponent<hb::BoxVolume>(hb::Vec3{3, 2, 2.6f}, hb::Vec3{0, 1, 0.9f});
    hb::SceneObject* zone = e.CreateObject("Zone" + std::to_string(id));
    zone->transform.SetPosition(at + hb::Vec3{0, 0, 2});
    zone->SetTag("Shelf");
    zone->AddComponent<hb::BoxVolume>(hb::Vec3{3, 2, 3});
    zone->AddComponent<AreaInfo>()->shelf = s;
    return s;
  }

  // A worker: its model first, the slap zone ("STOP") three levels down, a
  // stack of `slots`, a tool, a sleep effect and its capsule.
  AIController* MakeWorker(bool farmer, const std::string& tagFarm = "Farm", int slots = 10,
                           hb::Vec3 at = {30, 0, -30}) {
    hb::SceneObject* o = e.CreateObject(farmer ? "Farmer" : "Shipper");
    o->transform.SetPosition(at);
    hb::ConstructionScope scope(e);
    o->SetTag(farmer ? "Farmer" : "Shipper");
    o->markedAsBody = true;
    e.CreateObject("Model", o);
    hb::SceneObject* stop = e.CreateObject("STOP", e.CreateObject("Zone", e.CreateObject("Rig", o)));
    stop->SetTag("STOP");
    stop->AddComponent<hb::BoxVolume>(hb::Vec3{3, 2, 3}, hb::Vec3{0, 1, 0});
    auto* cart = o->AddComponent<Cart>();
    cart->CartPos = MakeSlots(e.CreateObject("Stack", o), slots, {0, world::kItemStackStep, 0});
    hb::SceneObject* tool = e.CreateObject("Tool", o);
    tool->SetActive(false);
    auto* ai = o->AddComponent<AIController>();
    ai->famer = farmer;
    ai->shipper = !farmer;
    ai->tagFarm = tagFarm;
    ai->cart = cart;
    ai->tool = tool;
    ai->animator = o->AddComponent<hb::Animator>();
    ai->sleep = e.CreateObject("Zzz", o)->AddComponent<hb::ParticleEffect>();
    o->AddComponent<hb::CapsuleVolume>(0.4f, 1.8f, hb::Vec3{0, 0.9f, 0});
    return ai;
  }

  static void Place(AIController* ai, hb::Vec3 at) { ai->transform().SetPosition(at); }
};

}  // namespace worker_test
