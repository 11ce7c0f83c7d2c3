// The goods and the player of the gameplay scene: the shop's shelves for corn
// and tomato, each with a starting stock, the pile builder the farm uses for
// its piles, and the player with a 40-slot stack on its back.
#include <memory>
#include <string>

#include "game/core/AreaInfo.h"
#include "game/farm/AnimationEvents.h"
#include "game/goods/Cart.h"
#include "game/goods/CartGroup.h"
#include "game/goods/MatPlace.h"
#include "game/goods/Shelf.h"
#include "game/goods/Stack.h"
#include "game/goods/shelfNumbers.h"
#include "game/player/CamFollow.h"
#include "game/player/PlayerControl.h"
#include "game/player/ViewFraming.h"
#include "platform/anim/Animator.h"
#include "platform/input/Joystick.h"
#include "platform/nav/NavWorld.h"
#include "platform/physics/CharacterMover.h"
#include "platform/physics/TriggerVolume.h"
#include "platform/render/CameraRig.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Text.h"
#include "world/BuildHelpers.h"
#include "world/Environment.h"
#include "world/GoodsCatalog.h"
#include "world/GoodsLayout.h"
#include "world/PlayerModel.h"
#include "world/Sections.h"
#include "world/Texts.h"

namespace world {
namespace {

using hb::Color;
using hb::Vec3;
using hb::Meshes::Piece;

// A direct child of `parent` by name.
hb::SceneObject* FindBuiltChild(hb::SceneObject* parent, const std::string& name) {
  for (hb::SceneObject* c : parent->children())
    if (c->name == name) return c;
  return nullptr;
}

// Where the player's stack starts: on the carrying frame's tray, behind the back.
constexpr float kBackpackTrayTop = 0.75f;
constexpr float kStackHolderZ = -0.62f;
// The stack stands in two columns side by side, so from above each layer
// shows two whole items, not the end of a pole; the tray is as wide.
constexpr float kStackColumnX = 0.24f;
constexpr float kTrayWidth = 1.02f;

// A wooden pallet the pile rests on.
hb::MeshPtr PalletMesh() {
  using namespace hb::Meshes;
  std::vector<Piece> p;
  for (float z : {-0.9f, 0.0f, 0.9f}) p.push_back(MeshPiece(Box(), {0, 0.06f, z}, {2.2f, 0.12f, 0.2f}, 0x8D6E4A));
  for (float x : {-0.85f, -0.3f, 0.3f, 0.85f})
    p.push_back(MeshPiece(Box(), {x, 0.15f, 0}, {0.4f, 0.06f, 2.2f}, 0xB08A5E));
  return Merge(p);
}

// A two-board wooden shelf with a sign post; boards at y 0.5 and 1.2.
hb::MeshPtr ShelfMesh(uint32_t accent) {
  using namespace hb::Meshes;
  std::vector<Piece> p{
      MeshPiece(Box(), {0, 0.9f, -0.45f}, {3.4f, 1.8f, 0.1f}, 0xC9A26B),  // back
      MeshPiece(Box(), {-1.65f, 0.9f, 0}, {0.1f, 1.8f, 1.0f}, 0xA67C4E),  // sides
      MeshPiece(Box(), {1.65f, 0.9f, 0}, {0.1f, 1.8f, 1.0f}, 0xA67C4E),
      MeshPiece(Box(), {0, 0.45f, 0}, {3.3f, 0.08f, 0.95f}, 0xDDB882),  // boards
      MeshPiece(Box(), {0, 1.15f, 0}, {3.3f, 0.08f, 0.95f}, 0xDDB882),
      MeshPiece(Box(), {0, 0.2f, 0.02f}, {3.3f, 0.4f, 0.9f}, 0xA67C4E),  // plinth
      MeshPiece(Box(), {0, 1.85f, -0.4f}, {3.4f, 0.1f, 0.3f}, accent),   // coloured top trim
  };
  return Merge(p);
}

struct GoodsPlace {
  int32_t id;
  Vec3 shelfPos;
  int32_t shelfStock;
  uint32_t accent;
};

}  // namespace

hb::SceneObject* BuildPile(int32_t id, hb::Vec3 at, int32_t stock, hb::SceneObject* parent) {
  const Goods* goods = GoodsById(id);
  hb::SceneObject* o = MakeObject(goods->productName + "Pile", parent);
  o->transform.SetPosition(at);
  o->SetTag("Stack");
  o->AddComponent<hb::MeshRenderer>(PalletMesh());
  o->AddComponent<hb::BoxVolume>(Vec3{3.0f, 2.0f, 3.0f}, Vec3{0, 1.0f, 0});
  auto* s = o->AddComponent<Stack>();
  s->productToShow = goods;
  s->stackLimit = 16;
  s->currentQuantity = stock;
  // 16 display slots: two layers of a 4 × 2 grid on the pallet.
  for (int i = 0; i < 16; ++i) {
    hb::SceneObject* slot = MakeObject("pos" + std::to_string(i), o);
    const int layer = i / 8, k = i % 8;
    slot->transform.localPosition = {-0.75f + 0.5f * float(k % 4), 0.18f + 0.24f * float(layer),
                                     -0.3f + 0.6f * float(k / 4)};
    s->pos.emplace_back(slot);
  }
  return o;
}

namespace {

void BuildShelf(const GoodsPlace& g) {
  const Goods* goods = GoodsById(g.id);
  hb::SceneObject* o = MakeObject(goods->productName + "Shelf");
  o->transform.SetPosition(g.shelfPos);
  o->AddComponent<hb::MeshRenderer>(ShelfMesh(g.accent));
  // The delivery zone reaches out in front of the shelf (+z).
  o->AddComponent<hb::BoxVolume>(Vec3{3.6f, 2.0f, 2.6f}, Vec3{0, 1.0f, 0.9f});
  o->AddComponent<hb::NavObstacle>()->size = {3.4f, 2.0f, 1.0f};
  auto* s = o->AddComponent<Shelf>();
  s->productNeeded = g.id;
  s->productToShow = goods;
  s->currentQuantity = g.shelfStock;
  // 12 display slots: six on each board, bottom board first. They sit toward
  // the boards' front edge: further back, the upper board hides the lower
  // row from the player's camera.
  for (int i = 0; i < 12; ++i) {
    hb::SceneObject* slot = MakeObject("pos" + std::to_string(i), o);
    slot->transform.localPosition = {-1.35f + 0.54f * float(i % 6), i < 6 ? 0.5f : 1.2f, 0.25f};
    s->pos.emplace_back(slot);
  }
  hb::SceneObject* drop = MakeObject("MatPlace", o);
  drop->transform.localPosition = {0, 1.25f, 0.1f};
  auto* mp = drop->AddComponent<MatPlace>();
  hb::SceneObject* dropSlot = MakeObject("pos0", drop);
  mp->pos.emplace_back(dropSlot);
  s->matPlace = mp;

  hb::SceneObject* label = MakeObject("Stock", o);
  label->transform.localPosition = {0, 2.35f, 0};
  auto* text = label->AddComponent<hb::WorldText>();
  text->worldHeight = 0.9f;
  text->color = Color::Hex(0xFFFFFF);
  // The count stays readable while the player's stack stands in front of it.
  text->drawOnTop = true;
  auto font = std::make_shared<hb::Font>();
  font->family = "DejaVu Sans";
  font->bold = true;
  font->outline = true;
  text->font = font;
  auto* numbers = label->AddComponent<shelfNumbers>();
  numbers->text = text;
  numbers->shelf = s;

  // The customers' side of the shelf.
  hb::SceneObject* zone = MakeObject(goods->productName + "ShopArea");
  zone->transform.SetPosition(g.shelfPos + Vec3{0, 0, 2.2f});
  zone->SetTag("Shelf");
  zone->AddComponent<AreaInfo>()->shelf = s;
}

// A carrying frame strapped to the character's back: two posts and a tray
// whose top is where the stack's first slot sits. It hangs from the player
// (not the bobbing torso), so the tray and the stack turn and stay together.
hb::MeshPtr BackpackFrameMesh() {
  using namespace hb::Meshes;
  std::vector<Piece> p{
      MeshPiece(BevelBox(0.2f), {0, kBackpackTrayTop - 0.04f, kStackHolderZ + 0.02f}, {kTrayWidth, 0.08f, 0.56f},
                0x8D6E4A),                                                      // tray
      MeshPiece(Box(), {0.24f, 1.12f, -0.3f}, {0.07f, 0.9f, 0.07f}, 0x6D4C33),  // posts
      MeshPiece(Box(), {-0.24f, 1.12f, -0.3f}, {0.07f, 0.9f, 0.07f}, 0x6D4C33),
      MeshPiece(Box(), {0, 1.38f, -0.3f}, {0.52f, 0.06f, 0.06f}, 0x6D4C33),  // cross bar
      MeshPiece(Box(), {0, kBackpackTrayTop + 0.02f, kStackHolderZ - 0.25f}, {kTrayWidth, 0.08f, 0.05f},
                0x6D4C33),  // lip
  };
  return Merge(p);
}

// Shoulder straps over the shirt; they ride on the torso.
hb::MeshPtr StrapsMesh() {
  using namespace hb::Meshes;
  std::vector<Piece> p;
  for (float x : {0.17f, -0.17f}) {
    p.push_back(MeshPiece(Box(), {x, 0.4f, 0.195f}, {0.08f, 0.56f, 0.02f}, 0x6D4C33));  // front
    p.push_back(MeshPiece(Box(), {x, 0.685f, 0.0f}, {0.08f, 0.02f, 0.4f}, 0x6D4C33));   // over the shoulder
  }
  return Merge(p);
}

void BuildPlayer() {
  hb::Engine& e = hb::Engine::Get();
  hb::Joystick* joy = e.FindFirst<hb::Joystick>(true);
  if (!joy) joy = MakeObject("Joystick")->AddComponent<hb::Joystick>();

  hb::SceneObject* p = MakeObject("Player");
  p->SetTag("Player");
  p->transform.SetPosition(kPlayerStart);
  auto* mover = p->AddComponent<hb::CharacterMover>();
  p->AddComponent<hb::CapsuleVolume>(0.5f, 2.0f, Vec3{0, 1.0f, 0});
  auto* anim = p->AddComponent<hb::Animator>();

  // The walking character (facing +z, toward the camera, at the start); its
  // motion reads the animator's "Speed" and "Work" that PlayerControl sets.
  hb::SceneObject* model = BuildCharacterModel(p, PlayerLook());
  // The planting thud is the player's own: its model goes by the name the
  // animation events listen for.
  model->name = AnimationEvents::kPlayerModelName;
  model->AddComponent<AnimationEvents>();
  MakeObject("BackpackFrame", model)->AddComponent<hb::MeshRenderer>(BackpackFrameMesh());
  if (hb::SceneObject* body = FindBuiltChild(model, "Body"))
    MakeObject("Straps", body)->AddComponent<hb::MeshRenderer>(StrapsMesh());

  // The stack on the back: 40 slots up from the frame's tray, two a layer.
  hb::SceneObject* holder = MakeObject("StackHolder", p);
  holder->transform.localPosition = {0, kBackpackTrayTop, kStackHolderZ};
  auto* group = holder->AddComponent<CartGroup>();
  group->parent = p;
  auto* cart = p->AddComponent<Cart>();
  for (int i = 0; i < kPlayerStackSlots; ++i) {
    hb::SceneObject* slot = MakeObject("CartPos" + std::to_string(i), holder);
    slot->transform.localPosition = {i % 2 ? -kStackColumnX : kStackColumnX, kItemStackStep * float(i / 2), 0};
    cart->CartPos.emplace_back(slot);
  }

  hb::SceneObject* zzz = MakeObject("ZZZ", p);
  zzz->transform.localPosition = {0.3f, 2.5f, 0};
  auto* zt = zzz->AddComponent<hb::WorldText>();
  zt->worldHeight = 0.5f;
  Localise(zt, TextId::kSnore, true);
  zzz->SetActive(false);

  hb::SceneObject* speedy = MakeObject("Speedy", p);
  speedy->AddComponent<hb::MeshRenderer>(hb::Meshes::Cylinder(16), Color::Hex(0x7FE3FF, 0.6f));
  speedy->transform.localPosition = {0, 0.03f, 0};
  speedy->transform.localScale = {1.4f, 0.04f, 1.4f};
  speedy->SetActive(false);

  hb::SceneObject* tool = MakeObject("Tool", p);
  {
    using namespace hb::Meshes;
    tool->AddComponent<hb::MeshRenderer>(Merge({MeshPiece(Cylinder(6), {0, 0.5f, 0}, {0.06f, 1.0f, 0.06f}, 0x8D6E4A),
                                                MeshPiece(Box(), {0, 1.0f, 0.1f}, {0.3f, 0.06f, 0.25f}, 0x9E9E9E)}));
  }
  tool->transform.localPosition = {0.45f, 0.4f, 0.2f};
  tool->SetActive(false);

  auto* pc = p->AddComponent<PlayerControl>();
  pc->_characterController = mover;
  pc->_joystick = joy;
  pc->speed = kPlayerSpeed;
  pc->cart = cart;
  pc->animator = anim;
  pc->ZZZ = zzz;
  pc->Speedy = speedy;
  pc->tool = tool;

  // The camera follows the player through the environment's follow target.
  // The scene is not live while its sections run (the usual finds see only
  // active objects), so look through every object built so far.
  hb::SceneObject* target = FindBuilt("CameraTarget");
  if (!target) {
    hb::Log::Warning("goods section: no CameraTarget; the camera will not follow the player");
    target = MakeObject("CamFollow");
  }
  auto* cf = target->AddComponent<CamFollow>();
  if (hb::SceneObject* rigObj = FindBuilt("PlayerRig")) {
    cf->rig = rigObj->GetComponent<hb::CameraRig>();
    // The rig's view, fitted to the window's shape around the player.
    auto* framing = rigObj->AddComponent<ViewFraming>();
    framing->rig = cf->rig;
    framing->bottomOverlayName = "HouseAdBanner";                           // the ads' banner strip
    framing->overlayCanvasNames = {"MainUI", "MainUI2", "CarGaugeCanvas"};  // the HUD, the fuel gauge
    framing->flightCanvasNames = {"MainUI2"};                               // the money icons' flights
    framing->bottomBarName = "BottomUI";
    framing->parkedCarName = "PlayerWithCar";
  }
  cf->player = p;
}

}  // namespace

void BuildGoodsAndPlayer() {
  for (const GoodsPlace& g : {
           GoodsPlace{kCorn, kCornShelfPos, 6, 0xF5C518},
           GoodsPlace{kTomato, kTomatoShelfPos, 3, 0xE53935},
           GoodsPlace{kEgg, kEggShelfPos, 0, 0xFFF3D6},
           GoodsPlace{kBread, kBreadShelfPos, 0, 0xD9964B},
           GoodsPlace{kMilk, kMilkShelfPos, 0, 0x8FD3FF},
           GoodsPlace{kCheese, kCheeseShelfPos, 0, 0xFFD447},
           GoodsPlace{kStrawberry, kStrawberryShelfPos, 0, 0xFF5C7A},
           GoodsPlace{kJam, kJamShelfPos, 0, 0x9C2F5B},
       }) {
    BuildShelf(g);
  }
  BuildPlayer();
}

}  // namespace world
