#include "world/BuildHelpers.h"

#include <algorithm>

namespace world {

hb::Meshes::Piece MeshPiece(hb::MeshPtr mesh, hb::Vec3 at, hb::Vec3 scale, uint32_t rgb, hb::Vec3 euler) {
  return {std::move(mesh), hb::Mat4::TRS(at, hb::Quat::Euler(euler), scale), hb::Color::Hex(rgb)};
}

hb::SceneObject* MakeObject(const std::string& name, hb::SceneObject* parent) {
  return hb::Engine::Get().CreateObject(name, parent);
}

hb::SceneObject* FindBuilt(const std::string& name) {
  hb::SceneObject* found = nullptr;
  hb::Engine::Get().ForEachObject([&](hb::SceneObject* o) {
    if (o->name == name && o->alive() && (!found || o->creationId() < found->creationId())) found = o;
  });
  return found;
}

std::vector<hb::SceneObject*> FindBuiltTagged(const std::string& tag) {
  std::vector<hb::SceneObject*> out;
  hb::Engine::Get().ForEachObject([&](hb::SceneObject* o) {
    if (o->CompareTag(tag)) out.push_back(o);
  });
  std::sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->creationId() < b->creationId(); });
  return out;
}

}  // namespace world
