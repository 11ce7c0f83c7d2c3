// What points a newcomer at the next goal: an arrow at the player's feet
// turning toward the pad on offer, the first minutes' hints (a line over the
// player's head and a pulsing ring where to go), and edge-of-screen markers
// for the money piles when they are out of view.
#include "game/checkout/MoneyPiile.h"
#include "game/ui/NewcomerHints.h"
#include "game/ui/OffscreenMarker.h"
#include "game/ui/arrow_waypoints.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Text.h"
#include "world/BuildHelpers.h"
#include "world/Sections.h"
#include "world/Texts.h"

namespace world {

namespace {

// A flat arrow lying on the ground, pointing along +z. Orange: it must
// stand out on the grass, on the shop's pale floor and beside the pads'
// yellow rings alike.
hb::MeshPtr ArrowMesh() {
  return hb::Meshes::Merge({
      MeshPiece(hb::Meshes::BevelBox(0.2f), {0, 0, -0.3f}, {0.46f, 0.12f, 0.9f}, 0xFF8A1F),
      MeshPiece(hb::Meshes::Cone(3), {0, 0, 0.55f}, {1.2f, 0.85f, 0.12f}, 0xFF8A1F, {90, 0, 0}),
  });
}

// The hints' line over the player's head and the ring under the place to go.
void BuildHints(hb::SceneObject* player, arrow_waypoints* arrow) {
  hb::SceneObject* root = MakeObject("NewcomerHints");
  auto* hints = root->AddComponent<NewcomerHints>();
  hints->lines = {TextId::kHintPad,    TextId::kHintPlant, TextId::kHintGrowing,  TextId::kHintHarvest,
                  TextId::kHintPickUp, TextId::kHintShelf, TextId::kHintCheckout, TextId::kHintMoney};
  hints->follow = player;
  hints->arrow = arrow;
  hb::SceneObject* line = MakeObject("HintText", root);
  auto* text = line->AddComponent<hb::WorldText>();
  text->worldHeight = 0.8f;
  text->color = hb::Color::Hex(0xFFF6D5);
  text->font = hb::Fonts::Outlined();
  text->drawOnTop = true;
  hints->text = text;
  hb::SceneObject* ring = MakeObject("HintRing", root);
  hb::SceneObject* disc = MakeObject("Disc", ring);
  disc->transform.localScale = {2.6f, 0.02f, 2.6f};
  auto* mr = disc->AddComponent<hb::MeshRenderer>(hb::Meshes::Cylinder(24), hb::Color{1, 0.84f, 0.28f, 0.5f});
  mr->castShadows = false;
  hints->ring = ring;
}

}  // namespace

void BuildGuides() {
  hb::SceneObject* player = FindBuilt("Player");
  if (player) {
    hb::SceneObject* guide = MakeObject("GuideArrow");
    guide->transform.SetPosition(player->transform.position());
    hb::SceneObject* visual = MakeObject("Arrow", guide);
    visual->transform.localPosition = {0, 0, 1.7f};
    auto* mr = visual->AddComponent<hb::MeshRenderer>(ArrowMesh());
    mr->castShadows = false;
    auto* arrow = guide->AddComponent<arrow_waypoints>();
    arrow->visual = visual;
    arrow->hideWithin = 3.0f;
    arrow->follow = player;
    // Above the shop's raised floor too, which would hide an arrow on the grass's height.
    arrow->lift = 0.26f;
    BuildHints(player, arrow);
  } else {
    hb::Log::Warning("No player in the scene; the guide arrow is not built");
  }
  for (hb::SceneObject* o : FindBuiltTagged("MoneyPile")) {
    auto* m = o->AddComponent<OffscreenMarker>();
    m->Icon = "money";
    m->Color = hb::Color::Hex(0x5CC45A);
  }
}

}  // namespace world
