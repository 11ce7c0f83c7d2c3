// Product lines: every area entry that opens a product's shelf carries the
// line of that product, with two decorations beside the shelf that appear at
// upgrade levels 1 and 2. Built after the unlock order, which gathers the
// shelves under their entries.
#include "game/core/GameManager.h"
#include "game/core/LevelMangament.h"
#include "game/core/Unlock.h"
#include "game/goods/Goods.h"
#include "game/goods/Shelf.h"
#include "game/ui/OffscreenMarker.h"
#include "game/ui/ScaleLoop.h"
#include "platform/render/MeshRenderer.h"
#include "world/BuildHelpers.h"
#include "world/Sections.h"
#include "world/Sprites.h"
#include "world/Texts.h"

namespace world {
namespace {

// The upgrade tab of a product: 0 fields, 1 animals, 2 factories.
int32_t TabOf(int32_t goodsId) {
  switch (goodsId) {
    case 3:  // egg
    case 6:  // milk
      return 1;
    case 5:  // bread
    case 7:  // cheese
    case 9:  // jam
      return 2;
    default:
      return 0;
  }
}

// Level 1: a crate of the product's colour; level 2: a flower tub.
hb::SceneObject* Decoration(hb::SceneObject* parent, const std::string& name, hb::Vec3 at, bool flowers,
                            uint32_t tint) {
  hb::SceneObject* o = MakeObject(name, parent);
  o->transform.SetPosition(at);
  hb::MeshPtr mesh =
      flowers ? hb::Meshes::Merge({
                    MeshPiece(hb::Meshes::Cylinder(8), {0, 0.25f, 0}, {0.8f, 0.5f, 0.8f}, 0xB5651D),
                    MeshPiece(hb::Meshes::Sphere(6), {0, 0.65f, 0}, {0.75f, 0.45f, 0.75f}, 0x4CB860),
                    MeshPiece(hb::Meshes::Sphere(5), {0.18f, 0.85f, 0.1f}, {0.22f, 0.22f, 0.22f}, 0xFF6FA8),
                    MeshPiece(hb::Meshes::Sphere(5), {-0.15f, 0.88f, -0.12f}, {0.22f, 0.22f, 0.22f}, 0xFFD447),
                })
              : hb::Meshes::Merge({
                    MeshPiece(hb::Meshes::BevelBox(0.06f), {0, 0.3f, 0}, {0.9f, 0.6f, 0.7f}, 0xA8743F),
                    MeshPiece(hb::Meshes::Sphere(6), {0, 0.62f, 0}, {0.7f, 0.3f, 0.5f}, tint),
                });
  o->AddComponent<hb::MeshRenderer>(mesh);
  return o;
}

}  // namespace

void BuildProductLines() {
  hb::SceneObject* gmObject = FindBuilt("GameManager");
  GameManager* gm = gmObject ? gmObject->GetComponent<GameManager>() : nullptr;
  if (!gm) return;
  for (auto& ref : gm->unlockOrder) {
    hb::SceneObject* entry = ref.get();
    hb::SceneObject* content = entry ? entry->child(0) : nullptr;
    if (!content) continue;
    Shelf* shelf = content->GetComponentInChildren<Shelf>(true);
    if (!shelf || !shelf->productToShow || entry->GetComponent<LevelMangament>()) continue;
    const Goods* g = shelf->productToShow;
    auto* line = entry->AddComponent<LevelMangament>();
    line->goods = g;
    line->multiple = 1.5f;
    line->type = TabOf(g->id);
    line->titleIndex = TextId::ProductTitle(g->id);
    line->sprite = ProductSprite(g->id);
    const hb::Vec3 at = shelf->object()->transform.position();
    const uint32_t tints[] = {0xFFD447, 0xE5533D, 0xFFF3D6, 0xE8C36A, 0xC98B4B, 0xFFFFFF, 0xF5C542, 0xE8365D, 0x9B2D4A};
    const uint32_t tint = tints[size_t(std::clamp(g->id - 1, 0, 8))];
    line->unlocks = {Decoration(content, "UpgradeCrate", at + hb::Vec3{1.6f, 0, 0.9f}, false, tint),
                     Decoration(content, "UpgradeFlowers", at + hb::Vec3{-1.6f, 0, 0.9f}, true, tint)};
  }
}

// Every pad gets a ring on the floor that pulses, so the eye finds it; a
// money pad also gets an edge-of-screen marker while it is out of view. Both live under the
// pad's own visuals, so they go when the pad is hidden or opened.
void BuildPadMarkers() {
  hb::MeshPtr ring = hb::Meshes::Merge({MeshPiece(hb::Meshes::Cylinder(20), {0, 0, 0}, {1, 1, 1}, 0xFFFFFF)});
  for (Unlock* pad : hb::Engine::Get().FindAll<Unlock>(true)) {
    hb::SceneObject* visuals = pad->object()->child(0);
    if (!visuals) continue;
    hb::SceneObject* pulse = MakeObject("PulseRing", visuals);
    pulse->transform.localPosition = {0, 0.03f, 0};
    hb::SceneObject* disc = MakeObject("Ring", pulse);
    disc->transform.localScale = {3.4f, 0.02f, 3.4f};
    auto* mr = disc->AddComponent<hb::MeshRenderer>(ring, hb::Color{1, 0.86f, 0.3f, 0.45f});
    mr->castShadows = false;
    auto* loop = pulse->AddComponent<ScaleLoop>();
    loop->target = pulse;
    loop->scaleFactor = 1.25f;
    loop->scaleDuration = 0.8f;
    // Ad pads are extras beside the way: their edge markers would crowd
    // the screen's edge and hide the one pad that leads on.
    if (pad->unlockByRewardAd) continue;
    auto* marker = visuals->AddComponent<OffscreenMarker>();
    marker->Icon = "coin";
    marker->Color = hb::Color::Hex(0xFFD447);
  }
}

}  // namespace world
