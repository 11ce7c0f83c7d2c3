#include "world/BuildHelpers.h"

#include <algorithm>

#include "game/ui/ButtonAnimation.h"

namespace world {

hb::Meshes::Piece MeshPiece(hb::MeshPtr mesh, hb::Vec3 at, hb::Vec3 scale, uint32_t rgb, hb::Vec3 euler) {
  return {std::move(mesh), hb::Mat4::TRS(at, hb::Quat::Euler(euler), scale), hb::Color::Hex(rgb)};
}

hb::SceneObject* MakeObject(const std::string& name, hb::SceneObject* parent) {
  return hb::Engine::Get().CreateObject(name, parent);
}

namespace {
// While a scene is built the previous one is still alive (it goes when the new
// one is activated), so a reload of the same scene finds two of every object:
// only the scene being built counts.
bool InBuiltScene(const hb::SceneObject* o) {
  const hb::Scene* building = hb::Engine::Get().activeScene();
  return !building || o->scene() == building;
}
}  // namespace

hb::SceneObject* FindBuilt(const std::string& name) {
  hb::SceneObject* found = nullptr;
  hb::Engine::Get().ForEachObject([&](hb::SceneObject* o) {
    if (o->name == name && o->alive() && InBuiltScene(o) && (!found || o->creationId() < found->creationId()))
      found = o;
  });
  return found;
}

std::vector<hb::SceneObject*> FindBuiltTagged(const std::string& tag) {
  std::vector<hb::SceneObject*> out;
  hb::Engine::Get().ForEachObject([&](hb::SceneObject* o) {
    if (o->CompareTag(tag) && InBuiltScene(o)) out.push_back(o);
  });
  std::sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->creationId() < b->creationId(); });
  return out;
}

void PressFeedback(hb::Button* b, bool upgrade) {
  if (!b) return;
  auto* anim = b->object()->AddComponent<ButtonAnimation>();
  anim->upgrade = upgrade;
  // A button laid out at another scale (the landscape HUD row) squashes from
  // and returns to its own.
  anim->originalScale = b->object()->transform.localScale;
  hb::Ref<ButtonAnimation> a(anim);
  hb::Ref<hb::SceneObject> o(b->object());
  b->AddListener([a, o] {
    if (a && o) a->OnButtonClick(o.get());
  });
}

}  // namespace world
