#include "world/CustomerTemplates.h"

#include <string>

#include "game/goods/Cart.h"
#include "game/npc/AIController.h"
#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/nav/NavAgent.h"
#include "platform/physics/TriggerVolume.h"
#include "world/BuildHelpers.h"
#include "world/GoodsCatalog.h"
#include "world/PlayerModel.h"
#include "world/Sprites.h"

namespace world {
namespace {

using hb::Color;
using hb::Vec3;

// Two looks, told apart at a glance and from the player (blue shirt, red cap).
CharacterLook Look(int look) {
  CharacterLook l;
  l.cap = false;
  if (look == 1) {  // orange shirt, dark hair under a straw sun hat
    l.shirt = Color::Hex(0xFF8A65);
    l.pants = Color::Hex(0x3F51B5);
    l.skin = Color::Hex(0xC68C6A);
    l.hair = Color::Hex(0x212121);
    l.height = 0.96f;
  } else {  // green shirt, brown hair
    l.shirt = Color::Hex(0x4CAF50);
    l.pants = Color::Hex(0x37474F);
    l.skin = Color::Hex(0xF2C7A5);
    l.hair = Color::Hex(0x5D4037);
    l.height = 0.98f;
  }
  return l;
}

hb::SceneObject* FindPart(hb::SceneObject* root, const std::string& name) {
  if (!root) return nullptr;
  for (hb::SceneObject* c : root->children()) {
    if (c->name == name) return c;
    if (hb::SceneObject* found = FindPart(c, name)) return found;
  }
  return nullptr;
}

hb::MeshPtr SunHatMesh() {
  using namespace hb::Meshes;
  static hb::MeshPtr m = Merge({
      MeshPiece(Cylinder(12), {0, 0.27f, 0}, {0.78f, 0.04f, 0.78f}, 0xF3D27A),  // brim
      MeshPiece(Cylinder(12), {0, 0.36f, 0}, {0.44f, 0.16f, 0.44f}, 0xF3D27A),  // crown
      MeshPiece(Cylinder(12), {0, 0.31f, 0}, {0.46f, 0.05f, 0.46f}, 0xE53935),  // band
  });
  return m;
}

}  // namespace

// A black band across the eyes with two eye holes, and a red kerchief tail
// at the back of the head, so a thief reads as one from the game's camera.
hb::MeshPtr ThiefMaskMesh() {
  using namespace hb::Meshes;
  static hb::MeshPtr m = Merge({
      MeshPiece(BevelBox(0.2f), {0, -0.01f, 0}, {0.5f, 0.14f, 0.47f}, 0x1E1E24),
      MeshPiece(Box(), {0.1f, -0.02f, 0.237f}, {0.08f, 0.05f, 0.01f}, 0xFFFFFF),
      MeshPiece(Box(), {-0.1f, -0.02f, 0.237f}, {0.08f, 0.05f, 0.01f}, 0xFFFFFF),
      MeshPiece(BevelBox(0.1f), {0, -0.05f, -0.28f}, {0.12f, 0.1f, 0.16f}, 0xE53935, {25, 0, 0}),
  });
  return m;
}

hb::MeshPtr MoneyBillMesh() {
  using namespace hb::Meshes;
  static hb::MeshPtr m = Merge({
      MeshPiece(BevelBox(0.03f), {0, 0.06f, 0}, {0.56f, 0.12f, 0.3f}, 0x43A047),
      MeshPiece(Box(), {0, 0.121f, 0}, {0.2f, 0.01f, 0.2f}, 0xA5D6A7),
      MeshPiece(Box(), {0, 0.06f, 0}, {0.1f, 0.13f, 0.31f}, 0xFFF59D),  // the band
  });
  return m;
}

hb::Template MoneyBillTemplate() {
  static hb::Template t("Money", [](hb::SceneObject& root) {
    root.AddComponent<hb::MeshRenderer>(MoneyBillMesh())->castShadows = false;
  });
  return t;
}

hb::Template CustomerTemplate(int look) {
  return hb::Template(look == 1 ? "Customer B" : "Customer A", [look](hb::SceneObject& root) {
    hb::Engine& e = hb::Engine::Get();
    root.SetTag("Customer");
    auto* agent = root.AddComponent<hb::NavAgent>();
    agent->speed = kCustomerSpeed;
    agent->stoppingDistance = kCustomerStoppingDistance;
    agent->radius = 0.4f;
    // Customers keep apart while they walk; AIController drops it for the
    // ones holding a line place, so a queue stays a queue.
    agent->separationWeight = 2.0f;
    auto* anim = root.AddComponent<hb::Animator>();
    auto* cps = root.AddComponent<hb::CapsuleVolume>(0.4f, 1.8f, Vec3{0, 0.9f, 0});

    // First child: the visible model, which walks, carries and idles as the
    // animator's "Speed" and "Carry" say.
    hb::SceneObject* model = BuildCharacterModel(&root, Look(look));
    if (look == 1)
      if (hb::SceneObject* head = FindPart(model, "Head"))
        e.CreateObject("SunHat", head)->AddComponent<hb::MeshRenderer>(SunHatMesh());

    // A robber's mask over the eyes, worn once the customer turns thief.
    hb::SceneObject* mask = nullptr;
    if (hb::SceneObject* head = FindPart(model, "Head")) {
      mask = e.CreateObject("ThiefMask", head);
      mask->AddComponent<hb::MeshRenderer>(ThiefMaskMesh())->castShadows = false;
      mask->SetActive(false);
    }

    // Goods are carried in front, in the arms.
    hb::SceneObject* holder = e.CreateObject("Stack", &root);
    holder->transform.localPosition = {0, 0.95f, 0.45f};
    auto* cart = root.AddComponent<Cart>();
    for (int i = 0; i < kCustomerStackSlots; ++i) {
      hb::SceneObject* slot = e.CreateObject("CartPos" + std::to_string(i), holder);
      slot->transform.localPosition = {0, kItemStackStep * float(i), 0};
      cart->CartPos.emplace_back(slot);
    }

    // The wish bubble: a speech bubble with the wanted product's icon.
    hb::SceneObject* bubble = e.CreateObject("Bubble", &root);
    bubble->transform.localPosition = {0, 2.55f, 0};
    auto* bubbleSprite = bubble->AddComponent<hb::Billboard>();
    bubbleSprite->sprite = "bubble";
    bubbleSprite->size = 0.95f;
    hb::SceneObject* wish = e.CreateObject("Wish", bubble);
    wish->transform.localPosition = {0, 0.08f, 0.05f};
    auto* wishSprite = wish->AddComponent<hb::Billboard>();
    wishSprite->size = 0.6f;

    auto* ai = root.AddComponent<AIController>();
    ai->customer = true;
    ai->cart = cart;
    ai->animator = anim;
    ai->cps = cps;
    ai->thiefMask = mask;
    ai->bongBong = bubble;
    ai->customerWishPop = wishSprite;
    ai->wishes.reserve(21);
    for (int id = 1; id <= 20; ++id)
      ai->wishes.push_back(id <= kGoodsCount ? ProductSprite(id) : std::string());  // no such product yet
    ai->wishes.push_back("checkout");
    for (const char* mood : {"mood_angry", "mood_happy"}) {
      hb::SceneObject* f = e.CreateObject(mood, &root);
      f->transform.localPosition = {0.55f, 2.2f, 0};
      auto* b = f->AddComponent<hb::Billboard>();
      b->sprite = mood;
      b->size = 0.6f;
      f->SetActive(false);
      ai->feelings.emplace_back(f);
    }
  });
}

}  // namespace world
